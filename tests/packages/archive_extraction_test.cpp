// Unpacking archives: stored and deflated entries, names, replacing files,
// and archives that are hostile or damaged.
#include "packages/archive_extraction.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using archive_extraction::Extract;
using archive_extraction::Outcome;
using archive_extraction::Writing;
using test_packages::MakeZip;
using test_packages::ZipEntry;
using test_support::FileExists;
using test_support::FolderExists;
using test_support::ReadBytes;

// Packs small archives, unpacks them with archive_extraction::Extract and compares the outcome
// with what is on disk afterwards. Good archives must arrive byte for byte; bad ones must give the
// right outcome and leave nothing outside the destination. Damage is made by building a valid
// archive, changing bytes of the file and writing it back, so the rest of its structure stays
// readable. Later tests also check the Failure record, the progress reports and Verify, which
// reads an archive's data without a destination.
class ExtractionTest : public test_packages::PackageTest {
 protected:
  std::string Archive(const std::vector<ZipEntry>& entries) {
    // The name is fixed, so a second call within a test uses the same file again. The check below
    // is an EXPECT because gtest's ASSERT macros need a function that returns void.
    std::string path = Outside("archive.zip");
    EXPECT_TRUE(MakeZip(path, entries));
    return path;
  }
  // Only names the folder. Some tests leave it to Extract to create, others make it first to put
  // an old file there.
  std::string Destination() const { return Scratch() + "\\out"; }
};

TEST_F(ExtractionTest, WritesStoredAndDeflatedEntriesAndFolders) {
  std::string big(300000, '\0');
  // 7919 and 251 share no factor, so the bytes run through all values 0 to 250 before repeating. A
  // block of, say, 4096 bytes that is lost or written twice shifts this pattern and shows in the
  // comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
  std::string path = Archive({{"DATA/", ""},
                              {"DATA/Characters/Ahri/", ""},
                              {"DATA/Characters/Ahri/stored.txt", "stored bytes", false},
                              {"DATA/Characters/Ahri/big.bin", big, true},
                              {"DATA/empty.txt", "", true},
                              {"Game\\DATA\\back.txt", "backslash name", true}});
  ASSERT_EQ(Extract(path, Destination()), Outcome::kOk);
  EXPECT_EQ(ReadBytes(Destination() + "\\DATA\\Characters\\Ahri\\stored.txt"), "stored bytes");
  EXPECT_EQ(ReadBytes(Destination() + "\\DATA\\Characters\\Ahri\\big.bin"), big);
  EXPECT_TRUE(FileExists(Destination() + "\\DATA\\empty.txt"));
  EXPECT_EQ(ReadBytes(Destination() + "\\Game\\DATA\\back.txt"), "backslash name");
}

TEST_F(ExtractionTest, CreatesDestinationWithParentsAndMissingParentsOfFiles) {
  std::string path = Archive({{"a/b/c/file.txt", "deep"}});
  std::string destination = Scratch() + "\\x\\y";
  // Neither x nor y is made by the test, and the destination ends in a backslash here, unlike in
  // the other tests; both must lead to the same paths.
  ASSERT_EQ(Extract(path, destination + "\\"), Outcome::kOk);
  EXPECT_EQ(ReadBytes(destination + "\\a\\b\\c\\file.txt"), "deep");
}

TEST_F(ExtractionTest, ConvertsUtf8NamesAndTakesOthersAsGbk) {
  // "阿狸" in UTF-8 with bit 11, and as GBK bytes without it.
  std::string path = Archive({{"\xE9\x98\xBF\xE7\x8B\xB8/utf8.txt", "u", true, true}, {"皮肤/gbk.txt", "g"}});
  ASSERT_EQ(Extract(path, Destination()), Outcome::kOk);
  // The path here is in GBK, so the file is found only if the UTF-8 name was converted before the
  // path was built.
  EXPECT_EQ(ReadBytes(Destination() + "\\阿狸\\utf8.txt"), "u");
  EXPECT_EQ(ReadBytes(Destination() + "\\皮肤\\gbk.txt"), "g");
}

