// A package's directory is read again only when its file changes.
#include "packages/contents_cache.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/text.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using test_packages::PackageEntries;

class ContentsCacheTest : public test_packages::PackageTest {
 protected:
  contents_cache::Cache cache_;
};

bool SetLastWrite(const std::string& path, const FILETIME& time) {
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool set = SetFileTime(f, nullptr, nullptr, &time) != FALSE;
  CloseHandle(f);
  return set;
}

TEST_F(ContentsCacheTest, ReadsOnceUntilSizeOrTimeChanges) {
  std::string path = Skin("a.zip");
  ASSERT_TRUE(test_packages::MakeZip(path, PackageEntries("DATA", "Ahri")));
  auto first = cache_.Get(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->heroFolder, "Ahri");
  EXPECT_EQ(cache_.Get(path), first);
  // Windows names ignore letter case: the same file.
  EXPECT_EQ(cache_.Get(Game("Game\\SKINS\\A.ZIP")), first);
  EXPECT_EQ(cache_.Reads(), 1u);

  // Another package under the same name, another size.
  ASSERT_TRUE(test_packages::MakeZip(path, PackageEntries("DATA", "Zed")));
  auto second = cache_.Get(path);
  EXPECT_EQ(second->heroFolder, "Zed");
  EXPECT_EQ(cache_.Reads(), 2u);

  // The same size with another time: read again.
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
  FILETIME later = data.ftLastWriteTime;
  later.dwHighDateTime += 1;
  ASSERT_TRUE(SetLastWrite(path, later));
  EXPECT_NE(cache_.Get(path), second);
  EXPECT_EQ(cache_.Reads(), 3u);

  ASSERT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_EQ(cache_.Get(path), nullptr);
  ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
  EXPECT_EQ(cache_.Get(path), nullptr);
}

TEST_F(ContentsCacheTest, DamageNotedLastsWhileTheFileIsUnchanged) {
  std::string path = Skin("a.zip");
  ASSERT_TRUE(test_packages::MakeZip(path, PackageEntries("DATA", "Ahri")));
  EXPECT_EQ(cache_.DamagedEntry(path), "");
  cache_.NoteDamaged(path, "DATA/Characters/Ahri/Skins/Ahri.dds");
  EXPECT_EQ(cache_.DamagedEntry(path), "DATA/Characters/Ahri/Skins/Ahri.dds");
  // Downloaded again: the note goes with the old file.
  ASSERT_TRUE(test_packages::MakeZip(path, PackageEntries("DATA", "Ahri", "fresh download")));
  EXPECT_EQ(cache_.DamagedEntry(path), "");
}

// The player re-extracts an intact copy from the same download: extractors
// keep the stored time, and the damaged file had the right size. The copy is
// another file all the same, whether the extractor made a new one or wrote
// over the old one in place, and what was found in the old one is forgotten.
struct Reextract : test_support::NamedCase {
  bool inPlace;
};

class ContentsCacheIdentityTest : public ContentsCacheTest, public testing::WithParamInterface<Reextract> {};

TEST_P(ContentsCacheIdentityTest, AnIntactCopyOfTheSameSizeAndTimeIsAnotherFile) {
  const std::string path = Skin("zed.zip");
  ASSERT_TRUE(test_packages::MakeZip(Outside("zed.zip"), PackageEntries("DATA", "Zed")));
  const std::string intact = test_support::ReadBytes(Outside("zed.zip"));
  std::string damaged = intact;
  damaged[damaged.size() / 3] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, damaged));
  WIN32_FILE_ATTRIBUTE_DATA before;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before));
  ASSERT_TRUE(cache_.Get(path));
  cache_.NoteDamaged(path, "DATA/Characters/Zed/zed.dds");
  ASSERT_EQ(cache_.DamagedEntry(path), "DATA/Characters/Zed/zed.dds");
  // Later than the file system's clock step, as a player's second try is.
  Sleep(50);
  if (!GetParam().inPlace) {
    ASSERT_TRUE(DeleteFileA(path.c_str()));
  }
  ASSERT_TRUE(test_support::WriteBytes(path, intact));
  ASSERT_TRUE(SetLastWrite(path, before.ftLastWriteTime));
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after));
  ASSERT_EQ(after.nFileSizeLow, before.nFileSizeLow);
  ASSERT_EQ(CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime), 0);

  EXPECT_EQ(cache_.DamagedEntry(path), "");
  EXPECT_EQ(cache_.Reads(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Copies, ContentsCacheIdentityTest,
                         testing::Values(Reextract{{"NewFile"}, false}, Reextract{{"WrittenOverInPlace"}, true}),
                         test_support::CaseName());

// Packages that are gone are let go; the others stay read.
TEST_F(ContentsCacheTest, KeepsOnlyThePackagesListed) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), PackageEntries("DATA", "Ahri")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("b.zip"), PackageEntries("DATA", "Zed")));
  auto a = cache_.Get(Skin("a.zip"));
  cache_.Get(Skin("b.zip"));
  cache_.KeepOnly({Skin("A.ZIP")});
  EXPECT_EQ(cache_.Get(Skin("a.zip")), a);
  EXPECT_EQ(cache_.Reads(), 2u);
  cache_.Get(Skin("b.zip"));
  EXPECT_EQ(cache_.Reads(), 3u);
}

}  // namespace
