/*
 * Turns the bytes of a library file into a laid-out image and looks up functions in it, passing
 * one Layout from step to step. ReadLayout checks the file and sizes the mapping, and CopySections
 * fills it. ApplyRelocations and ResolveImports then patch it in place, so they need it still
 * writable. PageAccess comes last and works out the access each page should get. FindExport needs
 * no Layout from the caller: it reads the headers again from the copy inside the mapping.
 */
#include "theme/pe_image.h"

#include <algorithm>
#include <cstring>

namespace pe {
namespace {

// Offsets inside the NT headers.
constexpr size_t kOffMachine = 4;
constexpr size_t kOffSectionCount = 6;
constexpr size_t kOffOptionalSize = 20;
constexpr size_t kOffCharacteristics = 22;
constexpr size_t kOffOptional = 24;
// Offsets inside the optional header.
constexpr size_t kOptMagic = 0;
constexpr size_t kOptEntryPoint = 16;
constexpr size_t kOptImageBase32 = 28;
// PE32+ has no BaseOfData field, so its 8-byte image base starts 4 bytes earlier than the 4-byte
// one of PE32. Both end at offset 32, which is why the alignment and image size below need only
// one offset each.
constexpr size_t kOptImageBase64 = 24;
constexpr size_t kOptSectionAlignment = 32;
constexpr size_t kOptSizeOfImage = 56;
constexpr size_t kOptDirectoryCount32 = 92;
// Four stack and heap sizes before this field grow from 4 to 8 bytes in PE32+, hence 92 + 16 =
// 108.
constexpr size_t kOptDirectoryCount64 = 108;
constexpr size_t kOptDirectories32 = 96;
constexpr size_t kOptDirectories64 = 112;

constexpr uint32_t kExportDirectory = 0;
constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kExceptionDirectory = 3;
constexpr uint32_t kRelocationDirectory = 5;

// Fields in an image can lie at unaligned addresses, so the readers and writers here copy bytes
// instead of dereferencing a cast pointer.
uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
uint64_t Read64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Write32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
void Write64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// [offset, offset + length) lies inside a buffer of `size` bytes.
bool Inside(uint64_t offset, uint64_t length, size_t size) {
  // Subtracting after the first test avoids a sum that could wrap. With size 110, offset 100 and
  // length 20 the test is 20 <= 10, so the range is refused; an empty range at the very end is
  // accepted.
  return offset <= size && length <= size - offset;
}

// The NUL-terminated text at `offset`, or nullptr when the terminator is not
// inside the buffer.
const char* TextAt(const uint8_t* data, size_t size, uint64_t offset) {
  if (offset >= size) return nullptr;
  const void* end = std::memchr(data + offset, 0, size - static_cast<size_t>(offset));
  return end ? reinterpret_cast<const char*>(data + offset) : nullptr;
}

// 0x4800 with alignment 0x1000 gives 0x5000, and an exact multiple stays as it is. The alignment
// must not be 0, as it is the divisor; callers check that first.
uint64_t RoundUp(uint64_t value, uint64_t alignment) { return alignment * ((value + alignment - 1) / alignment); }

// "12" is an ordinal, "012", "+12" and "12a" are names: the text must be
// exactly what the number prints as.
// A number that does not fit in 64 bits is refused (no export has it).
bool ParseDecimal(std::string_view text, int64_t& number) {
  // The longest text that can fit is a minus sign and 19 digits.
  if (text.empty() || text.size() > 20) return false;
  bool negative = text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || (digits[0] == '0' && (digits.size() > 1 || negative))) return false;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    int digit = c - '0';
    // Tests before multiplying, so the value cannot overflow. After 922337203685477580 a digit 7
    // still passes and gives INT64_MAX, while 8 lowers the limit to 922337203685477579 and is
    // refused.
    if (value > (INT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  number = negative ? -value : value;
  return true;
}

}  // namespace

// Signature 4, file header 20 and optional header 240 or 224 bytes, the last including 16
// directory slots of 8 bytes.
size_t NtHeadersSize(Machine machine) { return machine == Machine::kPe32Plus ? 264 : 248; }

bool ReadHeaders(const uint8_t* data, size_t size, Machine machine, Layout& layout) {
  if (size < kDosHeaderSize || Read16(data) != kDosMagic) return false;
  uint64_t nt = Read32(data + 60);
  // This one check covers the fixed-offset header reads below, including the directory slots up to
  // index 5, whatever directory count the header claims.
  if (!Inside(nt, NtHeadersSize(machine), size)) return false;
  const uint8_t* h = data + nt;
  if (Read32(h) != kNtSignature) return false;
  uint16_t characteristics = Read16(h + kOffCharacteristics);
  if (!(characteristics & kFileExecutableImage)) return false;
  const uint8_t* opt = h + kOffOptional;
  bool wide = machine == Machine::kPe32Plus;
  if (Read16(h + kOffMachine) != (wide ? kMachineAmd64 : kMachineI386)) return false;
  if (Read16(opt + kOptMagic) != (wide ? kMagicPe32Plus : kMagicPe32)) return false;

  // Filled locally and assigned at the end, so a refused image leaves the caller's layout
  // untouched.
  Layout l;
  l.machine = machine;
  l.characteristics = characteristics;
  l.entryPoint = Read32(opt + kOptEntryPoint);
  l.imageBase = wide ? Read64(opt + kOptImageBase64) : Read32(opt + kOptImageBase32);
  l.sectionAlignment = Read32(opt + kOptSectionAlignment);
  l.sectionCount = Read16(h + kOffSectionCount);
  // The section table follows the optional header at its stated size, not the standard one. With
  // NT headers at 128, an optional header of 224 and 3 sections, the table starts at 376 and ends
  // at 496.
  uint64_t table = nt + kOffOptional + Read16(h + kOffOptionalSize);
  uint64_t tableEnd = table + uint64_t{kSectionHeaderSize} * l.sectionCount;
  // A small stated optional header can put the table's end before the end of the NT headers. The
  // larger end is kept because CopySections copies this many bytes, and ReadHeaders must later
  // find complete headers in the mapping.
  uint64_t headersEnd = std::max<uint64_t>(tableEnd, nt + NtHeadersSize(machine));
  if (headersEnd > size) return false;
  l.sectionTable = static_cast<size_t>(table);
  l.headersSize = static_cast<size_t>(headersEnd);

  uint32_t directoryCount = Read32(opt + (wide ? kOptDirectoryCount64 : kOptDirectoryCount32));
  const uint8_t* directories = opt + (wide ? kOptDirectories64 : kOptDirectories32);
  // A directory beyond the stated count stays all zero, which the later steps take as absent.
  auto directory = [&](uint32_t index) {
    DataDirectory d;
    if (index < directoryCount) {
      d.virtualAddress = Read32(directories + 8 * index);
      d.size = Read32(directories + 8 * index + 4);
    }
    return d;
  };
  l.exports = directory(kExportDirectory);
  l.imports = directory(kImportDirectory);
  l.exceptions = directory(kExceptionDirectory);
  l.relocations = directory(kRelocationDirectory);
  layout = l;
  return true;
}

bool ReadLayout(const uint8_t* image, size_t size, Machine machine, Layout& layout) {
  Layout l;
  if (!ReadHeaders(image, size, machine, l)) return false;
  // RoundUp divides by this value in the loop below.
  if (l.sectionAlignment == 0) return false;
  const uint8_t* h = image + Read32(image + 60);
  uint64_t imageSize = Read32(h + kOffOptional + kOptSizeOfImage);
  for (uint16_t i = 0; i < l.sectionCount; ++i) {
    const uint8_t* s = image + l.sectionTable + kSectionHeaderSize * i;
    uint64_t virtualSize = Read32(s + 8), virtualAddress = Read32(s + 12);
    uint64_t rawSize = Read32(s + 16), rawOffset = Read32(s + 20);
    // The larger of the two sizes counts because CopySections copies the full raw size, even past
    // the virtual size. Address 0x3000 with virtual size 0x1800 and raw size 0x200 ends at 0x4800,
    // or 0x5000 with alignment 0x1000.
    uint64_t end = RoundUp(virtualAddress + std::max(virtualSize, rawSize), l.sectionAlignment);
    imageSize = std::max(imageSize, end);
    // A section that is copied must find its file data inside the image.
    if (rawSize > 0 && virtualAddress != 0 && !Inside(rawOffset, rawSize, size)) return false;
  }
  if (imageSize == 0) return false;
  imageSize = std::max<uint64_t>(imageSize, l.headersSize);
  if (imageSize > UINT32_MAX || imageSize > SIZE_MAX) return false;
  l.imageSize = static_cast<size_t>(imageSize);
  if (l.IsDll() && l.entryPoint >= l.imageSize) return false;
  layout = l;
  return true;
}

void CopySections(const uint8_t* image, const Layout& layout, uint8_t* mapping) {
  std::memcpy(mapping, image, layout.headersSize);
  for (uint16_t i = 0; i < layout.sectionCount; ++i) {
    const uint8_t* s = image + layout.sectionTable + kSectionHeaderSize * i;
    uint32_t virtualAddress = Read32(s + 12), rawSize = Read32(s + 16), rawOffset = Read32(s + 20);
    // Must skip the same sections as ReadLayout's check does, since the file range of a section at
    // address 0 was not checked there.
    if (rawSize > 0 && virtualAddress != 0) std::memcpy(mapping + virtualAddress, image + rawOffset, rawSize);
  }
}

bool ApplyRelocations(uint8_t* mapping, const Layout& layout, uint64_t delta) {
  const DataDirectory& dir = layout.relocations;
  if (dir.size == 0) return true;
  if (!Inside(dir.virtualAddress, dir.size, layout.imageSize)) return false;
  bool wide = layout.machine == Machine::kPe32Plus;
  uint64_t offset = 0;
  while (offset < dir.size) {
    if (dir.size - offset < 8) return false;
    const uint8_t* block = mapping + dir.virtualAddress + offset;
    uint64_t page = Read32(block);
    uint32_t blockSize = Read32(block + 4);
    if (page == 0) break;
    // A block size below 8 would also make the entry count wrap, and a size of 0 would keep the
    // loop in place forever.
    if (blockSize < 8 || blockSize > dir.size - offset) return false;
    uint32_t entries = (blockSize - 8) / 2;
    for (uint32_t i = 0; i < entries; ++i) {
      uint16_t entry = Read16(block + 8 + 2 * i);
      // The top 4 bits are the type and the low 12 the offset in the page: 0x3123 in the block for
      // page 0x2000 is a HIGHLOW fix at 0x2123.
      int type = entry >> 12;
      uint64_t target = page + (entry & 0x0FFF);
      if (type == kRelocHighLow) {
        if (!Inside(target, 4, layout.imageSize)) return false;
        uint8_t* p = mapping + target;
        // Only the low 32 bits matter, so moving down works by wrapping. From base 0x10000000 to
        // 0x00500000 the delta is 0xF0500000, and a stored 0x10001000 becomes 0x00501000.
        Write32(p, Read32(p) + static_cast<uint32_t>(delta));
      } else if (type == kRelocDir64 && wide) {
        if (!Inside(target, 8, layout.imageSize)) return false;
        uint8_t* p = mapping + target;
        Write64(p, Read64(p) + delta);
      }
    }
    offset += blockSize;
  }
  return true;
}

bool PageAccess(const uint8_t* mapping, const Layout& layout, size_t pageSize, std::vector<PageRange>& ranges) {
  ranges.clear();
  if (pageSize == 0 || (pageSize & (pageSize - 1)) != 0) return false;
  uint64_t pages = RoundUp(layout.imageSize, pageSize) / pageSize;
  std::vector<uint8_t> access(static_cast<size_t>(pages), kNoAccess);
  auto grant = [&](uint64_t begin, uint64_t end, uint8_t what) {
    // Clipping to the image size keeps the page index inside the access vector. A range from
    // 0x1800 to 0x2100 with 0x1000-byte pages marks pages 1 and 2.
    end = std::min<uint64_t>(end, layout.imageSize);
    for (uint64_t page = begin / pageSize; page * pageSize < end; ++page) access[page] |= what;
  };
  grant(0, layout.headersSize, kRead);
  for (uint16_t i = 0; i < layout.sectionCount; ++i) {
    const uint8_t* s = mapping + layout.sectionTable + kSectionHeaderSize * i;
    uint64_t virtualSize = Read32(s + 8), virtualAddress = Read32(s + 12), rawSize = Read32(s + 16);
    uint32_t characteristics = Read32(s + 36);
    // Sections at address 0 are not copied (CopySections); neither are they given pages.
    if (virtualAddress == 0) continue;
    uint8_t what = kNoAccess;
    if (characteristics & kSectionRead) what |= kRead;
    // Write brings read with it, because the caller's PageProtection has no write-only case and
    // would turn that into no access.
    if (characteristics & kSectionWrite) what |= kRead | kWrite;
    if (characteristics & kSectionExecute) what |= kExecute;
    grant(virtualAddress, virtualAddress + std::max(virtualSize, rawSize), what);
  }
  for (uint64_t page = 0; page < pages; ++page) {
    // Tested per page, after all grants: a writable section and an executable one can be separate
    // in the table and still meet in one page.
    if ((access[page] & kWrite) && (access[page] & kExecute)) {
      ranges.clear();
      return false;
    }
    // Neighbouring pages with equal access become one range, so read, execute, execute, write
    // gives three ranges and three protection calls.
    if (!ranges.empty() && ranges.back().access == access[page]) {
      ranges.back().size += pageSize;
    } else {
      ranges.push_back({static_cast<size_t>(page * pageSize), pageSize, access[page]});
    }
  }
  return true;
}

uint32_t ExceptionEntryCount(const Layout& layout) {
  const DataDirectory& dir = layout.exceptions;
  if (dir.virtualAddress == 0 || !Inside(dir.virtualAddress, dir.size, layout.imageSize)) return 0;
  // A trailing partial entry is dropped: 100 bytes give 8 entries.
  return dir.size / kRuntimeFunctionSize;
}

bool ResolveImports(uint8_t* mapping, const Layout& layout, ImportResolver& resolver) {
  if (layout.imports.virtualAddress == 0) return true;
  bool wide = layout.machine == Machine::kPe32Plus;
  size_t thunkSize = wide ? 8 : 4;
  uint64_t ordinalFlag = wide ? (uint64_t{1} << 63) : (uint64_t{1} << 31);
  // The walk ends at a descriptor whose FirstThunk is 0; the directory's size is not consulted.
  for (uint64_t d = layout.imports.virtualAddress;; d += kImportDescriptorSize) {
    if (!Inside(d, kImportDescriptorSize, layout.imageSize)) return false;
    uint32_t firstThunk = Read32(mapping + d + 16);
    if (firstThunk == 0) break;
    const char* libraryName = TextAt(mapping, layout.imageSize, Read32(mapping + d + 12));
    if (!libraryName) return false;
    void* library = resolver.OpenLibrary(libraryName);
    if (!library) return false;
    // Each thunk is read as a name or ordinal and then replaced by an address, so this can run
    // only once per mapping. A failure leaves earlier thunks already replaced, and MapImage then
    // releases the whole mapping.
    for (uint64_t t = firstThunk;; t += thunkSize) {
      if (!Inside(t, thunkSize, layout.imageSize)) return false;
      uint8_t* thunk = mapping + t;
      uint64_t value = wide ? Read64(thunk) : Read32(thunk);
      if (value == 0) break;
      uint64_t address;
      if (value & ordinalFlag) {
        // On PE32 the thunk 0x80000010 has the flag set and asks for ordinal 16.
        address = resolver.FindFunction(library, nullptr, static_cast<uint16_t>(value & 0xFFFF));
      } else {
        // A hint-and-name entry: two bytes of hint, then the name.
        const char* name = value > UINT32_MAX ? nullptr : TextAt(mapping, layout.imageSize, value + 2);
        if (!name) return false;
        address = resolver.FindFunction(library, name, 0);
      }
      if (address == 0) return false;
      if (wide) {
        Write64(thunk, address);
      } else {
        Write32(thunk, static_cast<uint32_t>(address));
      }
    }
  }
  return true;
}

uint32_t FindExport(const uint8_t* mapping, size_t size, Machine machine, std::string_view name) {
  Layout l;
  if (!mapping || !ReadHeaders(mapping, size, machine, l) || l.exports.size == 0) return 0;
  uint64_t dir = l.exports.virtualAddress;
  if (!Inside(dir, kExportDirectorySize, size)) return 0;
  const uint8_t* e = mapping + dir;
  uint32_t base = Read32(e + 16), functionCount = Read32(e + 20), nameCount = Read32(e + 24);
  uint64_t functions = Read32(e + 28), names = Read32(e + 32), nameOrdinals = Read32(e + 36);

  // An address outside the mapping, or a forwarder inside the export
  // directory, is no function of this module.
  auto function = [&](uint64_t index) -> uint32_t {
    // The index test comes first: an ordinal text can give a huge index, and 4 * index could then
    // wrap before the range check sees it.
    if (index >= functionCount || !Inside(functions + 4 * index, 4, size)) return 0;
    uint32_t rva = Read32(mapping + functions + 4 * index);
    if (rva >= size) return 0;
    if (rva >= dir && rva - dir < l.exports.size) return 0;
    return rva;
  };

  int64_t number;
  // Ordinals count from the directory's base: with base 5, the text "7" selects entry 2 of the
  // function table.
  if (ParseDecimal(name, number)) {
    int64_t index = number - static_cast<int64_t>(base);
    return index < 0 ? 0 : function(static_cast<uint64_t>(index));
  }
  // A linear search that does not rely on the names being sorted. The parallel ordinal table holds
  // plain indexes into the function table, without the base added.
  for (uint64_t i = 0; i < nameCount; ++i) {
    if (!Inside(names + 4 * i, 4, size) || !Inside(nameOrdinals + 2 * i, 2, size)) return 0;
    uint16_t index = Read16(mapping + nameOrdinals + 2 * i);
    const char* exported = TextAt(mapping, size, Read32(mapping + names + 4 * i));
    // An unusable entry is passed over and the search goes on, whereas a name or ordinal slot
    // outside the mapping ends it.
    if (index >= functionCount || !exported || name != exported) continue;
    uint32_t rva = function(index);
    if (rva != 0) return rva;
  }
  return 0;
}

}  // namespace pe