TEST_F(ExtractionTest, ReplacesExistingAndReadOnlyFiles) {
  // The second round replaces the file the first one left, after it is filled and locked again.
  for (Writing writing : {Writing::Direct, Writing::WholeFiles}) {
    std::string target = Destination() + "\\a.txt";
    ASSERT_TRUE(test_support::MakeFolders(Destination()));
    // The old file is longer than the new one: writing "new" over it without truncating would
    // leave 4997 old bytes behind.
    ASSERT_TRUE(test_support::WriteBytes(target, std::string(5000, 'o')));
    // Windows refuses to open a read-only file for writing, so extraction has to deal with the
    // attribute before it can replace the file.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(Extract(Archive({{"a.txt", "new"}}), Destination(), writing), Outcome::kOk);
    EXPECT_EQ(ReadBytes(target), "new");
    // For a missing file GetFileAttributesA returns a value with every bit set, so this check
    // fails then too.
    EXPECT_FALSE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(FileExists(target + ".extracting"));
  }
}

TEST_F(ExtractionTest, Utf8NameThatGbkCannotHoldFails) {
  // U+1F600 (an emoji) has no GBK form; it must not become a "?" name.
  std::string path = Archive({{"DATA/\xF0\x9F\x98\x80.dds", "x", true, true}});
  EXPECT_EQ(Extract(path, Destination()), Outcome::kNameNotGbk);
}

TEST_F(ExtractionTest, FailsForMissingAndNonZipFiles) {
  EXPECT_EQ(Extract(Outside("missing.zip"), Destination()), Outcome::kUnreadable);
  std::string notZip = Outside("not.zip");
  ASSERT_TRUE(test_support::WriteBytes(notZip, "this is a text file, not an archive"));
  EXPECT_EQ(Extract(notZip, Destination()), Outcome::kUnreadable);
  EXPECT_TRUE(ScratchEntries().size() <= 1);  // at most the empty destination
}

// --- hostile and damaged archives ---------------------------------------------

struct HostileCase : test_support::NamedCase {
  std::vector<ZipEntry> entries;
};

class HostileArchive : public test_packages::PackageTest, public testing::WithParamInterface<HostileCase> {
 protected:
  void TearDown() override {
    // These are the places that the absolute and drive-letter cases name. A file found here is
    // deleted after being reported, so one escape does not fail the cases that follow.
    for (const char* stray : {"C:\\mumian-escape.txt", "Z:\\mumian-escape.txt", "C:\\Windows\\mumian-escape.txt"}) {
      EXPECT_FALSE(FileExists(stray)) << stray;
      DeleteFileA(stray);
    }
  }
};

