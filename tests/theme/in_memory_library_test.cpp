// The in-memory library with fixture images built by the project: a library
// with imports by name and ordinal, one with a missing import, a program
// image, and the skin engine itself.
#include "theme/in_memory_library.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/named_case.h"
#include "theme/call_restoring_stack.h"
#include "theme/pe_image.h"

namespace {

using theme::InMemoryLibrary;
using Bytes = std::vector<uint8_t>;

// The path of the running test program, cut at its last backslash, so fixtures are found beside it
// whatever the current directory is.
std::string TestFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of('\\'));
}

// A file that cannot be opened gives an empty vector, not an error. That is why callers assert a
// minimum size before they rely on the bytes.
Bytes ReadFixture(const char* name) {
  std::ifstream in(TestFolder() + "\\" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An unset variable, an empty one and one too long for the buffer all come back as "". On a short
// buffer GetEnvironmentVariableA returns the size it needs, which the comparison with sizeof value
// catches.
std::string Variable(const char* name) {
  char value[512] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return std::string(value, n < sizeof value ? n : 0);
}

// Uses EXPECT_TRUE because the ASSERT macros need a void function. On a refused image the test is
// marked failed but goes on with whatever the layout holds.
pe::Layout LayoutOf(const Bytes& image) {
  pe::Layout layout;
  EXPECT_TRUE(pe::ReadLayout(image.data(), image.size(), pe::kNativeMachine, layout));
  return layout;
}

// True when the page is neither reserved nor committed, so a mapping that was reserved and left
// behind counts as taken. An address that cannot be queried counts as not free.
bool IsFree(uint64_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  if (!VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info, sizeof info)) return false;
  return info.State == MEM_FREE;
}

// Turns an address from ExportAddress into a function or data pointer. The caller must name the
// exact signature, as nothing checks it.
template <class F>
F As(uintptr_t address) {
  return reinterpret_cast<F>(address);
}

// Loads loader_fixture.dll afresh for each test. The tests read what its entry point did from
// LOADER_FIXTURE_CALLS, as "reason:instance;" for each call in order.
class InMemoryLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so values left by an earlier test would be
    // appended to or misread here.
    SetEnvironmentVariableA("LOADER_FIXTURE_CALLS", nullptr);
    SetEnvironmentVariableA("LOADER_FIXTURE_REFUSE", nullptr);
    SetEnvironmentVariableA("LOADER_PROGRAM_RAN", nullptr);
    fixture_ = ReadFixture("loader_fixture.dll");
    ASSERT_GT(fixture_.size(), 1024u);
    layout_ = LayoutOf(fixture_);
    // Several tests expect the module exactly at this base, or expect the base to be free again
    // afterwards. Both mean nothing if something else already lies there.
    ASSERT_TRUE(IsFree(layout_.imageBase)) << "the fixture's preferred base is taken";
  }
  void TearDown() override {
    // Destroying the object does not unload the module, so without this call the image would stay
    // mapped and the next SetUp would find the base taken.
    library_.Unload();
    SetEnvironmentVariableA("LOADER_FIXTURE_REFUSE", nullptr);
  }

  Bytes fixture_;
  pe::Layout layout_;
  InMemoryLibrary library_;
};

TEST_F(InMemoryLibraryTest, MapsAtPreferredBaseResolvesImportsAndCallsEntryWithInstanceZero) {
  ASSERT_TRUE(library_.Load(fixture_.data(), fixture_.size()));
  EXPECT_EQ(library_.Handle(), layout_.imageBase);
  // One call, with reason 1 and instance 0. A second entry here would mean the entry point ran
  // more than once.
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "1:0;");
  // 20 twice through the import by name, plus 2 through the import by ordinal.
  uintptr_t answer = library_.ExportAddress("FixtureAnswer");
  ASSERT_NE(answer, 0u);
  EXPECT_EQ(As<int (*)()>(answer)(), 42);
  EXPECT_EQ(library_.EntryAddress(), library_.Handle() + layout_.entryPoint);
}

