// The image arithmetic of the in-memory library on small images built here,
// for both PE32 and PE32+, and a mutation run under the sanitizers.
#include "theme/pe_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pe::Machine;

// Fits in 32 bits, so that the same base can be stored in the 4-byte field of PE32 and the 8-byte
// field of PE32+.
constexpr uint64_t kBase = 0x10000000;
constexpr uint32_t kPointerSlot = 0x2200;  // holds kBase + 0x1000, relocated
// This address and the next are relative to the image base and lie in .data. They index a mapping
// directly, and DataAt turns them into file offsets.
constexpr uint32_t kThunks = 0x2100;
constexpr uint32_t kRelocations = 0x2300;

// The writers copy bytes instead of casting, so at need not be aligned. The caller keeps the whole
// value inside the buffer.
void Put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put64(Bytes& b, size_t at, uint64_t v) { std::memcpy(&b[at], &v, 8); }
// Copies the terminating zero too, as names in an image are read up to it.
void PutText(Bytes& b, size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s) + 1); }
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
uint64_t Get64(const Bytes& b, size_t at) {
  uint64_t v;
  std::memcpy(&v, &b[at], 8);
  return v;
}

constexpr bool Wide(Machine m) { return m == Machine::kPe32Plus; }

// File offsets of the image's fields, for the tests that damage them.
constexpr size_t kNt = 64;
// The optional header follows the 4-byte signature and the 20-byte file header: 64 + 24 = 88.
constexpr size_t kOptional = kNt + 24;
// The section table follows the optional header, whose size differs by format: 88 + 224 = 312 for
// PE32 and 88 + 240 = 328 for PE32+.
constexpr size_t SectionTable(Machine m) { return kOptional + (Wide(m) ? 240 : 224); }
// A directory entry is 8 bytes, the address and then the size. Index 0 is exports, 1 imports and 5
// relocations; in PE32 the import entry is at 88 + 96 + 8 = 192.
size_t Directory(Machine m, int index) { return kOptional + (Wide(m) ? 112 : 96) + 8 * index; }
// .data (addresses 0x2000 to 0x2400) lies at file offset 0x600.
size_t DataAt(uint32_t rva) { return 0x600 + (rva - 0x2000); }