TEST_P(HostileArchive, IsRefusedAndWritesNothingOutsideTheDestination) {
  auto before = GameFiles();
  std::string path = Outside("hostile.zip");
  ASSERT_TRUE(MakeZip(path, GetParam().entries));
  // The destination is the scratch folder itself, so a single ".." already leads out of it.
  EXPECT_EQ(Extract(path, Scratch() + "\\"), Outcome::kUnsafeEntry);
  EXPECT_EQ(GameFiles(), before);
  // The archive lies in the watched folder too, so its own name is the one entry allowed there.
  EXPECT_EQ(StrayEntries(), std::vector<std::string>{"hostile.zip"});
  std::vector<std::string> inProgram;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((program() + "\\*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // FindFirstFileA has already filled in the first entry, so it is stored before the next is asked
  // for. The listing includes "." and "..", and its order depends on the file system, hence the
  // sort before comparing.
  do {
    inProgram.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(inProgram.begin(), inProgram.end());
  EXPECT_EQ(inProgram, (std::vector<std::string>{".", "..", "Config", "zip"}));
}

// Comes first in each case, so the refusal has to come from a later entry, after a good one has
// been met.
const ZipEntry kHarmless = {"DATA/Characters/Ahri/ok.txt", "ok"};

// The cases cover both separators, since a check for "../" alone would miss "..\".
// "DATA/../../escape.txt" goes down one level and up two, ending one above the destination, and
// "DATA\..\..\x\" would create a folder there instead of a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchive,
    testing::Values(
        HostileCase{{"dotdot_slash"}, {kHarmless, {"../escape.txt", "x"}, {"../../escape.txt", "x"}}},
        HostileCase{{"dotdot_backslash"}, {kHarmless, {"..\\escape.txt", "x"}, {"..\\..\\escape.txt", "x"}}},
        HostileCase{{"dotdot_into_game"},
                    {kHarmless, {"../../英雄联盟/Game/ClientZips.txt", "x"}, {"..\\..\\英雄联盟\\lol.launcher_tencent.exe", "x"}}},
        HostileCase{{"dotdot_in_the_middle"}, {kHarmless, {"DATA/../../escape.txt", "x"}, {"DATA\\..\\..\\x\\", ""}}},
        HostileCase{{"dotdot_stored"}, {kHarmless, {"../escape.txt", "stored", false}}},
        HostileCase{{"dotdot_utf8"}, {kHarmless, {"../\xE9\x98\xBF.txt", "x", true, true}}},
        HostileCase{{"absolute"}, {kHarmless, {"/mumian-escape.txt", "x"}, {"\\mumian-escape.txt", "x"}}},
        HostileCase{{"drive_letter"},
                    {kHarmless, {"C:/mumian-escape.txt", "x"}, {"C:\\Windows\\mumian-escape.txt", "x"},
                     {"Z:mumian-escape.txt", "x"}}}),
    test_support::CaseName());

// A NUL ends a name for every file call: "..\0/escape.txt" would write to
// "..". minizip's writer cannot store one, so the archive is patched.
TEST_F(ExtractionTest, NameWithANulIsRefused) {
  std::string path = Archive({{"ok.txt", "ok"}, {"..#/escape.txt", "x"}});
  std::string bytes = ReadBytes(path);
  // The name is stored twice, in the entry's local header and in the central directory, and both
  // copies are patched. Swapping "#" for a NUL keeps the length, so the name lengths and offsets
  // still hold, and the checksum covers the data, not the name. A patched spot no longer matches,
  // so the search moves on.
  for (size_t at = bytes.find("..#/"); at != std::string::npos; at = bytes.find("..#/", at)) bytes[at + 2] = '\0';
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  EXPECT_EQ(Extract(path, Destination()), Outcome::kUnsafeEntry);
  // The destination is the "out" folder in scratch, so its ".." is the scratch folder.
  EXPECT_FALSE(FileExists(Scratch() + "\\escape.txt"));
}

TEST_F(ExtractionTest, TruncatedArchiveWritesNothing) {
  std::string path = Archive(test_packages::PackageEntries("DATA", "Ahri"));
  std::string bytes = ReadBytes(path);
  // Each cut damages the end record by which a zip's directory is found. That record is at least
  // 22 bytes long, so losing 10 leaves it incomplete; 30 bytes is just the fixed part of one local
  // header.
  for (size_t keep : {bytes.size() / 2, bytes.size() - 10, size_t{30}}) {
    std::string cut = Outside("cut.zip");
    ASSERT_TRUE(test_support::WriteBytes(cut, bytes.substr(0, keep)));
    auto before = GameFiles();
    EXPECT_NE(Extract(cut, Destination()), Outcome::kOk);
    EXPECT_FALSE(FolderExists(Destination() + "\\DATA")) << keep;
    EXPECT_EQ(GameFiles(), before);
  }
}

TEST_F(ExtractionTest, DamagedEntryFailsAndLeavesNoDamagedFile) {
  const std::string data = "these stored bytes will be damaged in the archive";
  std::string path = Archive({{"first.txt", "fine"}, {"damaged.txt", data, false}, {"after.txt", "never"}});
  std::string bytes = ReadBytes(path);
  // The entry is stored, not deflated, so its text stands in the archive as it is and can be
  // searched for.
  size_t at = bytes.find(data);
  ASSERT_NE(at, std::string::npos);
  // Turns the space after "these" (0x20) into 0. The size stays the same, so only the checksum
  // gives the change away.
  bytes[at + 5] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  EXPECT_EQ(Extract(path, Destination()), Outcome::kDamaged);
  // Extraction stops at the fault: the entry before it stays, the damaged one is gone and the one
  // after it is not written.
  EXPECT_EQ(ReadBytes(Destination() + "\\first.txt"), "fine");
  EXPECT_FALSE(FileExists(Destination() + "\\damaged.txt"));
  EXPECT_FALSE(FileExists(Destination() + "\\after.txt"));
}

TEST_F(ExtractionTest, DamagedDeflatedEntryFails) {
  std::string data;
  // The numbers all differ, so the text does not shrink to a few bytes and leaves a long
  // compressed stream to damage.
  for (int i = 0; i < 5000; ++i) data += std::to_string(i * 31) + ",";
  std::string path = Archive({{"damaged.txt", data, true}});
  std::string bytes = ReadBytes(path);
  // 30 is the fixed part of the local header and 11 the length of "damaged.txt"; a quarter of the
  // archive further on is well inside the stream.
  bytes[30 + 11 + bytes.size() / 4] ^= 0x55;  // inside the compressed data
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  EXPECT_EQ(Extract(path, Destination()), Outcome::kDamaged);
  EXPECT_FALSE(FileExists(Destination() + "\\damaged.txt"));
  // Looking at a package's layout checks the same data.
  EXPECT_EQ(Extract(path, Destination(), Writing::FoldersOnly), Outcome::kDamaged);
}

TEST_F(ExtractionTest, WholeFilesKeepTheOldFileWhenTheNewOneIsDamaged) {
  const std::string data = "new table bytes that will not survive the damage";
  std::string path = Archive({{"table.csv", data, false}});
  std::string bytes = ReadBytes(path);
  // Changes the space after "new" to "!", which the checksum alone can reveal.
  bytes[bytes.find(data) + 3] ^= 0x01;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  ASSERT_TRUE(test_support::MakeFolders(Destination()));
  ASSERT_TRUE(test_support::WriteBytes(Destination() + "\\table.csv", "old table"));
  // With WholeFiles the old table may be replaced only once the new data has proved whole, so a
  // failure must leave the old bytes and no partial file beside them.
  EXPECT_EQ(Extract(path, Destination(), Writing::WholeFiles), Outcome::kDamaged);
  EXPECT_EQ(ReadBytes(Destination() + "\\table.csv"), "old table");
  EXPECT_FALSE(FileExists(Destination() + "\\table.csv.extracting"));
}

// Damage that the data shows, told apart for the refusal box: which entry,
// and whether the only fault is a wrong checksum (the data inflates whole
// to its stated size). Looking at a layout goes on past such entries, so a
// later fault of another kind is still found.
class ExtractionFailureTest : public ExtractionTest {
 protected:
  // An archive of `entries` with the bytes of `flip` changed in the file.
  std::string Flipped(const std::vector<ZipEntry>& entries, const std::vector<std::string>& flip) {
    std::string path = Archive(entries);
    std::string bytes = ReadBytes(path);
    for (const std::string& data : flip) {
      size_t at = bytes.find(data);
      EXPECT_NE(at, std::string::npos);
      // Changes the case of the third letter, as in "first" to "fiRst". The text must belong to a
      // stored entry, or the search above would not find it.
      bytes[at + 2] ^= 0x20;
    }
    EXPECT_TRUE(test_support::WriteBytes(path, bytes));
    return path;
  }
};

TEST_F(ExtractionFailureTest, ChecksumOnlyNamesTheFirstAndLooksAtTheRest) {
  const std::string one = "first stored entry to be flipped";
  const std::string two = "second stored entry to be flipped";
  std::string path = Flipped({{"DATA/ok.txt", "fine"}, {"DATA/one.txt", one, false}, {"DATA/two.txt", two, false},
                              {"DATA/Later/last.txt", "fine"}},
                             {one, two});
  archive_extraction::Failure failure;
  // FoldersOnly writes no files but still reads the data. It goes on past both flipped entries,
  // and the record keeps the first of them.
  EXPECT_EQ(Extract(path, Destination(), Writing::FoldersOnly, {}, &failure), Outcome::kDamaged);
  EXPECT_EQ(failure.outcome, Outcome::kDamaged);
  EXPECT_EQ(failure.entry, "DATA/one.txt");
  EXPECT_TRUE(failure.checksumOnly);
  // Every folder was made, as for a whole package.
  EXPECT_TRUE(FolderExists(Destination() + "\\DATA\\Later"));

  // Writing files stops at the first: nothing damaged is ever written.
  EXPECT_EQ(Extract(path, Scratch() + "\\written", Writing::Direct, {}, &failure), Outcome::kDamaged);
  EXPECT_EQ(failure.entry, "DATA/one.txt");
  EXPECT_FALSE(FileExists(Scratch() + "\\written\\DATA\\one.txt"));
}

TEST_F(ExtractionFailureTest, AnotherFaultAfterAChecksumIsNotChecksumOnly) {
  const std::string one = "stored entry to be flipped";
  std::string path = Flipped({{"DATA/one.txt", one, false}, {"../escape.txt", "x"}}, {one});
  archive_extraction::Failure failure;
  // The checksum fault comes first, yet the later unsafe name decides the outcome, the entry and
  // the flag. A caller that offers to go on when checksumOnly is set would otherwise offer it for
  // this archive.
  EXPECT_EQ(Extract(path, Destination(), Writing::FoldersOnly, {}, &failure), Outcome::kUnsafeEntry);
  EXPECT_EQ(failure.entry, "../escape.txt");
  EXPECT_FALSE(failure.checksumOnly);
}

TEST_F(ExtractionFailureTest, DataThatCannotBeInflatedIsNotChecksumOnly) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += std::to_string(i * 31) + ",";
  std::string path = Archive({{"DATA/damaged.txt", data, true}});
  std::string bytes = ReadBytes(path);
  // 30 bytes of header and 16 of name come before the data, so this overwrites 16 bytes starting 8
  // bytes into the compressed stream. That breaks the stream itself, not just the checksum of what
  // it yields.
  for (size_t i = 0; i < 16; ++i) bytes[30 + 16 + 8 + i] = static_cast<char>(0xFF);
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  archive_extraction::Failure failure;
  EXPECT_EQ(Extract(path, Destination(), Writing::FoldersOnly, {}, &failure), Outcome::kDamaged);
  EXPECT_EQ(failure.entry, "DATA/damaged.txt");
  EXPECT_FALSE(failure.checksumOnly);
}

TEST_F(ExtractionFailureTest, ArchiveThatCannotBeOpenedNamesNoEntry) {
  std::string notZip = Outside("not.zip");
  ASSERT_TRUE(test_support::WriteBytes(notZip, "Rar!"));
  // All three fields start with wrong values, so the checks below show that Extract resets the
  // record even when it reaches no entry.
  archive_extraction::Failure failure{Outcome::kDamaged, "stale", true};
  EXPECT_EQ(Extract(notZip, Destination(), Writing::FoldersOnly, {}, &failure), Outcome::kUnreadable);
  EXPECT_EQ(failure.outcome, Outcome::kUnreadable);
  EXPECT_EQ(failure.entry, "");
  EXPECT_FALSE(failure.checksumOnly);
  EXPECT_EQ(Extract(Archive({{"a.txt", "a"}}), Destination(), Writing::FoldersOnly, {}, &failure), Outcome::kOk);
  EXPECT_EQ(failure.outcome, Outcome::kOk);
}

// The progress of a large entry moves with its data, from the place of its
// data in the file (not from the archive's directory at its end).
TEST_F(ExtractionTest, ProgressFollowsTheData) {
  // 4 MiB stored without compression, so positions in the archive follow positions in the data
  // almost one to one.
  std::string big(4u << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
  std::string path = Archive({{"DATA/big.bin", big, false}});
  std::vector<uint64_t> seen;
  ASSERT_EQ(Extract(path, Destination(), Writing::FoldersOnly, [&](uint64_t done, uint64_t) { seen.push_back(done); }),
            Outcome::kOk);
  ASSERT_GE(seen.size(), 4u);
  // Progress taken from the directory at the end of the file would start near 4 MiB; the first
  // report must be below 2 MiB.
  EXPECT_LT(seen.front(), big.size() / 2);
  // Equal neighbours count as sorted, so a repeated value is allowed but a step back is not.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// The check's pass over a mounted package's data: the first bad entry,
// or a stop when the caller says so.
TEST_F(ExtractionFailureTest, VerifyFindsDamageAndStopsWhenAsked) {
  const std::string one = "stored entry to be flipped";
  std::string path = Flipped({{"DATA/ok.txt", "fine"}, {"DATA/one.txt", one, false}}, {one});
  archive_extraction::Verification verified = archive_extraction::Verify(path);
  EXPECT_FALSE(verified.cancelled);
  EXPECT_EQ(verified.failure.outcome, Outcome::kDamaged);
  EXPECT_EQ(verified.failure.entry, "DATA/one.txt");
  EXPECT_TRUE(verified.failure.checksumOnly);

  std::string big(3u << 20, 'x');
  std::string good = Outside("good.zip");
  // One stored and one deflated entry of 3 MiB each. The run of "x" deflates to very little, so
  // the archive is slightly over 3 MiB while its contents are 6 MiB.
  ASSERT_TRUE(MakeZip(good, {{"DATA/a.bin", big, false}, {"DATA/b.bin", big, true}}));
  uint64_t last = 0;
  verified = archive_extraction::Verify(good, [&](uint64_t done, uint64_t total) {
    EXPECT_GE(done, last);
    EXPECT_LE(done, total);
    last = done;
    return true;
  });
  EXPECT_EQ(verified.failure.outcome, Outcome::kOk);
  // Progress counts bytes of the archive, not of the unpacked data, and has to end at exactly the
  // file's size.
  EXPECT_EQ(last, test_support::ReadBytes(good).size());

  int asked = 0;
  // The first call gives 1 < 2 and lets the pass go on; the second gives 2 < 2, which is false and
  // stops it. A count of 2 afterwards shows that the callback is not asked again once it has said
  // stop.
  verified = archive_extraction::Verify(good, [&](uint64_t, uint64_t) { return ++asked < 2; });
  EXPECT_TRUE(verified.cancelled);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(archive_extraction::Verify(Outside("missing.zip")).failure.outcome, Outcome::kUnreadable);
}

}  // namespace
