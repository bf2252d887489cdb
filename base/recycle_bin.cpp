#include "base/recycle_bin.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "base/file_system.h"

namespace recycle_bin {
namespace {

bool Exists(std::string_view path) { return files::Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// The path as the shell takes it: whole, without the "\\?\" form (the shell
// refuses it), and no longer than MAX_PATH. A longer path is given in its
// short 8.3 form where the volume keeps one; empty when neither fits.
std::wstring ShellPath(std::string_view path) {
  std::wstring full = files::WidePath(path);  // "\\?\C:\..." for an absolute path
  std::wstring plain = full;
  if (plain.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    plain = L"\\\\" + plain.substr(8);
  } else if (plain.rfind(L"\\\\?\\", 0) == 0) {
    plain = plain.substr(4);
  }
  if (plain.size() < MAX_PATH) return plain;
  DWORD n = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring shortened(n, L'\0');
  n = GetShortPathNameW(full.c_str(), shortened.data(), n);
  if (n == 0 || n >= shortened.size()) return {};
  shortened.resize(n);
  if (shortened.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    shortened = L"\\\\" + shortened.substr(8);
  } else if (shortened.rfind(L"\\\\?\\", 0) == 0) {
    shortened = shortened.substr(4);
  }
  return shortened.size() < MAX_PATH ? shortened : std::wstring();
}

// Refuses every delete the shell would make for good instead of into the
// bin: the shell tells its sink before each item whether it will be
// recycled, and an error stops the item.
class RecycleOnlySink final : public IFileOperationProgressSink {
 public:
  bool refused() const { return refused_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == __uuidof(IFileOperationProgressSink)) {
      *object = static_cast<IFileOperationProgressSink*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the caller's stack for the one operation.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
    if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) return S_OK;
    refused_ = true;
    return HRESULT_FROM_WIN32(ERROR_CANCELLED);
  }

  HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

 private:
  bool refused_ = false;
};

template <class T>
struct ComRelease {
  T* p = nullptr;
  ~ComRelease() {
    if (p) p->Release();
  }
};

enum class Attempt { kDone, kRefused, kUnavailable };

// Through the shell's file operation object (Windows Vista on): recycles or
// refuses, never deletes for good. kUnavailable where the object does not
// do deletes (Wine's answers E_NOTIMPL).
Attempt ThroughFileOperation(const std::wstring& path) {
  ComRelease<IFileOperation> operation;
  if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation.p)))) {
    return Attempt::kUnavailable;
  }
  if (FAILED(operation.p->SetOperationFlags(FOF_NO_UI | FOFX_RECYCLEONDELETE))) return Attempt::kUnavailable;
  ComRelease<IShellItem> item;
  if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item.p)))) return Attempt::kUnavailable;
  RecycleOnlySink sink;
  DWORD cookie = 0;
  if (FAILED(operation.p->Advise(&sink, &cookie))) return Attempt::kUnavailable;
  HRESULT queued = operation.p->DeleteItem(item.p, nullptr);
  HRESULT performed = SUCCEEDED(queued) ? operation.p->PerformOperations() : queued;
  operation.p->Unadvise(cookie);
  if (queued == E_NOTIMPL || performed == E_NOTIMPL) return Attempt::kUnavailable;
  return sink.refused() ? Attempt::kRefused : Attempt::kDone;
}

// The older shell call, where the file operation object does nothing. It
// would delete for good, silently, where the bin cannot take the file: the
// bin of the file's drive is asked first, and a file the shell still cannot
// recycle brings up its own warning rather than being deleted unasked.
Attempt ThroughFileOperationCall(const std::wstring& path) {
  wchar_t root[MAX_PATH] = {};
  if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH)) return Attempt::kRefused;
  SHQUERYRBINFO bin = {};
  bin.cbSize = sizeof bin;
  if (FAILED(SHQueryRecycleBinW(root, &bin))) return Attempt::kRefused;
  std::wstring from = path;
  from.push_back(L'\0');  // the list of names ends with two zeros
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT | FOF_NOERRORUI;
  SHFileOperationW(&operation);
  return operation.fAnyOperationsAborted ? Attempt::kRefused : Attempt::kDone;
}

}  // namespace

Result MoveToBin(std::string_view path) {
  if (!Exists(path)) return Result::kRecycled;
  std::wstring shellPath = ShellPath(path);
  if (shellPath.empty()) return Result::kNoBin;
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  Attempt attempt = ThroughFileOperation(shellPath);
  if (attempt == Attempt::kUnavailable) attempt = ThroughFileOperationCall(shellPath);
  if (SUCCEEDED(com)) CoUninitialize();
  // What counts is where the file is now, whatever the shell said.
  if (!Exists(path)) return Result::kRecycled;
  return attempt == Attempt::kRefused ? Result::kNoBin : Result::kFailed;
}

}  // namespace recycle_bin