TEST_F(InMemoryLibraryTest, FindsExportsByExactNameAndByDecimalOrdinal) {
  ASSERT_TRUE(library_.Load(fixture_.data(), fixture_.size()));
  EXPECT_NE(library_.ExportAddress("FixtureAnswer"), 0u);
  EXPECT_EQ(library_.ExportAddress("fixtureanswer"), 0u);
  EXPECT_EQ(library_.ExportAddress("FixtureAnswe"), 0u);
  // A text of decimal digits is looked up as an ordinal: 1 is the ordinal under which
  // FixtureAnswer is exported.
  EXPECT_EQ(library_.ExportAddress("1"), library_.ExportAddress("FixtureAnswer"));
  uintptr_t seven = library_.ExportAddress("9");  // exported by ordinal only
  ASSERT_NE(seven, 0u);
  EXPECT_EQ(As<int (*)()>(seven)(), 7);
  EXPECT_EQ(library_.ExportAddress("09"), 0u);   // not the decimal text of 9: a name
  EXPECT_EQ(library_.ExportAddress("4"), 0u);    // a gap in the ordinals
  EXPECT_EQ(library_.ExportAddress("10"), 0u);   // past the last ordinal
  EXPECT_EQ(library_.ExportAddress("0"), 0u);    // below the ordinal base
  EXPECT_EQ(library_.ExportAddress("-1"), 0u);
}

TEST_F(InMemoryLibraryTest, RelocatesWhenPreferredBaseIsTaken) {
  // Reserving the whole image size at the preferred base, without committing it, forces the loader
  // to map elsewhere and apply the relocations.
  void* taken = VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(layout_.imageBase)), layout_.imageSize,
                             MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(taken, nullptr);
  bool loaded = library_.Load(fixture_.data(), fixture_.size());
  // Released before the result is asserted, so that a failed load does not leave the base taken
  // for the tests that follow.
  VirtualFree(taken, 0, MEM_RELEASE);
  ASSERT_TRUE(loaded);
  EXPECT_NE(library_.Handle(), layout_.imageBase);
  // FixturePointer is a variable holding the address of FixtureTarget. The file stores that
  // address for the preferred base, so the two agree here only if the loader added the distance to
  // the stored value.
  auto pointer = As<int**>(library_.ExportAddress("FixturePointer"));
  auto target = As<int*>(library_.ExportAddress("FixtureTarget"));
  ASSERT_TRUE(pointer && target);
  EXPECT_EQ(*pointer, target);
  EXPECT_EQ(**pointer, 1234);
  EXPECT_EQ(As<int (*)()>(library_.ExportAddress("FixtureAnswer"))(), 42);
}

TEST_F(InMemoryLibraryTest, RefusingEntryIsCalledAgainWithReasonZeroAndMappingReleased) {
  // Makes the fixture's entry point refuse. It must be set before Load, as the entry point runs
  // during that call.
  SetEnvironmentVariableA("LOADER_FIXTURE_REFUSE", "1");
  EXPECT_FALSE(library_.Load(fixture_.data(), fixture_.size()));
  EXPECT_EQ(library_.Handle(), 0u);
  // The call with reason 1 is refused, then a call with reason 0 follows before the mapping is
  // released.
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "1:0;0:0;");
  EXPECT_TRUE(IsFree(layout_.imageBase));
}

TEST_F(InMemoryLibraryTest, MissingImportedFunctionFailsAndReleasesMapping) {
  Bytes missing = ReadFixture("loader_missing.dll");
  pe::Layout layout = LayoutOf(missing);
  // This image has a preferred base of its own, which SetUp did not check.
  ASSERT_TRUE(IsFree(layout.imageBase));
  EXPECT_FALSE(library_.Load(missing.data(), missing.size()));
  EXPECT_EQ(library_.Handle(), 0u);
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "");  // never reached the entry point
  EXPECT_TRUE(IsFree(layout.imageBase));
}

TEST_F(InMemoryLibraryTest, ProgramImageIsMappedWithoutEntryCall) {
  Bytes program = ReadFixture("loader_program.exe");
  // Confirms that the fixture is not marked as a library, since that mark is what the missing
  // entry call depends on.
  ASSERT_FALSE(LayoutOf(program).IsDll());
  ASSERT_TRUE(library_.Load(program.data(), program.size()));
  EXPECT_EQ(Variable("LOADER_PROGRAM_RAN"), "");
  // The entry point did not run, yet the exports must be usable, so sections, imports and page
  // access are in place.
  uintptr_t value = library_.ExportAddress("ProgramValue");
  ASSERT_NE(value, 0u);
  EXPECT_EQ(As<int (*)()>(value)(), 77);
  EXPECT_TRUE(library_.Unload());
  // Unloading a program image must not call its entry point either, as it had no call on loading
  // to match.
  EXPECT_EQ(Variable("LOADER_PROGRAM_RAN"), "");
}