// A library of two sections: .text (0x1000) and .data (0x2000) with the
// export directory, one import descriptor (a name and an ordinal), a
// pointer slot and its relocation block.
Bytes BuildImage(Machine m) {
  bool wide = Wide(m);
  // Headers fill the file up to 0x400, .text takes 0x200 bytes from there and .data 0x400 bytes
  // from 0x600, which ends at 0xA00. Bytes not written below stay zero, and several tables rely on
  // that for their end.
  Bytes b(0xA00, 0);
  Put16(b, 0, pe::kDosMagic);
  Put32(b, 60, kNt);
  Put32(b, kNt, pe::kNtSignature);
  Put16(b, kNt + 4, wide ? pe::kMachineAmd64 : pe::kMachineI386);
  Put16(b, kNt + 6, 2);
  // The optional header's size, from which a reader finds the section table. It must agree with
  // SectionTable(m), where the headers are written.
  Put16(b, kNt + 20, wide ? 240 : 224);
  Put16(b, kNt + 22, pe::kFileExecutableImage | pe::kFileDll);
  Put16(b, kOptional, wide ? pe::kMagicPe32Plus : pe::kMagicPe32);
  Put32(b, kOptional + 16, 0x1000);  // entry point
  // PE32 has a 4-byte field at offset 24 that PE32+ lacks, so its image base is at 28 and 4 bytes
  // wide.
  if (wide) {
    Put64(b, kOptional + 24, kBase);
  } else {
    Put32(b, kOptional + 28, static_cast<uint32_t>(kBase));
  }
  Put32(b, kOptional + 32, 0x1000);  // section alignment
  Put32(b, kOptional + 36, 0x200);
  Put32(b, kOptional + 56, 0x3000);  // SizeOfImage
  Put32(b, kOptional + (wide ? 108 : 92), 16);
  Put32(b, Directory(m, 0), 0x2000);
  // The directory covers 0x2000 up to 0x2080. The size matters beyond the tables, because a
  // function address inside this range is a forwarder's text and not code.
  Put32(b, Directory(m, 0) + 4, 0x80);
  Put32(b, Directory(m, 1), 0x2080);
  // Two descriptors of 20 bytes: the one filled in below and an all-zero one that ends the list.
  Put32(b, Directory(m, 1) + 4, 40);
  Put32(b, Directory(m, 5), kRelocations);
  // One block: an 8-byte head and two 2-byte entries.
  Put32(b, Directory(m, 5) + 4, 12);

  size_t s = SectionTable(m);
  std::memcpy(&b[s], ".text", 5);
  // Within a section header 8 is VirtualSize, 12 VirtualAddress, 16 the size in the file, 20 the
  // offset in the file and 36 the characteristics. The second header starts 40 bytes on, so its
  // fields are at 48 to 76.
  Put32(b, s + 8, 0x200);
  Put32(b, s + 12, 0x1000);
  Put32(b, s + 16, 0x200);
  Put32(b, s + 20, 0x400);
  Put32(b, s + 36, pe::kSectionRead | pe::kSectionExecute);
  std::memcpy(&b[s + 40], ".data", 5);
  Put32(b, s + 48, 0x400);
  Put32(b, s + 52, 0x2000);
  Put32(b, s + 56, 0x400);
  Put32(b, s + 60, 0x600);
  Put32(b, s + 76, pe::kSectionRead | pe::kSectionWrite);
  // The single non-zero byte of .text, by which a test sees that the section was copied to address
  // 0x1000.
  b[0x400] = 0xC3;

  // Exports: ordinal base 1; "Attach" is ordinal 1, ordinal 2 has no name.
  size_t e = DataAt(0x2000);
  // In the export directory 16 is the ordinal base, 20 the number of functions, 24 the number of
  // names, and 28, 32 and 36 the addresses of the function, name and name-ordinal tables.
  Put32(b, e + 16, 1);
  Put32(b, e + 20, 2);
  Put32(b, e + 24, 1);
  Put32(b, e + 28, 0x2040);
  Put32(b, e + 32, 0x2050);
  Put32(b, e + 36, 0x2058);
  Put32(b, DataAt(0x2040), 0x1000);
  Put32(b, DataAt(0x2044), 0x1010);
  Put32(b, DataAt(0x2050), 0x2060);
  // This table holds an index into the function table, not an ordinal: index 0 plus base 1 is
  // ordinal 1.
  Put16(b, DataAt(0x2058), 0);
  PutText(b, DataAt(0x2060), "Attach");

  // Imports from one library: "Sleep" by name, then ordinal 5.
  Put32(b, DataAt(0x2080) + 12, 0x20C0);
  // The separate name table at offset 0 of the descriptor is left zero, so the thunks hold both
  // what to import and, once resolved, the addresses.
  Put32(b, DataAt(0x2080) + 16, kThunks);
  PutText(b, DataAt(0x20C0), "kernel32.dll");
  // The thunk points at 0x20E0, where a 2-byte hint comes first; the name starts after it.
  PutText(b, DataAt(0x20E2), "Sleep");
  if (wide) {
    Put64(b, DataAt(kThunks), 0x20E0);
    // The top bit of a thunk marks an import by ordinal, with the ordinal in the low 16 bits. The
    // mark is bit 63 here and bit 31 in PE32. The zero thunk that follows ends the list.
    Put64(b, DataAt(kThunks) + 8, (uint64_t{1} << 63) | 5);
  } else {
    Put32(b, DataAt(kThunks), 0x20E0);
    Put32(b, DataAt(kThunks) + 4, 0x80000000u | 5);
  }

  // The pointer slot and its block: one HIGHLOW or DIR64 entry, one padding entry.
  if (wide) {
    Put64(b, DataAt(kPointerSlot), kBase + 0x1000);
  } else {
    Put32(b, DataAt(kPointerSlot), static_cast<uint32_t>(kBase + 0x1000));
  }
  Put32(b, DataAt(kRelocations), 0x2000);
  Put32(b, DataAt(kRelocations) + 4, 12);
  // The upper 4 bits are the type and the lower 12 the offset in the block's page, so page 0x2000
  // plus 0x200 is kPointerSlot.
  Put16(b, DataAt(kRelocations) + 8, static_cast<uint16_t>(((wide ? pe::kRelocDir64 : pe::kRelocHighLow) << 12) | 0x200));
  // A type 0 entry does nothing; it brings the block to a multiple of 4 bytes.
  Put16(b, DataAt(kRelocations) + 10, 0);
  return b;
}

// Stands in for the system's loader. It logs what it is asked for and gives made-up addresses, so
// import resolution is tested without opening a library.
class FakeResolver : public pe::ImportResolver {
 public:
  void* OpenLibrary(const char* name) override {
    opened += name;
    // Any non-null pointer serves as the library's handle, since FindFunction ignores it.
    return failLibrary ? nullptr : this;
  }
  uint64_t FindFunction(void*, const char* name, uint16_t ordinal) override {
    calls += name ? std::string(name) : "#" + std::to_string(ordinal);
    calls += ";";
    // The address depends on the length of the log, so calls get different ones: after "Sleep;" it
    // is 0x7006, and after "Sleep;#5;" it is 0x7009. An import by ordinal has a null name and
    // cannot be made missing.
    return (name && missing == name) ? 0 : 0x7000 + calls.size();
  }
  std::string opened, calls, missing;
  bool failLibrary = false;
};

