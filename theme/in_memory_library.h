// A library mapped from bytes in memory instead of a file: the interface
// skin engine is carried inside the executable and never written to disk.
//
// Only what the engine needs of a system load is done: the mapping,
// relocations, imports, each page's access as its section asks (never
// writable and executable at once; headers read only), on x64 the function
// table of the exception directory (so that exceptions and stack walks pass
// through the image), and the entry call. No thread-local storage, and the
// system's module list does not know the library (its module and resource
// functions cannot find it), so the entry point is called with instance 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace theme {

// Maps `image` and calls its entry point; the mapping's address, or 0.
// `mappedSize` receives the size of the mapping.
uintptr_t MapImage(const void* image, size_t size, size_t* mappedSize);
// Calls the entry point with reason 0 and releases the mapping; false when
// the headers at `base` are not an image's or the release fails.
bool UnmapImage(uintptr_t base, size_t mappedSize);
// The address of an export (name, or decimal ordinal text) of a mapped image, or 0.
uintptr_t FindMappedExport(uintptr_t base, size_t mappedSize, const char* name);

// One loaded module at a time. Copies share the module; destroying an object
// leaves its module loaded (the engine stays until the process ends).
class InMemoryLibrary {
 public:
  InMemoryLibrary() = default;
  // Unloads a module already held first; true when a module is loaded.
  bool Load(const void* image, size_t size);
  // true when no module is loaded afterwards.
  bool Unload();
  uintptr_t ExportAddress(const char* name) const;
  // Base plus AddressOfEntryPoint; 0 when nothing is loaded.
  uintptr_t EntryAddress() const;
  uintptr_t Handle() const { return handle_; }

 private:
  uintptr_t handle_ = 0;
  size_t size_ = 0;  // of the mapping, so that lookups stay inside it
};

}  // namespace theme
