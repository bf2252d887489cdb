// A package's pictures read out of real archives: the pixels of each format
// as they went in, the choice among formats, what a damaged or hostile
// entry gives way to, and packages with nothing to show.
#include "packages/package_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "tests/packages/picture_fixture.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/files.h"
#include "tests/support/named_case.h"

namespace {

using package_pictures::Image;
using package_pictures::Status;
using test_packages::ZipEntry;
using test_pictures::Format;
using test_pictures::Pixels;

// A picture whose every pixel differs from its neighbours: a shift of a
// row or a column, or channels swapped, show.
Pixels Pattern(uint32_t width, uint32_t height) {
  return test_pictures::Make(width, height, [](uint32_t x, uint32_t y) {
    return 0xFF000000u | (x * 16 + 8) << 16 | (y * 16 + 8) << 8 | ((x + y) * 8 + 40);
  });
}

// The largest difference of any colour channel; alpha must be equal.
int Difference(const Image& image, const Pixels& expected) {
  if (image.width != expected.width || image.height != expected.height || image.bgra.size() != expected.bgra.size()) {
    return 1000;
  }
  int worst = 0;
  for (size_t i = 0; i < image.bgra.size(); ++i) {
    int d = std::abs(static_cast<int>(image.bgra[i]) - static_cast<int>(expected.bgra[i]));
    if (i % 4 == 3 && d != 0) return 1000;
    worst = std::max(worst, d);
  }
  return worst;
}

uint32_t ColorAt(const Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = image.bgra.data() + (size_t{y} * image.width + x) * 4;
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

class PackagePictures : public testing::Test {
 protected:
  // A package of `entries` in the test's folder.
  std::string Package(const std::vector<ZipEntry>& entries, const std::string& name = "皮肤.zip") {
    std::string path = folder_ / name;
    EXPECT_TRUE(test_packages::MakeZip(path, entries));
    return path;
  }
  test_support::TempFolder folder_;
};

// ---- Pixels in, the same pixels out ----

struct FormatCase : test_support::NamedCase {
  std::string entryName;
  std::string bytes;
  int tolerance;  // JPEG is lossy
};

class PackagePictureFormats : public PackagePictures, public testing::WithParamInterface<FormatCase> {};

const Pixels kPattern = Pattern(12, 7);

TEST_P(PackagePictureFormats, GivesThePixelsItHolds) {
  const FormatCase& c = GetParam();
  ASSERT_FALSE(c.bytes.empty()) << "the fixture could not be encoded";
  const std::string path = Package({{"readme.txt", "作者的话"}, {c.entryName, c.bytes}});
  package_pictures::Thumbnail t = package_pictures::MakeThumbnail(path, 256);
  ASSERT_EQ(t.status, Status::kPicture);
  EXPECT_EQ(t.image.entryName, c.entryName);
  EXPECT_EQ(t.image.sourceWidth, kPattern.width);
  EXPECT_EQ(t.image.sourceHeight, kPattern.height);
  EXPECT_LE(Difference(t.image, kPattern), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackagePictureFormats,
    testing::Values(FormatCase{{"png"}, "shot.png", test_pictures::Encode(Format::kPng, kPattern), 0},
                    FormatCase{{"bmp"}, "shot.bmp", test_pictures::Encode(Format::kBmp, kPattern), 0},
                    FormatCase{{"jpeg"}, "shot.jpg", test_pictures::Encode(Format::kJpeg, kPattern), 40},
                    FormatCase{{"dds"}, "DATA/Characters/Ahri/Skins/Skin01/Ahri_TX_CM.dds",
                               test_pictures::Dds32(kPattern), 0}),
    test_support::CaseName());

// An author's picture keeps its transparency; a texture's alpha is a mask
// of the game's, so a texture comes out opaque.
TEST_F(PackagePictures, OnlyAPictureOfTheAuthorKeepsItsAlpha) {
  const Pixels half = test_pictures::Solid(4, 4, 0x80336699);
  package_pictures::Thumbnail png =
      package_pictures::MakeThumbnail(Package({{"a.png", test_pictures::Encode(Format::kPng, half)}}, "a.zip"), 64);
  package_pictures::Thumbnail dds =
      package_pictures::MakeThumbnail(Package({{"DATA/x.dds", test_pictures::Dds32(half)}}, "b.zip"), 64);
  ASSERT_EQ(png.status, Status::kPicture);
  ASSERT_EQ(dds.status, Status::kPicture);
  EXPECT_EQ(ColorAt(png.image, 1, 1), 0x80336699u);
  EXPECT_EQ(ColorAt(dds.image, 1, 1), 0xFF336699u);
}

// ---- Made smaller on the way ----

struct ScaleCase : test_support::NamedCase {
  Format format;
  int tolerance;
};

class PackagePictureScaling : public PackagePictures, public testing::WithParamInterface<ScaleCase> {};

// Four quarters of four colours, 200 × 100, asked for at 50: a picture of
// 50 × 25 whose quarters keep their colours.
TEST_P(PackagePictureScaling, ComesOutAtTheSizeAskedWithItsAspect) {
  const uint32_t colors[4] = {0xFFE02020, 0xFF20E020, 0xFF2020E0, 0xFFE0E020};
  const Pixels quarters = test_pictures::Make(200, 100, [&](uint32_t x, uint32_t y) {
    return colors[(x < 100 ? 0 : 1) + (y < 50 ? 0 : 2)];
  });
  const std::string path = Package({{"cover.png", test_pictures::Encode(GetParam().format, quarters)}});
  package_pictures::Thumbnail t = package_pictures::MakeThumbnail(path, 50);
  ASSERT_EQ(t.status, Status::kPicture);
  EXPECT_EQ(t.image.width, 50u);
  EXPECT_EQ(t.image.height, 25u);
  EXPECT_EQ(t.image.sourceWidth, 200u);
  EXPECT_EQ(t.image.sourceHeight, 100u);
  const uint32_t probes[4][2] = {{10, 5}, {40, 5}, {10, 20}, {40, 20}};
  for (int q = 0; q < 4; ++q) {
    const uint32_t got = ColorAt(t.image, probes[q][0], probes[q][1]);
    for (int shift = 0; shift < 24; shift += 8) {
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((colors[q] >> shift) & 0xFF),
                  GetParam().tolerance)
          << "quarter " << q;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PackagePictureScaling,
                         testing::Values(ScaleCase{{"png"}, Format::kPng, 0}, ScaleCase{{"jpeg"}, Format::kJpeg, 24},
                                         ScaleCase{{"bmp"}, Format::kBmp, 0}),
                         test_support::CaseName());

// A picture smaller than asked stays as it is.
TEST_F(PackagePictures, NeverEnlarges) {
  const std::string path = Package({{"cover.png", test_pictures::Encode(Format::kPng, kPattern)}});
  package_pictures::Thumbnail t = package_pictures::MakeThumbnail(path, package_pictures::kPreviewSide);
  ASSERT_EQ(t.status, Status::kPicture);
  EXPECT_EQ(t.image.width, kPattern.width);
  EXPECT_EQ(t.image.height, kPattern.height);
}

// ---- Which one ----

// The author's named picture first, then their others, then the skin's
// texture, whatever the format; a UTF-8 name ("预览.jpg" here) reads as any
// other.
TEST_F(PackagePictures, ListsEveryFormatInTheOrderOfTheCandidates) {
  const std::string texture = "DATA/Characters/Ahri/Skins/Skin01/Ahri_Skin01_TX_CM.dds";
  const std::string path =
      Package({{texture, test_pictures::Dds32(test_pictures::Solid(8, 8, 0xFF102030))},
               {"DATA/Characters/Ahri/Skins/Skin01/Ahri_Skin01_Mask.dds", test_pictures::Dds32(kPattern)},
               {"shot.bmp", test_pictures::Encode(Format::kBmp, kPattern)},
               {"\xE9\xA2\x84\xE8\xA7\x88.jpg", test_pictures::Encode(Format::kJpeg, kPattern), true, true},
               {"DATA/Characters/Ahri/Ahri.skn", std::string(5000, 's')}});
  std::optional<std::vector<package_pictures::Picture>> pictures = package_pictures::List(path);
  ASSERT_TRUE(pictures);
  std::vector<std::string> names;
  for (const package_pictures::Picture& p : *pictures) names.push_back(p.entryName);
  EXPECT_EQ(names, (std::vector<std::string>{"预览.jpg", "shot.bmp", texture}));
  EXPECT_EQ(package_pictures::MakeThumbnail(path, 64).image.entryName, "预览.jpg");

  // Each one decodes from the list on its own, at the size asked.
  std::optional<Image> last = package_pictures::Decode(path, pictures->back(), 4);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->entryName, texture);
  EXPECT_EQ(last->width, 4u);
  EXPECT_EQ(ColorAt(*last, 2, 2), 0xFF102030u);
}

// ---- What a bad entry gives way to ----

// Builds a BMP of `width` × 1 pixels by hand: a frame larger than any picture
// shown, whose pixels are all there.
std::string WideBmp(uint32_t width) {
  const uint32_t stride = (width * 3 + 3) & ~3u;
  std::string out = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(54 + stride);
  put32(0);
  put32(54);
  put32(40);
  put32(width);
  put32(1);
  out += '\x01';
  out += '\x00';
  out += '\x18';
  out += '\x00';
  put32(0);
  put32(stride);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  out.append(stride, '\x7F');
  return out;
}

struct FallbackCase : test_support::NamedCase {
  ZipEntry bad;  // named to come first
};

class PackagePictureFallback : public PackagePictures, public testing::WithParamInterface<FallbackCase> {};

const Pixels kGood = test_pictures::Solid(6, 6, 0xFF40C080);

TEST_P(PackagePictureFallback, GivesTheNextCandidate) {
  const std::string path =
      Package({GetParam().bad, {"DATA/Characters/Ahri/Skins/Ahri_TX_CM.dds", test_pictures::Dds32(kGood)}});
  std::optional<std::vector<package_pictures::Picture>> pictures = package_pictures::List(path);
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->size(), 2u);
  ASSERT_EQ(pictures->front().entryName, GetParam().bad.name) << "the bad entry must be tried first";
  EXPECT_FALSE(package_pictures::Decode(path, pictures->front(), 64));
  package_pictures::Thumbnail t = package_pictures::MakeThumbnail(path, 64);
  ASSERT_EQ(t.status, Status::kPicture);
  EXPECT_EQ(t.image.entryName, "DATA/Characters/Ahri/Skins/Ahri_TX_CM.dds");
  EXPECT_EQ(Difference(t.image, kGood), 0);
}

const std::string kPng = test_pictures::Encode(Format::kPng, kPattern);

INSTANTIATE_TEST_SUITE_P(
    Cases, PackagePictureFallback,
    testing::Values(
        FallbackCase{{"not_a_picture"}, {"preview.png", "这不是图片，只是改了扩展名的文字"}},
        FallbackCase{{"png_cut_short"}, {"preview.png", kPng.substr(0, kPng.size() / 2)}},
        FallbackCase{{"png_with_damaged_data"},
                     {"preview.png", kPng.substr(0, 40) + std::string(kPng.size() - 40, '\x5A')}},
        // The frame is refused from its header: 9000 pixels is past the
        // largest side, though a decoder could read it.
        FallbackCase{{"frame_wider_than_the_largest_side"}, {"preview.bmp", WideBmp(9000)}},
        // More than may be read into memory, though it would deflate to little.
        FallbackCase{{"entry_larger_than_the_limit"},
                     {"preview.png", kPng + std::string(package_pictures::kMaxEncodedBytes, '\0')}},
        FallbackCase{{"texture_cut_short"},
                     {"DATA/Characters/Ahri/Skins/Base/AhriLoadScreen.dds",
                      test_pictures::Dds32(test_pictures::Solid(64, 64, 0xFF000000)).substr(0, 600)}},
        FallbackCase{{"behind_a_password"}, {"preview.png", kPng, false, false, -1, true}},
        FallbackCase{{"compressed_as_the_game_cannot_read"}, {"preview.png", kPng, false, false, 14}}),
    test_support::CaseName());

// ---- Nothing to show ----

TEST_F(PackagePictures, APackageWithoutAPictureHasNone) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
  };
  const Case cases[] = {
      {"no_picture_at_all", {{"DATA/Characters/Ahri/Ahri.skn", "mesh"}, {"说明.txt", "text"}}},
      {"only_maps_of_data", {{"DATA/Characters/Ahri/Skins/Ahri_Normal.dds", test_pictures::Dds32(kGood)}}},
      {"only_damaged_pictures", {{"cover.png", "PNG?"}, {"DATA/x.dds", "DDS "}}},
  };
  for (const Case& c : cases) {
    const std::string path = Package(c.entries, std::string(c.name) + ".zip");
    package_pictures::Thumbnail t = package_pictures::MakeThumbnail(path, 64);
    EXPECT_EQ(t.status, Status::kNone) << c.name;
    EXPECT_TRUE(t.image.bgra.empty()) << c.name;
  }
}

