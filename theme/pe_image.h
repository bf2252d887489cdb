// Reading and mapping a Windows library image without the system loader: the
// header checks, the layout of the mapping, relocations, import walking and
// export lookup. No Windows API here: the in-memory library supplies the
// memory and the library functions, and the same code runs natively for the
// sanitizer and mutation tests.
//
// Every read stays inside the image (or the mapping) and every write inside
// the mapping; arithmetic on offsets is done in 64 bits, so a hostile header
// cannot wrap an offset around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pe {

// PE32 for 32-bit builds, PE32+ for 64-bit builds; an image of the other kind
// is refused.
enum class Machine { kPe32, kPe32Plus };
inline constexpr Machine kNativeMachine = sizeof(void*) == 8 ? Machine::kPe32Plus : Machine::kPe32;

// The few constants of the format this code relies on.
inline constexpr uint16_t kDosMagic = 0x5A4D;          // "MZ"
inline constexpr uint32_t kNtSignature = 0x00004550;   // "PE\0\0"
inline constexpr uint16_t kMachineI386 = 0x014C;
inline constexpr uint16_t kMachineAmd64 = 0x8664;
inline constexpr uint16_t kMagicPe32 = 0x010B;
inline constexpr uint16_t kMagicPe32Plus = 0x020B;
inline constexpr uint16_t kFileExecutableImage = 0x0002;
inline constexpr uint16_t kFileDll = 0x2000;
inline constexpr int kRelocAbsolute = 0;
inline constexpr int kRelocHighLow = 3;
inline constexpr int kRelocDir64 = 10;
inline constexpr size_t kDosHeaderSize = 64;
inline constexpr size_t kFileHeaderSize = 20;
inline constexpr size_t kSectionHeaderSize = 40;
inline constexpr size_t kImportDescriptorSize = 20;
inline constexpr size_t kExportDirectorySize = 40;
inline constexpr size_t kRuntimeFunctionSize = 12;  // one entry of the PE32+ exception directory
inline constexpr uint32_t kSectionExecute = 0x20000000;
inline constexpr uint32_t kSectionRead = 0x40000000;
inline constexpr uint32_t kSectionWrite = 0x80000000;

// NT headers with the standard optional header: 248 bytes for PE32, 264 for PE32+.
size_t NtHeadersSize(Machine machine);

struct DataDirectory {
  uint32_t virtualAddress = 0;
  uint32_t size = 0;
};

// What the headers say about the image, after the checks.
struct Layout {
  Machine machine = kNativeMachine;
  uint16_t characteristics = 0;
  uint32_t entryPoint = 0;       // AddressOfEntryPoint (an offset in the mapping)
  uint64_t imageBase = 0;        // preferred address
  uint32_t sectionAlignment = 0;
  uint16_t sectionCount = 0;
  size_t sectionTable = 0;       // offset of the first section header
  size_t headersSize = 0;        // DOS header, NT headers and section table
  size_t imageSize = 0;          // size of the mapping
  DataDirectory exports, imports, exceptions, relocations;

  bool IsDll() const { return (characteristics & kFileDll) != 0; }
};

// The DOS and NT headers of `data` (an image file or a mapping): "MZ", the
// NT headers inside `size`, "PE\0\0", the executable-image bit, the machine
// and optional-header kind matching `machine`, the section table inside
// `size`. Fills everything but `imageSize`.
bool ReadHeaders(const uint8_t* data, size_t size, Machine machine, Layout& layout);

// ReadHeaders on an image file, then the size of its mapping (SizeOfImage,
// or the furthest section end rounded up to SectionAlignment, whichever is
// larger, and never less than the headers) and the checks that make mapping
// it safe: every section's file data inside the image, a non-zero section
// alignment, an entry point inside the mapping. false: refuse the image.
bool ReadLayout(const uint8_t* image, size_t size, Machine machine, Layout& layout);

// Copies the headers and each section's file data into `mapping`, which
// holds layout.imageSize zero bytes. `layout` comes from ReadLayout on the
// same image, which has checked every range.
void CopySections(const uint8_t* image, const Layout& layout, uint8_t* mapping);

// Adds `delta` (mapping address minus preferred base, modulo the address
// size) to every HIGHLOW location, and on PE32+ to every DIR64 location;
// other entry types are skipped. false when a block is shorter than its
// 8-byte head or runs past its directory, or a target lies outside the
// mapping. An image without a relocation directory is left as it is.
bool ApplyRelocations(uint8_t* mapping, const Layout& layout, uint64_t delta);

// Page access of a mapped image.
enum Access : uint8_t { kNoAccess = 0, kRead = 1, kWrite = 2, kExecute = 4 };

// `size` bytes from `offset` of the mapping share one access.
struct PageRange {
  size_t offset = 0;
  size_t size = 0;
  uint8_t access = kNoAccess;
};

// The access each page of a mapping asks for, as ranges in address order that
// cover the mapping rounded up to `pageSize` (a power of two): the pages of
// the headers read only, the pages of each section what its characteristics
// ask for (read, write, execute), every other page no access. Sections that
// share a page share its access. `mapping` holds the copied headers.
// false when some page would be writable and executable at once: such an
// image is refused rather than left with code that can be rewritten.
bool PageAccess(const uint8_t* mapping, const Layout& layout, size_t pageSize, std::vector<PageRange>& ranges);

// The PE32+ exception directory of a mapping, as a count of 12-byte entries
// at layout.exceptions.virtualAddress; 0 when there is none or it does not
// lie inside the mapping (the image then cannot be unwound, but still runs).
uint32_t ExceptionEntryCount(const Layout& layout);

// Supplies imported libraries and functions.
class ImportResolver {
 public:
  virtual ~ImportResolver() = default;
  // nullptr: the library cannot be loaded.
  virtual void* OpenLibrary(const char* name) = 0;
  // By name when `name` is not null, else by `ordinal`; 0: not found.
  virtual uint64_t FindFunction(void* library, const char* name, uint16_t ordinal) = 0;
};

// Walks the import descriptors and overwrites each thunk at FirstThunk with
// the function's address. Names are read from the thunks at FirstThunk
// themselves. false when a descriptor, thunk or name lies outside the
// mapping, a library cannot be opened or a function is missing.
bool ResolveImports(uint8_t* mapping, const Layout& layout, ImportResolver& resolver);

// The offset of the export `name` in a mapped module of `size` bytes, or 0.
// A text that is exactly the decimal form of a whole number is an ordinal;
// anything else is an exported name, compared with letter case. An address
// outside the mapping is 0, and so is one inside the export directory: that
// is a forwarder (a "library.function" text), which is not followed.
uint32_t FindExport(const uint8_t* mapping, size_t size, Machine machine, std::string_view name);

}  // namespace pe
