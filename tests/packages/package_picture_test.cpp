// Which pictures of a package show it, best first.
#include "packages/package_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using package_picture::Candidate;
using package_picture::Entry;
using package_picture::Kind;
using package_picture::Source;

// Checks which archive entries are offered as a package's picture, and in what order, from nothing
// but entry names, sizes and a hero name. Each table case goes through EntriesOf into Candidates,
// and Chosen maps the result back to names, so one comparison covers both the order and what was
// dropped. The last test skips that mapping and checks the candidates' own fields. No picture data
// is involved, so the made-up sizes serve purely for ranking.
struct File {
  std::string name;
  uint64_t size;
};

// Keeps one entry per file at the same position. Chosen depends on this when it uses a candidate's
// entry as an index into files.
std::vector<Entry> EntriesOf(const std::vector<File>& files) {
  std::vector<Entry> entries;
  for (const File& f : files) entries.push_back({f.name, f.size});
  return entries;
}

// The names of the candidates, in their order.
std::vector<std::string> Chosen(const std::vector<File>& files, const std::string& hero) {
  std::vector<std::string> names;
  // A candidate carries the position of its entry rather than the name, so the name is looked up
  // in the list the entries were built from.
  for (const Candidate& c : package_picture::Candidates(EntriesOf(files), hero)) names.push_back(files[c.entry].name);
  return names;
}

struct OrderCase : test_support::NamedCase {
  std::vector<File> files;
  // Empty when no hero is known; the textures of any champion then rank above those outside the
  // champion folders, as in no_hero_every_champion_counts.
  std::string hero;
  // The complete result: a file of the case that is missing here must have been passed over, not
  // merely ranked low.
  std::vector<std::string> expected;
};

class PackagePictureOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(PackagePictureOrder, BestFirst) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(Chosen(c.files, c.hero), c.expected);
}

const std::string kSkin = "DATA/Characters/Ahri/Skins/Skin01/";

// In every_word_of_a_preview, readme.png is the largest at 900 but has no preview word, so it
// comes last, while the other five go by size from 50 down to 10; for 封面/1.bmp the word stands in
// the folder. In larger_first_then_archive_order, a.png and c.png tie at 20 and keep their archive
// order. Ahri_Night.dds stays although Ahri_Skin01_N.dds is dropped, so a last word that merely
// begins with N is no reason to pass a texture over.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackagePictureOrder,
    testing::Values(
        OrderCase{{"author_picture_before_textures"},
                  {{kSkin + "Ahri_Skin01_TX_CM.dds", 1000000}, {"shot.png", 5000}, {"预览.jpg", 100}},
                  "Ahri",
                  {"预览.jpg", "shot.png", kSkin + "Ahri_Skin01_TX_CM.dds"}},
        OrderCase{{"every_word_of_a_preview"},
                  {{"readme.png", 900},
                   {"Cover.PNG", 10},
                   {"封面/1.bmp", 20},
                   {"效果图.jpeg", 30},
                   {"PREVIEW.jpg", 40},
                   {"Ahri 预览图/2.png", 50}},
                  "",
                  {"Ahri 预览图/2.png", "PREVIEW.jpg", "效果图.jpeg", "封面/1.bmp", "Cover.PNG", "readme.png"}},
        OrderCase{{"larger_first_then_archive_order"},
                  {{"b.png", 10}, {"a.png", 20}, {"c.png", 20}},
                  "",
                  {"a.png", "c.png", "b.png"}},
        OrderCase{{"pictures_in_the_game_data_after_the_authors"},
                  {{"DATA/Menu/Hud/frame.png", 900}, {"shot.jpg", 10}},
                  "",
                  {"shot.jpg", "DATA/Menu/Hud/frame.png"}},
        // The loading screen, the skin's textures by size, the champion's
        // other textures, anything else.
        OrderCase{{"textures_in_tiers"},
                  {{"DATA/Shared/Ring.dds", 9000},
                   {"DATA/Characters/Ahri/Ahri_Base.dds", 5000},
                   {kSkin + "Ahri_Skin01_TX_CM.dds", 2000},
                   {kSkin + "Ahri_Skin01_Tail_TX_CM.dds", 1000},
                   {"DATA/Characters/Ahri/AhriLoadScreen_1.dds", 300}},
                  "Ahri",
                  {"DATA/Characters/Ahri/AhriLoadScreen_1.dds", kSkin + "Ahri_Skin01_TX_CM.dds",
                   kSkin + "Ahri_Skin01_Tail_TX_CM.dds", "DATA/Characters/Ahri/Ahri_Base.dds",
                   "DATA/Shared/Ring.dds"}},
        OrderCase{{"maps_effects_and_icons_passed_over"},
                  {{kSkin + "Ahri_Skin01_Mask.dds", 900},
                   {kSkin + "Ahri_Skin01_N.dds", 900},
                   {kSkin + "Ahri_Skin01_NM.dds", 900},
                   {kSkin + "Ahri_Skin01_Normal.dds", 900},
                   {kSkin + "Ahri_Skin01_NRM.dds", 900},
                   {kSkin + "Ahri_Skin01_Spec.dds", 900},
                   {kSkin + "Ahri_Skin01_Gloss.dds", 900},
                   {kSkin + "Particles/Ahri_Orb_Glow.dds", 900},
                   {"DATA/Characters/Ahri/HUD/Icons2D/Ahri_Q.dds", 900},
                   {kSkin + "Ahri_Night.dds", 20},
                   {kSkin + "Ahri_Skin01_TX_CM.dds", 10}},
                  "Ahri",
                  {kSkin + "Ahri_Night.dds", kSkin + "Ahri_Skin01_TX_CM.dds"}},
        OrderCase{{"the_heros_skins_before_another_champions"},
                  {{"DATA/Characters/Annie/Skins/Base/Annie.dds", 9000},
                   {"DATA/Characters/Ahri/Skins/Base/Ahri.dds", 10}},
                  "Ahri",
                  {"DATA/Characters/Ahri/Skins/Base/Ahri.dds", "DATA/Characters/Annie/Skins/Base/Annie.dds"}},
        OrderCase{{"no_hero_every_champion_counts"},
                  {{"DATA/Shared/Ring.dds", 9000}, {"DATA/Characters/Annie/Skins/Base/Annie.dds", 10}},
                  "",
                  {"DATA/Characters/Annie/Skins/Base/Annie.dds", "DATA/Shared/Ring.dds"}},
        OrderCase{{"path_spelled_otherwise"},
                  {{"DATA/Shared/Ring.dds", 9000}, {"game\\data\\CHARACTERS\\ahri\\SKINS\\x.DDS", 10}},
                  "AHRI",
                  {"game\\data\\CHARACTERS\\ahri\\SKINS\\x.DDS", "DATA/Shared/Ring.dds"}},
        // 抃 is 92 5C in code page 936: its second byte is no separator,
        // so the folder is not "particles".
        OrderCase{{"gbk_second_byte_backslash"}, {{kSkin + "\x92\\particles/a.dds", 10}}, "Ahri",
                  {kSkin + "\x92\\particles/a.dds"}},
        OrderCase{{"left_out"},
                  {{"empty.png", 0},
                   {"../outside.png", 10},
                   {"C:/outside.png", 10},
                   {"readme.txt", 10},
                   {"art.tga", 10},
                   {"pictures.png/", 10},
                   {"DATA/Characters/Ahri/Ahri.skn", 10}},
                  "Ahri",
                  {}}),
    test_support::CaseName());