TEST_F(PackagePictures, AFileThatIsNoPackageCannotBeRead) {
  const std::string notZip = folder_ / "坏的.zip";
  ASSERT_TRUE(test_support::WriteBytes(notZip, "PK but not an archive at all"));
  for (const std::string& path : {notZip, folder_ / "不存在.zip"}) {
    EXPECT_EQ(package_pictures::MakeThumbnail(path, 64).status, Status::kUnreadable) << path;
    EXPECT_FALSE(package_pictures::List(path)) << path;
  }
}

// The list was taken from the package as it was; replaced meanwhile by
// another with other entries, a picture of the list is not found in it,
// never another entry's picture in its place.
TEST_F(PackagePictures, APackageChangedSinceItsListGivesNoPicture) {
  const std::string path = Package({{"a.png", kPng}, {"b.png", kPng}});
  std::optional<std::vector<package_pictures::Picture>> pictures = package_pictures::List(path);
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->size(), 2u);
  Package({{"c.png", kPng}, {"d.png", kPng}});
  EXPECT_FALSE(package_pictures::Decode(path, (*pictures)[0], 64));
  EXPECT_FALSE(package_pictures::Decode(path, (*pictures)[1], 64));
}

// A picture is read beside anyone who may rename or delete the package
// meanwhile (the operation worker moving it, the game): a handle opened for
// deletion lets only openers that share deletion in, and the reading gets
// in. (A reader that did not share it would, in turn, make the delete fail.)
TEST_F(PackagePictures, ReadsBesideAHandleThatMayDeleteThePackage) {
  const std::string path = Package({{"a.png", kPng}});
  HANDLE mover = CreateFileW(files::WidePath(path).c_str(), DELETE | GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(mover, INVALID_HANDLE_VALUE);
  EXPECT_EQ(package_pictures::MakeThumbnail(path, 64).status, Status::kPicture);
  CloseHandle(mover);
}

}  // namespace
