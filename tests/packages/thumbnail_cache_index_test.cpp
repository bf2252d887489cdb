// The thumbnail cache's file names, file format and pruning.
#include "packages/thumbnail_cache_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using thumbnail_cache_index::CacheFile;
using thumbnail_cache_index::FileName;
using thumbnail_cache_index::IsCacheFileName;
using thumbnail_cache_index::Key;
using thumbnail_cache_index::Parse;
using thumbnail_cache_index::Serialize;
using thumbnail_cache_index::Thumbnail;

// Fields in order: package name, size, last write time, longest side asked, change time. The two
// times differ, so mixing them up would change the result.
const Key kKey{"阿狸-星之守护者.zip", 123456789, 0x01D9ABCDEF012345ull, 256, 0x01D9ABCDEF678901ull};

// ---- Names ----

struct NameCase : test_support::NamedCase {
  std::string package;
  std::string prefix;  // expected before the hash ("" for none)
};

class ThumbnailCacheName : public testing::TestWithParam<NameCase> {};

// Builds a file name from a key that differs from kKey only in the package name, then checks it
// piece by piece: prefix, 16 hex digits, extension.
TEST_P(ThumbnailCacheName, ReadablePrefixHashAndNothingWindowsForbids) {
  const NameCase& c = GetParam();
  Key key = kKey;
  key.packageName = c.package;
  std::string name = FileName(key);
  std::string expectedStart = c.prefix.empty() ? "" : c.prefix + "-";
  // 16 is the hash and 6 is ".thumb": for "CON" that makes 4 + 16 + 6 = 26 bytes. It is an ASSERT
  // because the substr calls below count on this length; on a shorter name, size() - 6 could wrap
  // round.
  ASSERT_EQ(name.size(), expectedStart.size() + 16 + 6) << name;
  EXPECT_EQ(name.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(name.substr(name.size() - 6), ".thumb");
  // isxdigit takes capitals too; the stricter lower-case rule is checked by IsCacheFileName at the
  // end.
  for (char ch : name.substr(expectedStart.size(), 16)) EXPECT_TRUE(isxdigit(static_cast<unsigned char>(ch))) << name;
  for (char ch : name) {
    // Looks at single bytes, so a backslash that is the second byte of a GBK character counts as
    // forbidden as well.
    EXPECT_FALSE(std::string_view("<>:\"/\\|?*").find(ch) != std::string_view::npos) << name;
    EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << name;
  }
  // The writer and the recognizer of names must agree, or pruning would pass over the cache's own
  // files.
  EXPECT_TRUE(IsCacheFileName(name)) << name;
}

// Each forbidden character, dot or space becomes one underscore: in "Ahri:Star*?<1>|" the "*?<"
// gives three. A two-byte character holding a backslash gives a single one. The 32-byte limit fits
// 16 two-byte characters; after a leading "a" only 15 fit (31 bytes), since one more would make
// 33.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailCacheName,
    testing::Values(NameCase{{"chinese"}, "阿狸-星之守护者.zip", "阿狸-星之守护者"},
                    NameCase{{"forbidden_characters"}, "Ahri:Star*?<1>|.zip", "Ahri_Star___1__"},
                    // No dot survives: "CON-..." is no device name.
                    NameCase{{"device_name"}, "CON.zip", "CON"},
                    NameCase{{"dots_and_spaces"}, "a b.c.zip", "a_b_c"},
                    NameCase{{"nothing_readable"}, ".zip", "_zip"},
                    NameCase{{"empty"}, "", ""},
                    // 32 bytes at most, never half a character.
                    NameCase{{"long"}, "一二三四五六七八九十一二三四五六七八九十.zip", "一二三四五六七八九十一二三四五六"},
                    NameCase{{"long_odd"}, "a一二三四五六七八九十一二三四五六七八九十.zip", "a一二三四五六七八九十一二三四五"},
                    // 抃 is 92 5C: a "\" as its second byte.
                    NameCase{{"second_byte_backslash"}, "a\x92\\b.zip", "a_b"}),
    test_support::CaseName());

// Each step starts again from a fresh copy of kKey, so exactly one field differs and a field left
// out of the hash shows up by itself.
TEST(ThumbnailCacheKey, EveryPartOfTheKeyCountsButTheNamesCase) {
  const std::string base = FileName(kKey);
  Key other = kKey;
  other.size += 1;
  EXPECT_NE(FileName(other), base);
  other = kKey;
  other.lastWrite += 1;
  EXPECT_NE(FileName(other), base);
  other = kKey;
  other.maxSide = 1024;
  EXPECT_NE(FileName(other), base);
  other = kKey;
  other.changed += 1;
  EXPECT_NE(FileName(other), base);
  other = kKey;
  other.packageName = "阿狸-星之守护者2.zip";
  EXPECT_NE(FileName(other), base);

  // Windows treats both spellings as one file, so their hashes must match. substr(5) drops "ahri-"
  // and "AHRI-", the four letters and hyphen that keep their case.
  Key lower{"ahri.zip", 1, 2, 256, 3}, upper{"AHRI.ZIP", 1, 2, 256, 3};
  EXPECT_EQ(FileName(lower).substr(5), FileName(upper).substr(5));
}

// Each name breaks one rule: no hash, a "g" among the digits, capital digits, another ending,
// something after the ending, a dot in the prefix, an underscore for the hyphen, or a hyphen with
// no prefix before it.
TEST(ThumbnailCacheKey, OtherFilesAreNotTheCaches) {
  for (const char* name : {"desktop.ini", "a.thumb", "x-0123456789abcdeg.thumb", "x-0123456789ABCDEF.thumb",
                           "x-0123456789abcdef.tmp", "x-0123456789abcdef.thumb.tmp", "a.b-0123456789abcdef.thumb",
                           "x_0123456789abcdef.thumb", "-0123456789abcdef.thumb"}) {
    EXPECT_FALSE(IsCacheFileName(name)) << name;
  }
  // A bare hash is valid, because that is what an empty package name produces.
  EXPECT_TRUE(IsCacheFileName("0123456789abcdef.thumb"));
  EXPECT_TRUE(IsCacheFileName("阿狸-0123456789abcdef.thumb"));
}

