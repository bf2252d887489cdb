// Library images mapped without the system loader. The first byte picks
// PE32 or PE32+; the rest is the image file. The sanitizers stop any read or
// write outside the image or the mapping (both are exactly their size).
#include "theme/pe_image.h"

#include <cstring>

#include "tests/fuzz/fuzz_support.h"

namespace {

class Resolver : public pe::ImportResolver {
 public:
  void* OpenLibrary(const char* name) override {
    FUZZ_CHECK(name != nullptr);
    return this;
  }
  uint64_t FindFunction(void*, const char* name, uint16_t ordinal) override {
    return name ? 0x7F000000 + std::string_view(name).size() : 0x7E000000 + ordinal;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  pe::Machine machine = (data[0] & 1) ? pe::Machine::kPe32Plus : pe::Machine::kPe32;
  std::vector<uint8_t> image(data + 1, data + size);  // exactly the file, for the sanitizer
  pe::Layout layout;
  if (!pe::ReadLayout(image.data(), image.size(), machine, layout)) return 0;
  FUZZ_CHECK(layout.imageSize >= layout.headersSize && layout.headersSize <= image.size());
  FUZZ_CHECK(layout.sectionAlignment != 0);
  if (layout.IsDll()) FUZZ_CHECK(layout.entryPoint < layout.imageSize);
  if (layout.imageSize > (8u << 20)) return 0;  // a real engine is far smaller; keep runs fast

  std::vector<uint8_t> mapping(layout.imageSize);
  pe::CopySections(image.data(), layout, mapping.data());

  // Page access: ranges in order, covering the whole mapping, never
  // writable and executable at once, headers readable.
  std::vector<pe::PageRange> ranges;
  if (pe::PageAccess(mapping.data(), layout, 0x1000, ranges)) {
    size_t next = 0;
    for (const pe::PageRange& r : ranges) {
      FUZZ_CHECK(r.offset == next && r.size > 0 && r.size % 0x1000 == 0);
      FUZZ_CHECK(!((r.access & pe::kWrite) && (r.access & pe::kExecute)));
      next = r.offset + r.size;
    }
    FUZZ_CHECK(next == (layout.imageSize + 0xFFF) / 0x1000 * 0x1000);
    FUZZ_CHECK(!ranges.empty() && (ranges[0].access & pe::kRead));
  } else {
    FUZZ_CHECK(ranges.empty());
  }
  uint32_t functions = pe::ExceptionEntryCount(layout);
  if (functions) {
    FUZZ_CHECK(uint64_t{layout.exceptions.virtualAddress} + uint64_t{functions} * pe::kRuntimeFunctionSize <=
               layout.imageSize);
  }

  uint64_t delta = size > 9 ? (uint64_t{data[size - 1]} << 16 | uint64_t{data[size - 2]} << 24) : 0x10000;
  if (!pe::ApplyRelocations(mapping.data(), layout, delta)) return 0;
  Resolver resolver;
  if (!pe::ResolveImports(mapping.data(), layout, resolver)) return 0;

  // Exports: by name, by ordinal text, the text that overflowed a 64-bit
  // number, and a name taken from the image itself. A found address lies
  // inside the mapping and never inside the export directory (a forwarder).
  std::string tail(reinterpret_cast<const char*>(data) + (size > 16 ? size - 16 : 1), size > 16 ? 16 : size - 1);
  tail.resize(std::strlen(tail.c_str()));
  for (std::string_view name : {std::string_view("SkinH_AttachRes"), std::string_view("1"), std::string_view("2"),
                                std::string_view("65535"), std::string_view("9999999999999999999"),
                                std::string_view("-9223372036854775808"), std::string_view(tail)}) {
    uint32_t rva = pe::FindExport(mapping.data(), mapping.size(), machine, name);
    if (rva == 0) continue;
    FUZZ_CHECK(rva < mapping.size());
    pe::Layout mapped;
    FUZZ_CHECK(pe::ReadHeaders(mapping.data(), mapping.size(), machine, mapped));
    FUZZ_CHECK(!(rva >= mapped.exports.virtualAddress && rva - mapped.exports.virtualAddress < mapped.exports.size));
  }
  return 0;
}
