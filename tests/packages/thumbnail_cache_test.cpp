// The thumbnail cache on disk: a hit only for the package as it is now and
// the size asked, a damaged file a miss, and the folder kept to its limit
// by dropping what was used longest ago.
#include "packages/thumbnail_cache.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/folder_listing.h"
#include "tests/support/files.h"
#include "tests/support/named_case.h"

namespace {

using thumbnail_cache_index::Key;
using thumbnail_cache_index::Thumbnail;

Thumbnail Picture(uint32_t width, uint32_t height, uint8_t value) {
  Thumbnail t;
  t.width = width;
  t.height = height;
  t.sourceWidth = width * 8;
  t.sourceHeight = height * 8;
  t.bgra.assign(size_t{width} * height * 4, value);
  return t;
}

// `name` must outlive the key: literals and members only.
Key KeyOf(std::string_view name, uint64_t size = 1000, uint64_t time = 5000, uint32_t side = 256) {
  Key key;
  key.packageName = name;
  key.size = size;
  key.lastWrite = time;
  key.maxSide = side;
  return key;
}

// The cache files of the folder, by name.
std::vector<std::string> CacheFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : files::FileNames(folder + "\\*")) {
    if (thumbnail_cache_index::IsCacheFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void SetLastWrite(const std::string& path, uint64_t time) {
  HANDLE file = files::Open(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME t = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  SetFileTime(file, nullptr, nullptr, &t);
  CloseHandle(file);
}

class ThumbnailCache : public testing::Test {
 private:
  test_support::TempFolder temp_;  // made before the members below

 protected:
  // Below a folder that does not exist yet: the first write makes it.
  const std::string folder_ = temp_ / "Config\\预览缓存";
  const std::string name_ = "阿狸-九尾.zip";
};

TEST_F(ThumbnailCache, GivesBackWhatWasKept) {
  const Thumbnail kept = Picture(3, 2, 0x5A);
  ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf(name_), kept));
  std::optional<Thumbnail> read = thumbnail_cache::Read(folder_, KeyOf(name_));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 3u);
  EXPECT_EQ(read->height, 2u);
  EXPECT_EQ(read->sourceWidth, 24u);
  EXPECT_EQ(read->bgra, kept.bgra);
  // "No picture" is kept as well, so that the package is not searched again.
  ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf("空的.zip"), Thumbnail{}));
  std::optional<Thumbnail> none = thumbnail_cache::Read(folder_, KeyOf("空的.zip"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->width, 0u);
  // The name's letter case is no other package, as for Windows.
  ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf("Ahri.zip"), kept));
  EXPECT_TRUE(thumbnail_cache::Read(folder_, KeyOf("AHRI.ZIP")));
}

struct MissCase : test_support::NamedCase {
  Key asked;
};

class ThumbnailCacheMiss : public ThumbnailCache, public testing::WithParamInterface<MissCase> {};

const std::string kOtherName = "阿狸-星之守护者.zip";

// Another package, or the package changed, or another size: a miss.
TEST_P(ThumbnailCacheMiss, ForAnythingButTheKeyKept) {
  ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf(name_), Picture(2, 2, 1)));
  Key asked = GetParam().asked;
  if (asked.packageName.empty()) asked.packageName = name_;
  EXPECT_FALSE(thumbnail_cache::Read(folder_, asked));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailCacheMiss,
                         testing::Values(MissCase{{"another_package"}, KeyOf(kOtherName)},
                                         MissCase{{"another_size"}, KeyOf("", 1001)},
                                         MissCase{{"another_time"}, KeyOf("", 1000, 5001)},
                                         MissCase{{"another_thumbnail_size"}, KeyOf("", 1000, 5000, 384)}),
                         test_support::CaseName());