TEST_F(InMemoryLibraryTest, LoadingIntoAnObjectHoldingAModuleUnloadsItFirst) {
  ASSERT_TRUE(library_.Load(fixture_.data(), fixture_.size()));
  // Kept because Handle() gives the new module after the second load.
  uintptr_t first = library_.Handle();
  Bytes program = ReadFixture("loader_program.exe");
  ASSERT_TRUE(library_.Load(program.data(), program.size()));
  EXPECT_NE(library_.Handle(), first);
  // The second record, reason 0, comes from the fixture being unloaded inside the second Load. The
  // program image adds nothing.
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "1:0;0:0;");
  EXPECT_TRUE(IsFree(first));
}

TEST_F(InMemoryLibraryTest, UnloadCallsEntryWithReasonZeroAndReleases) {
  EXPECT_TRUE(library_.Unload());  // nothing loaded: already unloaded
  ASSERT_TRUE(library_.Load(fixture_.data(), fixture_.size()));
  // Kept for the last check, since Handle() is 0 once the module is unloaded.
  uintptr_t base = library_.Handle();
  EXPECT_TRUE(library_.Unload());
  EXPECT_EQ(library_.Handle(), 0u);
  EXPECT_EQ(library_.EntryAddress(), 0u);
  EXPECT_EQ(library_.ExportAddress("FixtureAnswer"), 0u);
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "1:0;0:0;");
  EXPECT_TRUE(IsFree(base));
}

TEST_F(InMemoryLibraryTest, CopiesShareTheModuleAndDestructionLeavesItLoaded) {
  ASSERT_TRUE(library_.Load(fixture_.data(), fixture_.size()));
  {
    // The copy refers to the same mapping and does not load the image again. Its destructor runs
    // at the end of this block and must leave the module usable through library_.
    InMemoryLibrary copy = library_;
    EXPECT_EQ(copy.Handle(), library_.Handle());
    EXPECT_EQ(copy.ExportAddress("FixtureAnswer"), library_.ExportAddress("FixtureAnswer"));
  }
  EXPECT_FALSE(IsFree(library_.Handle()));
  // No "0:0;" record: the entry point was not told of an unload when the copy went away.
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "1:0;");
}

// --- page access of loaded images ----------------------------------------------

uint32_t Read32(const Bytes& b, size_t at) {
  // Copied with memcpy because a field in the file may lie at an address not aligned for uint32_t.
  // The caller keeps at + 4 within the buffer.
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Write32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Write16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

DWORD ProtectionAt(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  // Zero is no PAGE_ constant, and ExpectedProtection gives at least PAGE_NOACCESS, so a failed
  // query cannot pass for a match.
  if (!VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info)) return 0;
  return info.Protect;
}

// What a section's characteristics ask for, as Windows maps an image.
DWORD ExpectedProtection(uint32_t characteristics) {
  bool read = characteristics & pe::kSectionRead, write = characteristics & pe::kSectionWrite;
  bool execute = characteristics & pe::kSectionExecute;
  // The write bit is not looked at for code, because an image with a section both writable and
  // executable is refused on loading.
  if (execute) return read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  // Windows has no protection for writing alone, so a section that asks for write without read
  // still gets both.
  if (write) return PAGE_READWRITE;
  return read ? PAGE_READONLY : PAGE_NOACCESS;
}

// The parameter is the fixture's file name. The instantiated tests run under
// Images/LoadedImageAccessTest, apart from the plain test of the same suite name below.
class LoadedImageAccessTest : public testing::TestWithParam<const char*> {};