TEST(PackagePicture, KindAndSourceOfEach) {
  // Every size is 1, so size cannot decide anything: the order comes from the source, then from
  // the position in this list, as entries 0 to 3 show.
  std::vector<File> files = {{"a.PNG", 1},
                             {"b.jpeg", 1},
                             {"c.JPG", 1},
                             {"d.bmp", 1},
                             {"cover.png", 1},
                             {"DATA/x.png", 1},
                             {"DATA/Characters/Ahri/Skins/Base/AhriLoadScreen.dds", 1},
                             {kSkin + "a.dds", 1},
                             {"DATA/Characters/Ahri/a.dds", 1},
                             {"a.dds", 1}};
  std::vector<Candidate> candidates = package_picture::Candidates(EntriesOf(files), "Ahri");
  struct Expected {
    // A position in files, not a rank: the first expected row has 4 because cover.png, the fifth
    // file, comes out on top.
    size_t entry;
    Kind kind;
    Source source;
  };
  const std::vector<Expected> expected = {
      {4, Kind::kPng, Source::kNamedPicture},  {0, Kind::kPng, Source::kPicture},
      {1, Kind::kJpeg, Source::kPicture},      {2, Kind::kJpeg, Source::kPicture},
      {3, Kind::kBmp, Source::kPicture},       {5, Kind::kPng, Source::kGamePicture},
      {6, Kind::kDds, Source::kLoadScreen},    {7, Kind::kDds, Source::kSkinTexture},
      {8, Kind::kDds, Source::kChampionTexture}, {9, Kind::kDds, Source::kOtherTexture},
  };
  // Stops the test on a mismatch, since the loop below indexes candidates by the length of
  // expected and would run past the end of a shorter result.
  ASSERT_EQ(candidates.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(candidates[i].entry, expected[i].entry) << i;
    // The kind follows the extension in either letter case: a.PNG gives kPng, and b.jpeg and c.JPG
    // both give kJpeg.
    EXPECT_EQ(candidates[i].kind, expected[i].kind) << i;
    // Three files of the same kind get different sources: cover.png is lifted by its name, a.PNG
    // is a plain picture, and x.png ranks below both because it lies under DATA.
    EXPECT_EQ(candidates[i].source, expected[i].source) << i;
  }
}

}  // namespace