// A file cut short (a full disk, a copy of the folder gone wrong) or
// replaced by something else is a miss, never a picture of its bytes.
TEST_F(ThumbnailCache, ADamagedFileIsAMiss) {
  const Key key = KeyOf(name_);
  ASSERT_TRUE(thumbnail_cache::Write(folder_, key, Picture(4, 4, 9)));
  const std::string path = folder_ + "\\" + thumbnail_cache_index::FileName(key);
  const std::string whole = test_support::ReadBytes(path);
  ASSERT_TRUE(test_support::WriteBytes(path, whole.substr(0, whole.size() - 1)));
  EXPECT_FALSE(thumbnail_cache::Read(folder_, key));
  ASSERT_TRUE(test_support::WriteBytes(path, "not a thumbnail"));
  EXPECT_FALSE(thumbnail_cache::Read(folder_, key));
}

// Over the limit, the files used longest ago go; a read is a use.
TEST_F(ThumbnailCache, PrunesWhatWasUsedLongestAgo) {
  const std::string names[] = {"a.zip", "b.zip", "c.zip"};
  uint64_t fileSize = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf(names[i]), Picture(16, 16, 1)));
    const std::string path = folder_ + "\\" + thumbnail_cache_index::FileName(KeyOf(names[i]));
    fileSize = files::Size(path);
    // Written in the order a, b, c, long ago.
    SetLastWrite(path, 130000000000000000ull + static_cast<uint64_t>(i) * 10000000);
  }
  // a is used again: now b is the oldest.
  ASSERT_TRUE(thumbnail_cache::Read(folder_, KeyOf("a.zip")));
  // Other files of the folder are none of the cache's business; a cache
  // file's temporary left by a kill is.
  ASSERT_TRUE(test_support::WriteBytes(folder_ + "\\说明.txt", std::string(100000, 'x')));
  const std::string cutOff = thumbnail_cache_index::FileName(KeyOf("d.zip")) + ".writing";
  ASSERT_TRUE(test_support::WriteBytes(folder_ + "\\" + cutOff, "MMTB"));

  thumbnail_cache::Prune(folder_, 2 * fileSize);
  EXPECT_EQ(CacheFiles(folder_), (std::vector<std::string>{thumbnail_cache_index::FileName(KeyOf("a.zip")),
                                                           thumbnail_cache_index::FileName(KeyOf("c.zip"))}));
  EXPECT_TRUE(test_support::FileExists(folder_ + "\\说明.txt"));
  EXPECT_FALSE(test_support::FileExists(folder_ + "\\" + cutOff));
}

// A write prunes: the folder never holds more than the limit after it.
TEST_F(ThumbnailCache, AWriteKeepsTheFolderToItsLimit) {
  ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf("a.zip"), Picture(16, 16, 1)));
  const uint64_t fileSize = files::Size(folder_ + "\\" + thumbnail_cache_index::FileName(KeyOf("a.zip")));
  SetLastWrite(folder_ + "\\" + thumbnail_cache_index::FileName(KeyOf("a.zip")), 130000000000000000ull);
  ASSERT_TRUE(thumbnail_cache::Write(folder_, KeyOf("b.zip"), Picture(16, 16, 1), fileSize + fileSize / 2));
  EXPECT_EQ(CacheFiles(folder_), (std::vector<std::string>{thumbnail_cache_index::FileName(KeyOf("b.zip"))}));
}

TEST_F(ThumbnailCache, DescribesThePackageFileAsItIsNow) {
  test_support::TempFolder games;
  const std::string path = games / "皮肤包.zip";
  ASSERT_TRUE(test_support::WriteBytes(path, std::string(1234, 'z')));
  SetLastWrite(path, 131000000000000000ull);
  std::optional<thumbnail_cache::PackageFile> file = thumbnail_cache::Describe(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, "皮肤包.zip");
  EXPECT_EQ(file->size, 1234u);
  EXPECT_EQ(file->lastWrite, 131000000000000000ull);
  EXPECT_FALSE(thumbnail_cache::Describe(games / "不存在.zip"));
  EXPECT_FALSE(thumbnail_cache::Describe(games.path()));
}

}  // namespace
