// What a package holds, read from its central directory alone.
#include "packages/central_directory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/hero_names.h"
#include "packages/package_import.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

extern "C" {
#include "zlib.h"
}

namespace {

using test_packages::PackageEntries;
using test_packages::ZipEntry;
using test_support::ReadBytes;

// Packs small zip files with chosen layouts and compares what central_directory::Read reports with
// the data they were built from. The fixed tests cover a mixed package, whose listing has to come
// from the directory even when file data is damaged, and archives that cannot be read. The
// parameterized test sends one package down two paths, a real import and a directory read, and
// expects the same champion from both.
class CentralDirectoryTest : public test_packages::PackageTest {};

// The first crc32 call, with Z_NULL, yields zlib's starting value and the second runs over the
// bytes. Zip records the checksum of the uncompressed data, so this fits deflated entries too.
uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                     static_cast<uInt>(data.size())));
}

TEST_F(CentralDirectoryTest, ListsEveryFileWithSizeAndChecksumWithoutItsData) {
  const std::string stored = "stored texture bytes, damaged in the file";
  const std::string deflated(5000, 'd');
  std::string path = MakePackage("a.zip", {{"Game/", ""},
                                           {"Game/DATA/Characters/Ahri/", ""},
                                           {"Game/DATA/Characters/Ahri/Ahri.DDS", stored, false},
                                           {"DATA\\Characters\\Ahri\\big.bin", deflated, true},
                                           // "阿狸" in UTF-8, flagged as such
                                           {"DATA/Characters/Ahri/\xE9\x98\xBF\xE7\x8B\xB8.dds", "u", true, true},
                                           {"../evil.dll", "x"}});
  // The directory is all that is read: damaged data does not show here.
  std::string bytes = ReadBytes(path);
  // The entry is stored uncompressed, so its text can be found in the archive as it is. Flipping
  // one bit turns the "r" of "stored" into "R" and keeps the length, so the offsets in the
  // directory still hold.
  bytes[bytes.find(stored) + 3] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));

  package_contents::Contents contents = central_directory::Read(path);
  EXPECT_TRUE(contents.readable);
  // Six entries go in and three files come out: the two folder entries are not listed, and
  // "../evil.dll" is only counted as unsafe.
  ASSERT_EQ(contents.files.size(), 3u);
  // Keys drop the leading "Game/", use backslashes and are in lower case, so both layouts give the
  // same key for the same game file.
  EXPECT_EQ(contents.Key(contents.files[0]), "data\\characters\\ahri\\ahri.dds");
  EXPECT_EQ(contents.files[0].size, stored.size());
  EXPECT_EQ(contents.files[0].crc, Crc(stored));
  EXPECT_EQ(contents.Key(contents.files[1]), "data\\characters\\ahri\\big.bin");
  EXPECT_EQ(contents.files[1].size, deflated.size());
  EXPECT_EQ(contents.files[1].crc, Crc(deflated));
  EXPECT_EQ(contents.Key(contents.files[2]), "data\\characters\\ahri\\阿狸.dds");
  EXPECT_EQ(contents.heroFolder, "Ahri");
  EXPECT_EQ(contents.unsafeEntries, 1u);
  EXPECT_EQ(contents.firstUnsafeEntry, "../evil.dll");
}

TEST_F(CentralDirectoryTest, ArchivesItCannotReadWholeAreNotReadable) {
  std::string good = MakePackage("good.zip", PackageEntries("DATA", "Ahri"));
  std::string bytes = ReadBytes(good);
  std::string cut = Outside("cut.zip");
  // A zip's end record comes last and takes at least 22 bytes, so cutting 30 always damages it.
  ASSERT_TRUE(test_support::WriteBytes(cut, bytes.substr(0, bytes.size() - 30)));
  std::string notZip = Outside("not.zip");
  ASSERT_TRUE(test_support::WriteBytes(notZip, "Rar!\x1A\x07"));
  for (const std::string& path : {cut, notZip, Outside("missing.zip")}) {
    package_contents::Contents contents = central_directory::Read(path);
    EXPECT_FALSE(contents.readable) << path;
    EXPECT_TRUE(contents.files.empty()) << path;
    EXPECT_EQ(contents.heroFolder, "") << path;
  }
}

// In the cases below the inner braces fill the NamedCase base, and the entries follow.
struct LayoutCase : test_support::NamedCase {
  std::vector<ZipEntry> entries;
};

class HeroAgreement : public test_packages::PackageTest, public testing::WithParamInterface<LayoutCase> {};

// For an ordinary package the champion read from the directory is the one
// a single import records from the unpacked folders.
TEST_P(HeroAgreement, WithTheImport) {
  std::string path = MakePackage("p.zip", GetParam().entries);
  package_import::HandleDrop(ui_, path);
  // Without an installed package the comparison below would say nothing about the import.
  ASSERT_TRUE(test_support::FileExists(Skin("p.zip")));
  EXPECT_EQ(HeroOf("p.zip"), hero_names::DisplayName(central_directory::Read(path).heroFolder));
}

// Two champions in one package, one per layout. The test does not fix which one wins, only that
// both readers choose the same.
std::vector<ZipEntry> Both() {
  auto entries = PackageEntries("DATA", "Aatrox");
  for (auto& e : PackageEntries("Game/DATA", "Ahri")) entries.push_back(e);
  return entries;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeroAgreement,
    testing::Values(LayoutCase{{"data"}, PackageEntries("DATA", "Ahri")},
                    LayoutCase{{"game_data"}, PackageEntries("Game/DATA", "Annie")},
                    LayoutCase{{"both_layouts"}, Both()},
                    LayoutCase{{"files_without_folder_entries"}, {{"DATA/Characters/Zed/Skins/zed.dds", "z"}}},
                    LayoutCase{{"letter_case"}, {{"data/characters/AHRI/ahri.dds", "a"}}},
                    LayoutCase{{"unknown_champion"}, PackageEntries("DATA", "Kindred")},
                    LayoutCase{{"backslashes"}, {{"Game\\DATA\\Characters\\Zed\\zed.dds", "z"}}}),
    test_support::CaseName());

}  // namespace