// An image laid out as in memory: an address relative to the base is an index into mapping.
struct Mapped {
  pe::Layout layout;
  Bytes mapping;
};

// The first two stages of loading. When the layout is refused, the mapping is left untouched and
// no later stage may be run on it.
bool Map(const Bytes& image, Machine m, Mapped& out) {
  if (!pe::ReadLayout(image.data(), image.size(), m, out.layout)) return false;
  // Zeroed first, so bytes that no section's file data covers read as zero, as they do in a loaded
  // image.
  out.mapping.assign(out.layout.imageSize, 0);
  pe::CopySections(image.data(), out.layout, out.mapping.data());
  return true;
}

class PeImageTest : public testing::TestWithParam<Machine> {};

TEST_P(PeImageTest, ReadsLayoutAndRefusesTheOtherMachine) {
  Machine m = GetParam();
  Bytes image = BuildImage(m);
  pe::Layout layout;
  ASSERT_TRUE(pe::ReadLayout(image.data(), image.size(), m, layout));
  EXPECT_EQ(layout.imageBase, kBase);
  EXPECT_EQ(layout.imageSize, 0x3000u);
  EXPECT_EQ(layout.entryPoint, 0x1000u);
  EXPECT_TRUE(layout.IsDll());
  EXPECT_EQ(layout.relocations.virtualAddress, kRelocations);
  // The caller says which format it can run, and a well-formed image of the other one is refused.
  Machine other = Wide(m) ? Machine::kPe32 : Machine::kPe32Plus;
  EXPECT_FALSE(pe::ReadLayout(image.data(), image.size(), other, layout));
}

TEST_P(PeImageTest, ImageSizeIsTheFurthestRoundedSectionEnd) {
  Machine m = GetParam();
  Bytes image = BuildImage(m);
  Put32(image, kOptional + 56, 0x100);                // SizeOfImage too small
  // Offset 48 is the VirtualSize in the second section header. The end 0x4001 lies past the
  // declared SizeOfImage, so the section decides the mapping's size.
  Put32(image, SectionTable(m) + 48, 0x2001);         // .data's VirtualSize
  pe::Layout layout;
  ASSERT_TRUE(pe::ReadLayout(image.data(), image.size(), m, layout));
  EXPECT_EQ(layout.imageSize, 0x5000u);               // 0x2000 + 0x2001 rounded up to 0x1000
}

TEST_P(PeImageTest, CopiesSectionsAndRelocatesByTheDistance) {
  Machine m = GetParam();
  Mapped mapped;
  ASSERT_TRUE(Map(BuildImage(m), m, mapped));
  EXPECT_EQ(mapped.mapping[0x1000], 0xC3);
  Bytes before = mapped.mapping;
  // Chosen so that the sum 0x33451000 still fits in 32 bits and both formats can be held to the
  // same value.
  const uint64_t delta = 0x23450000;
  ASSERT_TRUE(pe::ApplyRelocations(mapped.mapping.data(), mapped.layout, delta));
  if (Wide(m)) {
    EXPECT_EQ(Get64(mapped.mapping, kPointerSlot), kBase + 0x1000 + delta);
  } else {
    EXPECT_EQ(Get32(mapped.mapping, kPointerSlot), kBase + 0x1000 + delta);
  }
  // Only the pointer slot changed; the padding entry (type 0, offset 0) did nothing.
  size_t slotSize = Wide(m) ? 8 : 4;
  for (size_t i = 0; i < before.size(); ++i) {
    if (i < kPointerSlot || i >= kPointerSlot + slotSize) {
      // An assertion inside the loop stops at the first changed byte, whose offset is printed.
      ASSERT_EQ(before[i], mapped.mapping[i]) << i;
    }
  }
}

TEST_P(PeImageTest, HighLowAddsTheLowHalfOfTheDistanceOnEitherMachine) {
  Machine m = GetParam();
  Bytes image = BuildImage(m);
  // Replaces the entry's type, so that PE32+ is also given a 32-bit relocation.
  Put16(image, DataAt(kRelocations) + 8, (pe::kRelocHighLow << 12) | 0x200);
  // The low half, 0x10, is the value to relocate. The high half, 1, is a neighbour that must
  // survive.
  Put64(image, DataAt(kPointerSlot), 0x0000000100000010ull);
  Mapped mapped;
  ASSERT_TRUE(Map(image, m, mapped));
  ASSERT_TRUE(pe::ApplyRelocations(mapped.mapping.data(), mapped.layout, 0xFFFFFFFFFFFFFFF0ull));  // -16
  // The low half wraps from 0x10 to 0. A 64-bit addition of the low half 0xFFFFFFF0 would carry
  // into the high half and give 2 there.
  EXPECT_EQ(Get64(mapped.mapping, kPointerSlot), 0x0000000100000000ull);
}