// ---- The file ----

Thumbnail Picture(uint32_t width, uint32_t height) {
  Thumbnail t;
  t.width = width;
  t.height = height;
  t.sourceWidth = 2048;
  t.sourceHeight = 1024;
  // Four bytes a pixel. The values wrap at 256, and as 7 is odd, 256 bytes in a row are all
  // different, so shifted or swapped pixels are noticed.
  for (uint32_t i = 0; i < width * height * 4; ++i) t.bgra.push_back(static_cast<uint8_t>(i * 7));
  return t;
}

TEST(ThumbnailCacheFile, ReadsBackWhatWasWritten) {
  // The last one is empty, with both sides zero and no pixels: it must come back as a thumbnail,
  // not as a miss.
  for (const Thumbnail& t : {Picture(256, 128), Picture(1, 1), Thumbnail{}}) {
    std::optional<Thumbnail> back = Parse(Serialize(kKey, t), kKey);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, t.width);
    EXPECT_EQ(back->height, t.height);
    EXPECT_EQ(back->sourceWidth, t.sourceWidth);
    EXPECT_EQ(back->sourceHeight, t.sourceHeight);
    EXPECT_EQ(back->bgra, t.bgra);
  }
}

struct MissCase : test_support::NamedCase {
  std::string bytes;
  // By default the key the file was written with, so a case that gives only bytes can fail only
  // because of the bytes.
  Key key = kKey;
};

class ThumbnailCacheMiss : public testing::TestWithParam<MissCase> {};

TEST_P(ThumbnailCacheMiss, IsNoThumbnail) { EXPECT_FALSE(Parse(GetParam().bytes, GetParam().key)); }

// Needs kKey to be initialized first, which its place higher up in the same source file ensures.
const std::string kFile = Serialize(kKey, Picture(4, 2));

// Overwrites four bytes at `at`, lowest first: 2 becomes 02 00 00 00. It works on its own copy, so
// kFile stays whole for the other cases.
std::string With32(std::string bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

// Keeps kKey's change time, so a case differs only in what it passes.
Key KeyWith(uint64_t size, uint64_t lastWrite, uint32_t maxSide, std::string_view name = kKey.packageName) {
  return Key{name, size, lastWrite, maxSide, kKey.changed};
}

// Every case starts from a valid file or key and spoils one thing. The version is at byte 4 and
// the sides at bytes 36 and 40, so a cut at 40 ends inside the header. 257 pixels is one over the
// 256 asked. A single zero side is refused although two zeros mean an empty thumbnail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailCacheMiss,
    testing::Values(MissCase{{"empty"}, ""}, MissCase{{"header_cut_off"}, kFile.substr(0, 40)},
                    MissCase{{"pixels_cut_off"}, kFile.substr(0, kFile.size() - 1)},
                    MissCase{{"bytes_beyond_the_pixels"}, kFile + "x"},
                    MissCase{{"other_magic"}, "MMTX" + kFile.substr(4)},
                    MissCase{{"other_version"}, With32(kFile, 4, 2)},
                    MissCase{{"package_resized"}, kFile, KeyWith(kKey.size + 1, kKey.lastWrite, kKey.maxSide)},
                    MissCase{{"package_rewritten"}, kFile, KeyWith(kKey.size, kKey.lastWrite + 1, kKey.maxSide)},
                    MissCase{{"other_size_asked"}, kFile, KeyWith(kKey.size, kKey.lastWrite, 1024)},
                    MissCase{{"other_package"}, kFile, KeyWith(kKey.size, kKey.lastWrite, kKey.maxSide, "b.zip")},
                    MissCase{{"wider_than_asked"}, Serialize(kKey, Picture(257, 1))},
                    MissCase{{"one_side_zero"}, With32(kFile, 36, 0)},
                    // Sides whose pixels would overflow a 32-bit size.
                    MissCase{{"huge_sides"}, With32(With32(kFile, 36, 0xFFFFFFFF), 40, 0x40000000)}),
    test_support::CaseName());

// ---- Pruning ----

constexpr uint64_t kMb = 1 << 20;

TEST(ThumbnailCachePruning, OldestGoFirstUntilTheRestFits) {
  // The answer holds positions in this unsorted list, in order of deletion: a is 1 and b is 3.
  // They share the time 100, so the name decides. With a limit of 10 MB, c and d go next, 45 to 15
  // to 5.
  std::vector<CacheFile> files = {
      {"c", 30 * kMb, 300}, {"a", 20 * kMb, 100}, {"d", 10 * kMb, 400}, {"b", 20 * kMb, 100}, {"e", 5 * kMb, 500},
  };
  // 85 MB: a and b (the oldest, by name) take it to 45.
  EXPECT_EQ(thumbnail_cache_index::ToDelete(files), (std::vector<size_t>{1, 3}));
  // At most 10 MB: everything but the newest.
  EXPECT_EQ(thumbnail_cache_index::ToDelete(files, 10 * kMb), (std::vector<size_t>{1, 3, 0, 2}));
  // Exactly at the limit: nothing.
  EXPECT_TRUE(thumbnail_cache_index::ToDelete(files, 85 * kMb).empty());
  EXPECT_TRUE(thumbnail_cache_index::ToDelete({}).empty());
}

}  // namespace