// Headers read only; each page of each section what the section asks for;
// no page of the mapping writable and executable at once.
TEST_P(LoadedImageAccessTest, EverySectionHasTheAccessItsCharacteristicsAskFor) {
  Bytes image = ReadFixture(GetParam());
  ASSERT_GT(image.size(), 1024u);
  pe::Layout layout = LayoutOf(image);
  InMemoryLibrary library;
  ASSERT_TRUE(library.Load(image.data(), image.size()));
  uintptr_t base = library.Handle();
  EXPECT_EQ(ProtectionAt(base), static_cast<DWORD>(PAGE_READONLY));
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  int sections = 0;
  for (size_t i = 0; i < layout.sectionCount; ++i) {
    // A section header is 40 bytes: the name in the first 8, then VirtualSize at 8, VirtualAddress
    // at 12, SizeOfRawData at 16 and Characteristics at 36.
    size_t s = layout.sectionTable + 40 * i;
    uint32_t virtualSize = Read32(image, s + 8), virtualAddress = Read32(image, s + 12);
    uint32_t rawSize = Read32(image, s + 16), characteristics = Read32(image, s + 36);
    // A name of full length has no terminating zero, so the search for one stops after 8 bytes.
    std::string name(reinterpret_cast<const char*>(image.data() + s), strnlen(reinterpret_cast<const char*>(image.data() + s), 8));
    // Either size can be the larger: zero-filled data makes the virtual size exceed the file's,
    // and file alignment does the reverse. With address 0x1000, virtual size 0x234 and raw size
    // 0x400 the end is 0x1400, so one 4 KiB page is checked.
    uint32_t end = virtualAddress + std::max(virtualSize, rawSize);
    for (uint32_t page = virtualAddress; page < end; page += system.dwPageSize) {
      ASSERT_EQ(ProtectionAt(base + page), ExpectedProtection(characteristics))
          << GetParam() << " " << name << " at +" << std::hex << page;
    }
    ++sections;
  }
  // Guards against passing with nothing checked, as a layout with no sections would skip the loop
  // above.
  EXPECT_GE(sections, 3);
  // Walks the mapping by regions of equal access instead of by sections, so the gaps between
  // sections are covered as well.
  for (uintptr_t at = base; at < base + layout.imageSize;) {
    MEMORY_BASIC_INFORMATION info = {};
    ASSERT_TRUE(VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info));
    EXPECT_NE(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READWRITE)) << std::hex << at - base;
    EXPECT_NE(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_WRITECOPY)) << std::hex << at - base;
    // VirtualQuery describes a run of like pages; its end is where the next run begins.
    at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  EXPECT_TRUE(library.Unload());
}

INSTANTIATE_TEST_SUITE_P(Images, LoadedImageAccessTest,
                         testing::Values("loader_fixture.dll", "loader_program.exe", "theme_engine.dll"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may not hold a dot, so "loader_fixture.dll" becomes
                           // "loader_fixture".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(LoadedImageAccessTest, ImageWithAWritableCodeSectionIsRefused) {
  Bytes image = ReadFixture("loader_fixture.dll");
  pe::Layout layout = LayoutOf(image);
  size_t text = layout.sectionTable;  // the first section is .text
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(image.data() + text)), ".text");
  // Offset 36 holds the characteristics. Adding the write bit to a section that already asks for
  // execution makes the combination the loader must refuse.
  Write32(image, text + 36, Read32(image, text + 36) | pe::kSectionWrite);
  SetEnvironmentVariableA("LOADER_FIXTURE_CALLS", nullptr);
  InMemoryLibrary library;
  EXPECT_FALSE(library.Load(image.data(), image.size()));
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "");  // its code never ran
  EXPECT_TRUE(IsFree(layout.imageBase));
}

// --- exceptions through a 64-bit image ------------------------------------------
#if defined(_WIN64)

// The callbacks that UnwindCallThrough calls, in this program's own code.
int ThrowFromCallback(int value) { throw std::runtime_error("thrown at " + std::to_string(value)); }

// Filled by CaptureFrames and read by the test. It is global because the callback's signature,
// int(int), has no room for a context pointer.
std::vector<void*> g_frames;
int CaptureFrames(int value) {
  void* frames[64];
  // Skips no frames, so the list runs from CaptureFrames outwards to its callers, 64 at most.
  USHORT n = RtlCaptureStackBackTrace(0, 64, frames, nullptr);
  g_frames.assign(frames, frames + n);
  return value;
}

// Every page of a mapped image has the image's base as its AllocationBase, so this recognises an
// address anywhere in the test program.
bool InsideProgram(void* address) {
  MEMORY_BASIC_INFORMATION info = {};
  return VirtualQuery(address, &info, sizeof info) && info.AllocationBase == GetModuleHandleA(nullptr);
}

class UnwindTest : public testing::Test {
 protected:
  void SetUp() override {
    image_ = ReadFixture("loader_unwind.dll");
    // Without an exception directory there would be no function table to register, and these tests
    // would not exercise one.
    ASSERT_NE(LayoutOf(image_).exceptions.size, 0u);
    ASSERT_TRUE(library_.Load(image_.data(), image_.size()));
  }
  void TearDown() override { library_.Unload(); }