TEST_P(PeImageTest, ResolvesImportsByNameAndOrdinalIntoTheThunks) {
  Machine m = GetParam();
  Mapped mapped;
  ASSERT_TRUE(Map(BuildImage(m), m, mapped));
  FakeResolver resolver;
  ASSERT_TRUE(pe::ResolveImports(mapped.mapping.data(), mapped.layout, resolver));
  // Names are appended without a separator, so opening the library twice would show as a doubled
  // text.
  EXPECT_EQ(resolver.opened, "kernel32.dll");
  EXPECT_EQ(resolver.calls, "Sleep;#5;");
  if (Wide(m)) {
    EXPECT_EQ(Get64(mapped.mapping, kThunks), 0x7000u + 6);
    // The thunks are 8 bytes apart in PE32+ and 4 in PE32. The 6 and 9 are the lengths of the
    // resolver's log after each call.
    EXPECT_EQ(Get64(mapped.mapping, kThunks + 8), 0x7000u + 9);
  } else {
    EXPECT_EQ(Get32(mapped.mapping, kThunks), 0x7000u + 6);
    EXPECT_EQ(Get32(mapped.mapping, kThunks + 4), 0x7000u + 9);
  }
}

TEST_P(PeImageTest, MissingLibraryOrFunctionFailsImportResolution) {
  Machine m = GetParam();
  Mapped mapped;
  ASSERT_TRUE(Map(BuildImage(m), m, mapped));
  FakeResolver noLibrary;
  noLibrary.failLibrary = true;
  EXPECT_FALSE(pe::ResolveImports(mapped.mapping.data(), mapped.layout, noLibrary));
  FakeResolver noFunction;
  // The library opens here and the lookup returns 0, which must fail the whole resolution and not
  // leave a null address in the thunk.
  noFunction.missing = "Sleep";
  EXPECT_FALSE(pe::ResolveImports(mapped.mapping.data(), mapped.layout, noFunction));
}

TEST_P(PeImageTest, FindsExportsByNameWithCaseAndByDecimalOrdinal) {
  Machine m = GetParam();
  Mapped mapped;
  ASSERT_TRUE(Map(BuildImage(m), m, mapped));
  // The lookup gets just the mapping, its size and the format, so it reads the headers from the
  // mapping and not from the file or a layout.
  auto find = [&](const char* name) { return pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, name); };
  EXPECT_EQ(find("Attach"), 0x1000u);
  EXPECT_EQ(find("attach"), 0u);
  EXPECT_EQ(find("1"), 0x1000u);
  // This function has no name, so its ordinal is the one way to reach it.
  EXPECT_EQ(find("2"), 0x1010u);
  EXPECT_EQ(find("3"), 0u);
  EXPECT_EQ(find("0"), 0u);
  // A leading zero or a sign makes the text a name and not an ordinal, and no export has such a
  // name.
  EXPECT_EQ(find("01"), 0u);
  EXPECT_EQ(find("+1"), 0u);
  EXPECT_EQ(find("99999999999999999999"), 0u);
  EXPECT_EQ(find("9999999999999999999"), 0u);   // past 64 bits: refused, not wrapped
  EXPECT_EQ(find("9223372036854775807"), 0u);
  EXPECT_EQ(find("-9223372036854775807"), 0u);
  EXPECT_EQ(find(""), 0u);
  // With nothing mapped the answer is 0, and the null pointer is not read.
  EXPECT_EQ(pe::FindExport(nullptr, 0, m, "Attach"), 0u);
}

// Function addresses that are no code of the module: a forwarder's text in
// the export directory, and an address past the mapping.
TEST_P(PeImageTest, ExportsOutsideTheMappingOrInsideTheDirectoryAreNotFound) {
  Machine m = GetParam();
  // The first two addresses are inside the export directory, 0x207F being its last byte. 0x3000 is
  // the first address past the mapping, and 0xFFFFFFF0 would wrap if a size were added to it in 32
  // bits.
  for (uint32_t rva : {0x2010u, 0x207Fu, 0x3000u, 0xFFFFFFF0u}) {
    Bytes image = BuildImage(m);
    // Overwrites the first slot of the function table, which both "Attach" and ordinal 1 lead to.
    // Ordinal 2 uses the next slot and must still be found.
    Put32(image, DataAt(0x2040), rva);
    Mapped mapped;
    ASSERT_TRUE(Map(image, m, mapped));
    EXPECT_EQ(pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "Attach"), 0u) << std::hex << rva;
    EXPECT_EQ(pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "1"), 0u) << std::hex << rva;
    EXPECT_EQ(pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "2"), 0x1010u);
  }
  Bytes image = BuildImage(m);
  Put32(image, DataAt(0x2040), 0x2080);  // just past the directory: an ordinary address
  Mapped mapped;
  ASSERT_TRUE(Map(image, m, mapped));
  EXPECT_EQ(pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "Attach"), 0x2080u);
}

