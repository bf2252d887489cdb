/*
 * Turns files dragged from the shell onto a window into one handler call, through a COM object
 * that OLE holds while the window is registered. DragEnter asks the data object whether it offers
 * files and stores the answer, which DragOver repeats while the pointer moves. Drop does not rely
 * on that answer: it reads the paths afresh, joins them into text and passes this on with the
 * names that lost characters.
 */
#include "packages/drop_target.h"

#include <ole2.h>
#include <shellapi.h>

#include <vector>

#include "base/file_system.h"
#include "packages/drop_text.h"

namespace drop_target {
namespace {

class FileDropTarget : public IDropTarget {
 public:
  explicit FileDropTarget(DropHandler handler) : handler_(std::move(handler)) {}
  virtual ~FileDropTarget() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      // The caller receives a reference of its own and must release it.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object, and references_ with it, may be gone after
    // the delete.
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    // DragOver gets no data object, so the answer has to be remembered here.
    accepts_ = HoldsFiles(data);
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    accepts_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    accepts_ = false;
    DroppedFiles dropped;
    // This call also fills dropped.namesNotInCodePage, so it must come before dropped is moved
    // into the handler.
    std::vector<std::string> paths = PathsOf(data, dropped.namesNotInCodePage);
    *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    dropped.text = drop_text::FromPaths(paths);
    // A drop that yields no path never reaches the handler. The handler runs inside the OLE call,
    // so Drop returns only after it has finished.
    if (!paths.empty() && handler_) handler_(std::move(dropped));
    return S_OK;
  }

 private:
  static FORMATETC FileFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

  static bool HoldsFiles(IDataObject* data) {
    FORMATETC format = FileFormat();
    // Compared with S_OK itself, since S_FALSE would also pass a SUCCEEDED test.
    return data && data->QueryGetData(&format) == S_OK;
  }

  // The dropped paths, read as the wide text the shell holds them in: of
  // any length, and a name that code page 936 cannot hold is noticed
  // instead of arriving with "?" in it.
  static std::vector<std::string> PathsOf(IDataObject* data, std::vector<std::string>& notInCodePage) {
    std::vector<std::string> paths;
    FORMATETC format = FileFormat();
    STGMEDIUM medium = {};
    if (!data || FAILED(data->GetData(&format, &medium))) return paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
      HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
      if (drop) {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
          // The length leaves out the closing null, so the buffer has one more character and the
          // resize cuts it off again: "C:\a.zip" gives 8, a buffer of 9 and a string of 8. A
          // failed read returns 0 and the entry is skipped.
          UINT length = DragQueryFileW(drop, i, nullptr, 0);
          std::wstring wide(length + 1, L'\0');
          wide.resize(DragQueryFileW(drop, i, wide.data(), length + 1));
          if (wide.empty()) continue;
          bool lossless = true;
          std::string path = files::Narrow(wide, &lossless);
          if (!lossless) notInCodePage.push_back(path.substr(path.find_last_of('\\') + 1));
          paths.push_back(std::move(path));
        }
        GlobalUnlock(medium.hGlobal);
      }
    }
    // Reached whether or not the lock succeeded, since a medium obtained from GetData must be
    // released.
    ReleaseStgMedium(&medium);
    return paths;
  }

  // Starts at 1 for the creator, which Register gives up once OLE has had the chance to add its
  // own.
  LONG references_ = 1;
  bool accepts_ = false;
  DropHandler handler_;
};

}  // namespace

bool Register(HWND window, DropHandler handler) {
  // After a failed registration the Release below drops the last reference and deletes the target
  // together with its handler.
  FileDropTarget* target = new FileDropTarget(std::move(handler));
  HRESULT result = RegisterDragDrop(window, target);
  // OLE keeps its own reference while registered.
  target->Release();
  return SUCCEEDED(result);
}

void Revoke(HWND window) { RevokeDragDrop(window); }

}  // namespace drop_target
