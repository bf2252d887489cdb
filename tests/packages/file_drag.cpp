/*
 * Plays the source side of an OLE file drag without a user: it places the cursor, offers the paths
 * as CF_HDROP and lets DoDragDrop find the window there. DoDragDrop works with two objects:
 * FileData, which hands the target a newly built block of paths for each request, and DropAtOnce,
 * which decides when to let go. ANSI paths are widened first, so both overloads end in the same
 * drag. FileData is reference counted on the heap, while DropAtOnce lives on the stack for the
 * length of the call.
 */
#include "tests/packages/file_drag.h"

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

namespace test_packages {
namespace {

// A global DROPFILES block with wide paths, as the shell's CF_HDROP carries
// them.
HGLOBAL MakeDropFiles(const std::vector<std::wstring>& paths) {
  // The extra wide character is the empty string that ends the list. With the 20-byte header, the
  // single path "C:\a" needs 20 + 2 + 5 * 2 = 32 bytes.
  size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
  for (const std::wstring& path : paths) size += (path.size() + 1) * sizeof(wchar_t);
  // Zeroed memory supplies that final terminator, which the copy loop never writes.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!memory) return nullptr;
  char* bytes = static_cast<char*>(GlobalLock(memory));
  DROPFILES* header = reinterpret_cast<DROPFILES*>(bytes);
  // An offset from the start of the block, not a pointer: the paths follow the header directly.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  char* at = bytes + sizeof(DROPFILES);
  for (const std::wstring& path : paths) {
    memcpy(at, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    at += (path.size() + 1) * sizeof(wchar_t);
  }
  GlobalUnlock(memory);
  return memory;
}

class FileData : public IDataObject {
 public:
  explicit FileData(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
  virtual ~FileData() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object may be gone by the return.
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = MakeDropFiles(paths_);
    // With no release object named, the receiver frees the block itself, so GetData must build a
    // new one each time.
    medium->pUnkForRelease = nullptr;
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // tymed is a set of flags, so a caller that also accepts other media still matches.
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  // Starts with the creator's own reference, which DragFilesOnto gives up after the drag.
  LONG references_ = 1;
  std::vector<std::wstring> paths_;
};

// Lets the drag pass over the target a few times, then drops.
class DropAtOnce : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropSource)) {
      *object = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts, since the object is on the stack and must never delete itself. It has to outlive
  // DoDragDrop.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    // Calls one to three continue the drag and the fourth drops. The count is never reset, so each
    // drag needs a new object.
    return ++calls_ < 4 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int calls_ = 0;
};

}  // namespace

DWORD DragFilesOnto(POINT screenPoint, const std::vector<std::string>& paths) {
  std::vector<std::wstring> wide;
  for (const std::string& path : paths) {
    // The length is passed explicitly, so n leaves out the terminator and w gets exactly n
    // characters. The bytes must be in the process's ANSI code page.
    int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), w.data(), n);
    wide.push_back(std::move(w));
  }
  return DragFilesOnto(screenPoint, wide);
}

DWORD DragFilesOnto(POINT screenPoint, const std::vector<std::wstring>& paths) {
  OleInitialize(nullptr);
  // DoDragDrop looks for its target under the cursor, so the cursor must be there first.
  SetCursorPos(screenPoint.x, screenPoint.y);
  FileData* data = new FileData(paths);
  DropAtOnce source;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT result = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  data->Release();
  OleUninitialize();
  // The effect counts only if the drag ended in a drop; cancelled or failed drags report none.
  return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

}  // namespace test_packages