INSTANTIATE_TEST_SUITE_P(Machines, PeImageTest, testing::Values(Machine::kPe32, Machine::kPe32Plus),
                         [](const testing::TestParamInfo<Machine>& info) {
                           return info.param == Machine::kPe32 ? std::string("Pe32") : std::string("Pe32Plus");
                         });

// --- page access ---------------------------------------------------------------

using Ranges = std::vector<pe::PageRange>;

// Writes ranges as hexadecimal offset+size:access. Each ends with a space, the last included, so
// the expected texts below end with one too.
std::string Describe(const Ranges& ranges) {
  std::string s;
  for (const pe::PageRange& r : ranges) {
    char line[64];
    std::snprintf(line, sizeof line, "%zx+%zx:%s%s%s ", r.offset, r.size, r.access & pe::kRead ? "r" : "-",
                  r.access & pe::kWrite ? "w" : "-", r.access & pe::kExecute ? "x" : "-");
    s += line;
  }
  return s;
}

// One row: a change to the good PE32 image and the ranges that PageAccess should then report.
struct AccessCase : test_support::NamedCase {
  void (*change)(Bytes& image);
  const char* expected;  // Describe() of the ranges with 4 KiB pages; nullptr: refused
};

// These offsets are for PE32, so the rows may be applied only to an image built for that format,
// as PageAccessTest does.
constexpr size_t kText = SectionTable(Machine::kPe32);
constexpr size_t kData = kText + 40;

// The header page is read-only in every accepted row, and neighbouring pages with the same access
// are joined into one range. A section of 0x1800 bytes takes two pages, hence 2000+2000.
const AccessCase kAccess[] = {
    {{"CodeReadExecuteDataReadWrite"}, [](Bytes&) {}, "0+1000:r-- 1000+1000:r-x 2000+1000:rw- "},
    {{"WriteImpliesRead"}, [](Bytes& b) { Put32(b, kData + 36, pe::kSectionWrite); },
     "0+1000:r-- 1000+1000:r-x 2000+1000:rw- "},
    {{"ExecuteOnly"}, [](Bytes& b) { Put32(b, kText + 36, pe::kSectionExecute); },
     "0+1000:r-- 1000+1000:--x 2000+1000:rw- "},
    {{"NoAccessAsked"}, [](Bytes& b) { Put32(b, kData + 36, 0); }, "0+1000:r-- 1000+1000:r-x 2000+1000:--- "},
    {{"PagesOfNoSectionHaveNoAccess"}, [](Bytes& b) { Put32(b, kOptional + 56, 0x5000); },
     "0+1000:r-- 1000+1000:r-x 2000+1000:rw- 3000+2000:--- "},
    {{"SectionLargerThanItsFileData"}, [](Bytes& b) { Put32(b, kData + 8, 0x1800); },
     "0+1000:r-- 1000+1000:r-x 2000+2000:rw- "},
    {{"SectionWritableAndExecutable"},
     [](Bytes& b) { Put32(b, kText + 36, pe::kSectionRead | pe::kSectionWrite | pe::kSectionExecute); }, nullptr},
    {{"CodeAndDataSharingAPage"}, [](Bytes& b) {
       Put32(b, kOptional + 32, 0x200);  // section alignment below the page size
       // Puts .data right behind .text, in the page at 0x1000. That page would have to be both
       // writable and executable, so the image is refused.
       Put32(b, kData + 12, 0x1200);
     }, nullptr},
    {{"ReadOnlySectionsSharingAPage"}, [](Bytes& b) {
       Put32(b, kOptional + 32, 0x200);
       Put32(b, kData + 12, 0x1200);
       Put32(b, kData + 36, pe::kSectionRead);
       // .data now ends at 0x1600, and SizeOfImage is cut to match so that no further page exists.
       // The shared page gets what both sections ask for together, read and execute, and is
       // reported whole.
       Put32(b, kOptional + 56, 0x1600);
     }, "0+1000:r-- 1000+1000:r-x "},
};

class PageAccessTest : public testing::TestWithParam<AccessCase> {};

