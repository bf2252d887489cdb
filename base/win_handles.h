// Owners of Win32 handles: each closes its handle when it goes out of scope,
// on every path, so no caller closes anything by hand.
#pragma once

#include <windows.h>

#include <utility>

namespace win {

// A handle of type `H` that `Traits::Close` releases; `Traits::Invalid()` is
// the value that means "no handle".
template <class H, class Traits>
class Unique {
 public:
  Unique() = default;
  explicit Unique(H h) : h_(h) {}
  ~Unique() { Reset(); }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  Unique(Unique&& other) noexcept : h_(std::exchange(other.h_, Traits::Invalid())) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) {
      Reset();
      h_ = std::exchange(other.h_, Traits::Invalid());
    }
    return *this;
  }

  bool valid() const { return h_ != Traits::Invalid(); }
  explicit operator bool() const { return valid(); }
  H get() const { return h_; }
  // For functions that hand a handle out through a pointer.
  H* receive() {
    Reset();
    return &h_;
  }
  H release() { return std::exchange(h_, Traits::Invalid()); }
  // Closes now; false when the system reports the close failed (a file whose
  // last buffered bytes could not be written).
  bool Reset() {
    if (!valid()) return true;
    return Traits::Close(std::exchange(h_, Traits::Invalid()));
  }

 private:
  H h_ = Traits::Invalid();
};

struct FileHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
// Kernel objects that use nullptr for "none": threads, processes, events.
struct KernelHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct FindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE h) { return FindClose(h) != FALSE; }
};
struct RegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static bool Close(HKEY h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static bool Close(HMODULE h) { return FreeLibrary(h) != FALSE; }
};
template <class G>
struct GdiObjectTraits {
  static G Invalid() { return nullptr; }
  static bool Close(G h) { return DeleteObject(h) != FALSE; }
};
struct MenuTraits {
  static HMENU Invalid() { return nullptr; }
  static bool Close(HMENU h) { return DestroyMenu(h) != FALSE; }
};

// A file from CreateFile (INVALID_HANDLE_VALUE when it failed).
using UniqueFile = Unique<HANDLE, FileHandleTraits>;
// A thread, process or other kernel object (nullptr when it failed).
using UniqueKernelObject = Unique<HANDLE, KernelHandleTraits>;
using UniqueFind = Unique<HANDLE, FindHandleTraits>;
using UniqueRegKey = Unique<HKEY, RegKeyTraits>;
using UniqueModule = Unique<HMODULE, ModuleTraits>;
template <class G>
using UniqueGdiObject = Unique<G, GdiObjectTraits<G>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueMenu = Unique<HMENU, MenuTraits>;

// A COM interface pointer, released when it goes out of scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For functions that hand an interface out through a pointer.
  T** receive() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

}  // namespace win