  bool InsideLibrary(void* address) const {
    auto a = reinterpret_cast<uintptr_t>(address);
    return a >= library_.Handle() && a < library_.Handle() + LayoutOf(image_).imageSize;
  }

  Bytes image_;
  InMemoryLibrary library_;
};

TEST_F(UnwindTest, ExceptionRaisedInsideTheLibraryIsCaughtThere) {
  auto caught = As<DWORD (*)(DWORD)>(library_.ExportAddress("UnwindCatch"));
  ASSERT_NE(caught, nullptr);
  // 64-bit Windows finds a handler through function tables. An image mapped by hand is not in the
  // system's module list, so its table has to be registered for this exception to be caught.
  EXPECT_EQ(caught(0xE0001234u), 0xE0001234u);
  EXPECT_EQ(caught(0xE0005678u), 0xE0005678u);  // and again: the library is left as it was
}

TEST_F(UnwindTest, CppExceptionOfTheCallerPassesThroughTheLibrary) {
  auto through = As<int (*)(int (*)(int), int)>(library_.ExportAddress("UnwindCallThrough"));
  ASSERT_NE(through, nullptr);
  std::string what;
  try {
    // The library's frame lies between the throw and the catch, so the unwinder needs its table to
    // get past it.
    through(ThrowFromCallback, 10);
  } catch (const std::runtime_error& e) {
    what = e.what();
  }
  // The library hands the callback 3 more than it was given: 10 becomes 13.
  EXPECT_EQ(what, "thrown at 13");
  // The callback doubles 13 to 26 and the library adds 15 to the result, giving 41.
  EXPECT_EQ(through([](int v) { return v * 2; }, 10), 26 + 15);
}

TEST_F(UnwindTest, StackWalkFromACallbackReachesTheCallerBeyondTheLibrary) {
  auto through = As<int (*)(int (*)(int), int)>(library_.ExportAddress("UnwindCallThrough"));
  ASSERT_NE(through, nullptr);
  g_frames.clear();
  through(CaptureFrames, 1);
  // The frame count stands for "not found", which the first assertion after the loop turns into a
  // failure.
  size_t inLibrary = g_frames.size();
  for (size_t i = 0; i < g_frames.size(); ++i) {
    if (InsideLibrary(g_frames[i])) {
      inLibrary = i;
      break;
    }
  }
  ASSERT_LT(inLibrary, g_frames.size()) << "no frame of the library in " << g_frames.size() << " frames";
  ASSERT_LT(inLibrary + 1, g_frames.size());
  // The test calls the library directly, so the frame just outside the library's must be the
  // test's own code.
  EXPECT_TRUE(InsideProgram(g_frames[inLibrary + 1])) << "the walk stopped or strayed after the library";
}

TEST_F(UnwindTest, UnloadRemovesTheFunctionTable) {
  DWORD64 base = 0;
  // Looked up while the module is loaded, since ExportAddress gives 0 after Unload. The number is
  // used afterwards as a lookup key and not called.
  auto code = static_cast<DWORD64>(library_.ExportAddress("UnwindCallThrough"));
  ASSERT_NE(RtlLookupFunctionEntry(code, &base, nullptr), nullptr);
  EXPECT_EQ(base, library_.Handle());
  ASSERT_TRUE(library_.Unload());
  // A table left registered would have the unwinder read memory that has been released.
  EXPECT_EQ(RtlLookupFunctionEntry(code, &base, nullptr), nullptr);
}

#endif

// --- malformed images: refused, and nothing stays reserved -------------------


// File offset of an address inside the image.
size_t FileOffset(const Bytes& b, const pe::Layout& l, uint32_t rva) {
  for (size_t i = 0; i < l.sectionCount; ++i) {
    size_t s = l.sectionTable + 40 * i;
    uint32_t va = Read32(b, s + 12), raw = Read32(b, s + 16), pointer = Read32(b, s + 20);
    // Bounded by the raw size, as the zero-filled tail of a section has no bytes in the file. With
    // va 0x3000 and pointer 0x1600, address 0x3010 gives 0x1610.
    if (rva >= va && rva < va + raw) return pointer + (rva - va);
  }
  ADD_FAILURE() << "address outside the file";
  return 0;
}

// One row: a name and a function that damages a good image. The layout passed in was read before
// the damage, so its offsets still hold.
struct MalformedCase : test_support::NamedCase {
  void (*damage)(Bytes& image, const pe::Layout& layout);
};