TEST_P(PageAccessTest, EachPageGetsWhatItsSectionsAsk) {
  Bytes image = BuildImage(Machine::kPe32);
  GetParam().change(image);
  Mapped mapped;
  ASSERT_TRUE(Map(image, Machine::kPe32, mapped));
  Ranges ranges;
  bool accepted = pe::PageAccess(mapped.mapping.data(), mapped.layout, 0x1000, ranges);
  if (!GetParam().expected) {
    EXPECT_FALSE(accepted) << Describe(ranges);
    // A refusal must leave no ranges behind, or a caller could apply access to part of the image.
    EXPECT_TRUE(ranges.empty());
    return;
  }
  ASSERT_TRUE(accepted);
  EXPECT_EQ(Describe(ranges), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Images, PageAccessTest, testing::ValuesIn(kAccess), test_support::CaseName());

TEST(PageAccessTest, PageSizeMustBeAPowerOfTwo) {
  Mapped mapped;
  ASSERT_TRUE(Map(BuildImage(Machine::kPe32Plus), Machine::kPe32Plus, mapped));
  Ranges ranges;
  EXPECT_FALSE(pe::PageAccess(mapped.mapping.data(), mapped.layout, 0, ranges));
  EXPECT_FALSE(pe::PageAccess(mapped.mapping.data(), mapped.layout, 0x1800, ranges));
  EXPECT_TRUE(pe::PageAccess(mapped.mapping.data(), mapped.layout, 0x2000, ranges));
  // With 8 KiB pages the headers and .text share the first page, which becomes readable and
  // executable. The image's 0x3000 bytes are rounded up to two pages.
  EXPECT_EQ(Describe(ranges), "0+2000:r-x 2000+2000:rw- ");
}

TEST(ExceptionDirectoryTest, EntriesCountedOnlyInsideTheMapping) {
  pe::Layout layout;
  layout.imageSize = 0x3000;
  // An entry is 12 bytes. The 5 bytes left over are not a whole entry and are not counted.
  layout.exceptions = {0x2000, 10 * 12 + 5};
  EXPECT_EQ(pe::ExceptionEntryCount(layout), 10u);
  // 0x2FF0 + 24 is 0x3008, past the mapping. The whole directory is dropped, although its first
  // entry would fit.
  layout.exceptions = {0x2FF0, 24};
  EXPECT_EQ(pe::ExceptionEntryCount(layout), 0u);
  // Address 0 means that the image has no such directory, whatever the size says.
  layout.exceptions = {0, 24};
  EXPECT_EQ(pe::ExceptionEntryCount(layout), 0u);
}

// --- malformed images ----------------------------------------------------------

enum class Stage { kLayout, kRelocations, kImports, kExports };

// One row: the stage at which the damaged image must fail, and the damage itself. The stages are
// listed in the order in which they run.
struct DamageCase : test_support::NamedCase {
  Stage failsAt;
  void (*damage)(Bytes& image, Machine m);
};

// Many values miss the limit narrowly or wrap in 32 bits. File data of 0x401 bytes from 0x600 ends
// one byte past the file's 0xA00, and 0xFFFFFF00 + 0x400 gives 0x300, which would seem to be
// inside.
const DamageCase kDamage[] = {
    {{"Empty"}, Stage::kLayout, [](Bytes& b, Machine) { b.clear(); }},
    {{"ShorterThanDosHeader"}, Stage::kLayout, [](Bytes& b, Machine) { b.resize(63); }},
    {{"NoMz"}, Stage::kLayout, [](Bytes& b, Machine) { b[1] = 'X'; }},
    {{"NtHeadersPastEnd"}, Stage::kLayout, [](Bytes& b, Machine) { Put32(b, 60, 0x9C0); }},
    {{"NtOffsetNearFourGigabytes"}, Stage::kLayout, [](Bytes& b, Machine) { Put32(b, 60, 0xFFFFFFFCu); }},
    {{"SectionTablePastEnd"}, Stage::kLayout, [](Bytes& b, Machine) { Put16(b, kNt + 6, 60); }},
    {{"OptionalHeaderSizePastEnd"}, Stage::kLayout, [](Bytes& b, Machine) { Put16(b, kNt + 20, 0xFFFF); }},
    {{"BadSignature"}, Stage::kLayout, [](Bytes& b, Machine) { b[kNt + 3] = 1; }},
    {{"NotExecutable"}, Stage::kLayout, [](Bytes& b, Machine) { Put16(b, kNt + 22, pe::kFileDll); }},
    {{"WrongOptionalMagic"}, Stage::kLayout, [](Bytes& b, Machine) { Put16(b, kOptional, 0x107); }},
    {{"ZeroSectionAlignment"}, Stage::kLayout, [](Bytes& b, Machine) { Put32(b, kOptional + 32, 0); }},
    {{"SectionDataPastImage"}, Stage::kLayout, [](Bytes& b, Machine m) { Put32(b, SectionTable(m) + 56, 0x401); }},
    {{"SectionDataOffsetWraps"}, Stage::kLayout, [](Bytes& b, Machine m) { Put32(b, SectionTable(m) + 60, 0xFFFFFF00u); }},
    {{"SectionEndPastFourGigabytes"}, Stage::kLayout, [](Bytes& b, Machine m) {
       // 0xFFFFF000 + 0x2000 is 0x1000 in 32 bits, so a sum not widened first would make the
       // section end look small.
       Put32(b, SectionTable(m) + 52, 0xFFFFF000u);
       Put32(b, SectionTable(m) + 48, 0x2000);
     }},
    {{"EntryPointPastMapping"}, Stage::kLayout, [](Bytes& b, Machine) { Put32(b, kOptional + 16, 0x3000); }},
    {{"RelocationDirectoryPastMapping"}, Stage::kRelocations, [](Bytes& b, Machine m) {
       Put32(b, Directory(m, 5), 0x2FFC);
     }},
    {{"RelocationBlockShorterThanHead"}, Stage::kRelocations, [](Bytes& b, Machine) {
       // One byte less than the 8-byte head of a block.
       Put32(b, DataAt(kRelocations) + 4, 7);
     }},
    {{"RelocationBlockPastDirectory"}, Stage::kRelocations, [](Bytes& b, Machine) {
       // The directory is 12 bytes, so this block claims one entry more than the directory holds.
       Put32(b, DataAt(kRelocations) + 4, 14);
     }},
    {{"RelocationHeadCutByDirectory"}, Stage::kRelocations, [](Bytes& b, Machine m) {
       Put32(b, Directory(m, 5) + 4, 16);  // a second head of only 4 bytes
       // Gives the cut-off second head a page address, so its 4 bytes are not mere zero filling.
       Put32(b, DataAt(kRelocations) + 12, 0x1000);
     }},
    {{"RelocationTargetPastMapping"}, Stage::kRelocations, [](Bytes& b, Machine) {
       // The page 0x2FFF plus the offset 0xFFE is 0x3FFD, while the mapping in this test ends at
       // 0x2400.
       Put32(b, DataAt(kRelocations), 0x2FFF);
       Put16(b, DataAt(kRelocations) + 8, (pe::kRelocHighLow << 12) | 0xFFE);
     }},
    {{"ImportDescriptorPastMapping"}, Stage::kImports, [](Bytes& b, Machine m) { Put32(b, Directory(m, 1), 0x2FF0); }},
    {{"ImportLibraryNameUnterminated"}, Stage::kImports, [](Bytes& b, Machine) {
       Put32(b, DataAt(0x2080) + 12, 0x23FC);
       // Fills the last 4 bytes of the mapping, so a search for the terminating zero meets the end
       // first.
       std::memset(&b[DataAt(0x23FC)], 'x', 4);
     }},
    {{"ImportThunksPastMapping"}, Stage::kImports, [](Bytes& b, Machine) { Put32(b, DataAt(0x2080) + 16, 0x2FFE); }},
    {{"ImportedNamePastMapping"}, Stage::kImports, [](Bytes& b, Machine) { Put32(b, DataAt(kThunks), 0x2FFF); }},
    {{"ExportDirectoryPastMapping"}, Stage::kExports, [](Bytes& b, Machine m) { Put32(b, Directory(m, 0), 0x2FF0); }},
    {{"ExportNameTablePastMapping"}, Stage::kExports, [](Bytes& b, Machine) {
       Put32(b, DataAt(0x2000) + 32, 0xFFFFFFF0u);
     }},
    {{"ExportFunctionTablePastMapping"}, Stage::kExports, [](Bytes& b, Machine) {
       Put32(b, DataAt(0x2000) + 28, 0x2FFE);
     }},
    {{"ExportNameUnterminated"}, Stage::kExports, [](Bytes& b, Machine) {
       // Redirects the first entry of the name table to those last 4 bytes.
       Put32(b, DataAt(0x2050), 0x23FC);
       std::memset(&b[DataAt(0x23FC)], 'x', 4);
     }},
};

// Pairs each row with both formats; the damage functions take the format because the directories
// and the section table lie at different offsets.
class DamagedImageTest : public testing::TestWithParam<std::tuple<DamageCase, Machine>> {};

// Each damaged image passes every stage before the damaged one and fails there.
TEST_P(DamagedImageTest, FailsAtTheDamagedStage) {
  const auto& [row, m] = GetParam();
  Bytes image = BuildImage(m);
  // A mapping that ends with .data's file data (0x2400), so that a text
  // there can run into the end of the mapping.
  Put32(image, kOptional + 32, 0x200);
  Put32(image, kOptional + 56, 0x2400);
  // Comes after the two fields above are set, since a row such as ZeroSectionAlignment writes the
  // same field and must have the last word.
  row.damage(image, m);
  Mapped mapped;
  bool laidOut = Map(image, m, mapped);
  // Compared with the expected stage instead of just required to be false, so a row that fails too
  // early is caught as well as one that fails too late.
  ASSERT_EQ(laidOut, row.failsAt != Stage::kLayout);
  if (!laidOut) return;
  bool relocated = pe::ApplyRelocations(mapped.mapping.data(), mapped.layout, 0x1000);
  ASSERT_EQ(relocated, row.failsAt != Stage::kRelocations);
  if (!relocated) return;
  FakeResolver resolver;
  bool imported = pe::ResolveImports(mapped.mapping.data(), mapped.layout, resolver);
  ASSERT_EQ(imported, row.failsAt != Stage::kImports);
  if (!imported) return;
  // Reached by the rows marked kExports alone. FindExport has no separate error, so 0 is how
  // damage shows.
  EXPECT_EQ(pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "Attach"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, DamagedImageTest,
                         testing::Combine(testing::ValuesIn(kDamage),
                                          testing::Values(Machine::kPe32, Machine::kPe32Plus)),
                         [](const testing::TestParamInfo<std::tuple<DamageCase, Machine>>& info) {
                           // The format is added to the row's name because each row runs twice and
                           // test names must differ, as in NoMz_Pe32 and NoMz_Pe32Plus.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Machine::kPe32 ? "_Pe32" : "_Pe32Plus");
                         });

// 10,000 mutated copies of the images through every stage: under the
// sanitizers any read or write outside the image or mapping stops the run.
TEST(PeImageMutationTest, MutatedImagesAreRefusedOrHandledInBounds) {
  // The fixed seed repeats the same 10,000 images on each run.
  std::mt19937 random(7);
  int laidOut = 0, refused = 0;
  const Bytes seeds[] = {BuildImage(Machine::kPe32), BuildImage(Machine::kPe32Plus)};
  for (int round = 0; round < 10000; ++round) {
    // Odd rounds are PE32+ and even ones PE32, matching the order of seeds, so the reader is given
    // the format the image was built for.
    Machine m = (round % 2) ? Machine::kPe32Plus : Machine::kPe32;
    Bytes image = seeds[round % 2];
    int flips = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < flips; ++i) {
      size_t at = random() % image.size();
      switch (random() % 3) {
        case 0:
          image[at] = static_cast<uint8_t>(random());
          break;
        case 1:
          image[at] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        default:
          // Writes a whole field: either the largest value, to provoke overflow, or one below
          // 0x4000, close enough to the 0x3000 mapping to fall just inside or outside it. Skipped
          // where 4 bytes do not fit.
          if (at + 4 <= image.size()) Put32(image, at, random() % 2 ? 0xFFFFFFFFu : static_cast<uint32_t>(random() % 0x4000));
          break;
      }
    }
    if (random() % 10 == 0) image.resize(random() % image.size());
    Mapped mapped;
    // Images above 16 MiB are counted as refused even when ReadLayout accepts them, which bounds
    // the memory a round can use.
    if (!pe::ReadLayout(image.data(), image.size(), m, mapped.layout) || mapped.layout.imageSize > (16u << 20)) {
      ++refused;
      continue;
    }
    ++laidOut;
    mapped.mapping.assign(mapped.layout.imageSize, 0);
    pe::CopySections(image.data(), mapped.layout, mapped.mapping.data());
    FakeResolver resolver;
    // The stages run in loading order and stop at the first failure, so exports are looked up only
    // in an image whose relocations and imports went through.
    if (pe::ApplyRelocations(mapped.mapping.data(), mapped.layout, 0x12340000) &&
        pe::ResolveImports(mapped.mapping.data(), mapped.layout, resolver)) {
      // The result is not checked, as a mutated image may give any answer; the lookup matters for
      // the memory it touches.
      pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "Attach");
      pe::FindExport(mapped.mapping.data(), mapped.mapping.size(), m, "2");
    }
    // At most 256 pages of 4 KiB, which keeps the work per round small.
    if (mapped.layout.imageSize <= (1u << 20)) {
      std::vector<pe::PageRange> ranges;
      pe::PageAccess(mapped.mapping.data(), mapped.layout, 0x1000, ranges);
    }
  }
  EXPECT_EQ(laidOut + refused, 10000);
  // Both outcomes have to occur often enough. Mutations too harsh would leave the later stages
  // untried, and ones too mild would leave the refusals untried.
  EXPECT_GT(laidOut, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