// The DOS header stores the offset of the NT headers at byte 60.
size_t Nt(const Bytes& b) { return Read32(b, 60); }

// Offsets from Nt(b): 4 is the machine, 6 the section count, 22 the file characteristics and 24
// the start of the optional header, in which 16 is the entry point and 32 the section alignment.
const MalformedCase kMalformed[] = {
    {{"ShorterThanDosHeader"}, [](Bytes& b, const pe::Layout&) { b.resize(63); }},
    {{"NoMz"}, [](Bytes& b, const pe::Layout&) { b[0] = 'X'; }},
    {{"NtHeadersBeyondEnd"}, [](Bytes& b, const pe::Layout&) { Write32(b, 60, static_cast<uint32_t>(b.size() - 100)); }},
    {{"HugeNtOffset"}, [](Bytes& b, const pe::Layout&) { Write32(b, 60, 0xFFFFFFF0u); }},
    {{"SectionTableBeyondEnd"}, [](Bytes& b, const pe::Layout&) { Write16(b, Nt(b) + 6, 0xFFFF); }},
    {{"NotPeSignature"}, [](Bytes& b, const pe::Layout&) { b[Nt(b) + 2] = 1; }},
    {{"NotExecutableImage"}, [](Bytes& b, const pe::Layout&) { b[Nt(b) + 22] &= ~0x02; }},
    {{"OtherMachine"}, [](Bytes& b, const pe::Layout&) {
       // Picks the machine that this build is not, so the row holds in both 32-bit and 64-bit
       // builds.
       Write16(b, Nt(b) + 4, sizeof(void*) == 8 ? pe::kMachineI386 : pe::kMachineAmd64);
     }},
    {{"ZeroSectionAlignment"}, [](Bytes& b, const pe::Layout&) { Write32(b, Nt(b) + 24 + 32, 0); }},
    {{"SectionDataBeyondImage"}, [](Bytes& b, const pe::Layout& l) { Write32(b, l.sectionTable + 20, 0x7FFFFF00u); }},
    {{"SectionDataWrapsAround"}, [](Bytes& b, const pe::Layout& l) {
       Write32(b, l.sectionTable + 16, 0x200);
       // 0xFFFFFF00 + 0x200 is 0x100 in 32 bits, which would look like an end inside the file.
       Write32(b, l.sectionTable + 20, 0xFFFFFF00u);
     }},
    {{"EntryPointOutsideImage"}, [](Bytes& b, const pe::Layout&) { Write32(b, Nt(b) + 24 + 16, 0x7FFFFFFF); }},
    {{"RelocationBlockShorterThanHead"}, [](Bytes& b, const pe::Layout& l) {
       // A block starts with an 8-byte head, and its second word is the block's size, head
       // included. A size of 4 cannot hold even the head.
       Write32(b, FileOffset(b, l, l.relocations.virtualAddress) + 4, 4);
     }},
    {{"RelocationBlockPastDirectory"}, [](Bytes& b, const pe::Layout& l) {
       Write32(b, FileOffset(b, l, l.relocations.virtualAddress) + 4, l.relocations.size + 8);
     }},
    {{"RelocationTargetOutsideMapping"}, [](Bytes& b, const pe::Layout& l) {
       // The base is free in this test, so a loader that skipped the relocation table at distance
       // zero would accept this row and fail it.
       Write32(b, FileOffset(b, l, l.relocations.virtualAddress), 0x7FFFF000u);
     }},
    {{"ImportLibraryNameOutsideMapping"}, [](Bytes& b, const pe::Layout& l) {
       Write32(b, FileOffset(b, l, l.imports.virtualAddress) + 12, 0x7FFFFFF0u);
     }},
    {{"ImportedNameOutsideMapping"}, [](Bytes& b, const pe::Layout& l) {
       // Offset 16 of the import descriptor is the address of its thunks; that address is turned
       // into a file offset in turn.
       size_t thunk = FileOffset(b, l, Read32(b, FileOffset(b, l, l.imports.virtualAddress) + 16));
       // Clearing 8 bytes covers a thunk of either width and drops the by-ordinal mark in its top
       // bit, so the value written next is taken as the address of a name.
       std::memset(b.data() + thunk, 0, 8);
       Write32(b, thunk, 0x7FFFFFF0u);
     }},
};

class MalformedImageTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedImageTest, IsRefusedAndLeavesNothingReserved) {
  Bytes image = ReadFixture("loader_fixture.dll");
  // Must come before the damage: LayoutOf expects a readable image, and the damage functions need
  // its offsets.
  pe::Layout layout = LayoutOf(image);
  ASSERT_TRUE(IsFree(layout.imageBase));
  ASSERT_NE(layout.relocations.size, 0u);
  GetParam().damage(image, layout);
  SetEnvironmentVariableA("LOADER_FIXTURE_CALLS", nullptr);
  InMemoryLibrary library;
  EXPECT_FALSE(library.Load(image.data(), image.size()));
  EXPECT_EQ(library.Handle(), 0u);
  EXPECT_TRUE(IsFree(layout.imageBase));
  EXPECT_EQ(Variable("LOADER_FIXTURE_CALLS"), "");
}

INSTANTIATE_TEST_SUITE_P(Images, MalformedImageTest, testing::ValuesIn(kMalformed), test_support::CaseName());

// --- the skin engine ------------------------------------------------------------

TEST(SkinEngineImageTest, LoadsFromMemoryAndExportsAttach) {
  Bytes engine = ReadFixture("theme_engine.dll");
  pe::Layout layout = LayoutOf(engine);
  EXPECT_TRUE(layout.IsDll());
  EXPECT_EQ(layout.machine, pe::kNativeMachine);
  InMemoryLibrary library;
  ASSERT_TRUE(library.Load(engine.data(), engine.size()));
  EXPECT_NE(library.ExportAddress("SkinH_AttachRes"), 0u);
  // Exported names are matched with their case.
  EXPECT_EQ(library.ExportAddress("skinh_attachres"), 0u);
  EXPECT_TRUE(library.Unload());
}

// The engine refuses data that is not a skin description, so the call
// returns without touching any window; the arguments arrive in order.
TEST(SkinEngineImageTest, AttachThroughStackRestoringCallRefusesForeignData) {
  Bytes engine = ReadFixture("theme_engine.dll");
  InMemoryLibrary library;
  ASSERT_TRUE(library.Load(engine.data(), engine.size()));
  static const char kNotASkin[] = "PK\x03\x04 not a skin";
  // The first two words are the data's address and its size, terminating zero included. The array
  // must hold as many words as the count passed with it, 10.
  const uintptr_t arguments[10] = {reinterpret_cast<uintptr_t>(kNotASkin), sizeof kNotASkin, 0, 360, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(theme::CallRestoringStack(library.ExportAddress("SkinH_AttachRes"), arguments, 10), 0u);
  EXPECT_TRUE(library.Unload());
}

// 10,000 mutated copies of the engine image through the header, section and
// relocation arithmetic on a scratch mapping (no code is run): each is either
// refused or mapped within its bounds.
TEST(SkinEngineImageTest, MutatedImagesAreRefusedOrMappedInBounds) {
  Bytes engine = ReadFixture("theme_engine.dll");
  ASSERT_GT(engine.size(), 4096u);
  // A fixed seed gives the same mutations on each run, so a failing round can be repeated.
  std::mt19937 random(20240601);
  int accepted = 0;
  for (int round = 0; round < 10000; ++round) {
    Bytes image = engine;
    int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) {
      // Mostly the headers and tables, where the arithmetic lives.
      size_t at = (random() % 4 != 0) ? random() % 1024 : random() % image.size();
      image[at] = static_cast<uint8_t>(random());
    }
    // About one copy in 16 is also cut short, possibly to nothing, to reach the checks against the
    // file's end.
    if (random() % 16 == 0) image.resize(random() % image.size());
    pe::Layout layout;
    if (!pe::ReadLayout(image.data(), image.size(), pe::kNativeMachine, layout)) continue;
    // A mutated header can ask for up to gigabytes; copies above 64 MiB are skipped to keep the
    // scratch buffer small.
    if (layout.imageSize > (64u << 20)) continue;
    Bytes mapping(layout.imageSize);
    pe::CopySections(image.data(), layout, mapping.data());
    // The distance is not zero, so accepted relocations really change the mapping.
    if (pe::ApplyRelocations(mapping.data(), layout, 0x10000)) ++accepted;
  }
  // Shows that some copies got through all three steps; otherwise the run would have tested
  // refusals alone.
  EXPECT_GT(accepted, 0);
}

}  // namespace
