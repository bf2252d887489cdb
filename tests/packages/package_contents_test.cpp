// A package's contents as its directory lists them: the game's path of each
// entry, and the champion folder a single import would take.
#include "packages/package_contents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using package_contents::GamePathKey;

struct KeyCase : test_support::NamedCase {
  std::string entry;
  // Holds std::nullopt for an entry that must get no key, as with a ".." component or a leading
  // slash. An empty string would not compare equal to it.
  std::optional<std::string> key;
};

class GamePathKeyTest : public testing::TestWithParam<KeyCase> {};

// Compares the whole optional, so a refused entry and a wrongly folded one both fail here. In the
// rows below, the literal is split before "B" because a hex escape takes in every hex digit that
// follows: "\x5CB" would be read as one escape.
TEST_P(GamePathKeyTest, FoldsAsTheGameCompares) { EXPECT_EQ(GamePathKey(GetParam().entry), GetParam().key); }

// "\x81\x41" and "\x81\x5C" are GBK characters whose second byte is "A" and "\".
INSTANTIATE_TEST_SUITE_P(
    Cases, GamePathKeyTest,
    testing::Values(
        KeyCase{{"game_prefix_taken_off"}, "Game/DATA/Characters/Ahri/Ahri.DDS", "data\\characters\\ahri\\ahri.dds"},
        KeyCase{{"backslashes_and_case"}, "DATA\\CHARACTERS\\Ahri\\ahri.dds", "data\\characters\\ahri\\ahri.dds"},
        KeyCase{{"prefix_in_any_case"}, "GAME\\data\\x", "data\\x"},
        KeyCase{{"longer_first_folder_kept"}, "MyGame/DATA/x", "mygame\\data\\x"},
        KeyCase{{"a_file_named_game"}, "Game", "game"},
        KeyCase{{"empty_and_dot_components"}, "DATA//./Characters/x", "data\\characters\\x"},
        KeyCase{{"trail_byte_letter_not_folded"}, "DATA/\x81\x41.dds", "data\\\x81\x41.dds"},
        KeyCase{{"trail_byte_backslash_no_separator"}, "Game/DATA/\x81\x5C" "B", "data\\\x81\x5C" "b"},
        KeyCase{{"parent_component"}, "DATA/../x", std::nullopt},
        KeyCase{{"absolute"}, "/DATA/x", std::nullopt}),
    test_support::CaseName());

// The inputs are already folded keys, in lower case with backslashes. "data" alone and
// "database\\x" show that sharing the first four letters is not enough: the separator has to
// follow.
TEST(IsGameData, OnlyBelowData) {
  EXPECT_TRUE(package_contents::IsGameData("data\\characters\\ahri\\x.dds"));
  EXPECT_FALSE(package_contents::IsGameData("readme.txt"));
  EXPECT_FALSE(package_contents::IsGameData("data"));
  EXPECT_FALSE(package_contents::IsGameData("database\\x"));
}

struct HeroCase : test_support::NamedCase {
  std::vector<std::string> entries;
  // Spelled as in the entry, since only the comparison ignores case; empty when no champion folder
  // is found.
  std::string hero;
};

class HeroFolderTest : public testing::TestWithParam<HeroCase> {};

// Passes the entries in the order listed, so a row whose expected folder comes second shows that
// the choice does not simply take the first one seen.
TEST_P(HeroFolderTest, ChoosesAsTheImportDoes) { EXPECT_EQ(package_contents::HeroFolder(GetParam().entries), GetParam().hero); }

// In the upper-case row, "B" (0x42) sorts before "_" (0x5F), which puts "ab" first; folding to
// lower case would compare "_" with "b" (0x62) and put "a_b" first. In the next row a plain byte
// comparison would pick "Zed", as "Z" (0x5A) is below "a" (0x61).
INSTANTIATE_TEST_SUITE_P(
    Cases, HeroFolderTest,
    testing::Values(
        HeroCase{{"files_only"}, {"DATA/Characters/Ahri/Skins/Skin01/Ahri.dds"}, "Ahri"},
        HeroCase{{"folder_entries"}, {"DATA/", "DATA/Characters/", "DATA/Characters/Annie/"}, "Annie"},
        HeroCase{{"game_layout"}, {"Game/DATA/Characters/Ahri/x.dds"}, "Ahri"},
        HeroCase{{"game_layout_wins"}, {"DATA/Characters/Annie/x.dds", "Game/DATA/Characters/Ahri/x.dds"}, "Ahri"},
        // The import looks only in Game\DATA\Characters once it is there.
        HeroCase{{"empty_game_layout_wins"}, {"DATA/Characters/Annie/x.dds", "Game/DATA/Characters/"}, ""},
        HeroCase{{"any_letter_case"}, {"data\\characters\\Ahri\\x.dds"}, "Ahri"},
        HeroCase{{"a_file_is_no_folder"}, {"DATA/Characters/readme.txt"}, ""},
        HeroCase{{"no_characters"}, {"DATA/Particles/x.troybin", "Ahri/x.dds"}, ""},
        HeroCase{{"dot_folder_passed_over"}, {"DATA/Characters/.git/x", "DATA/Characters/Zed/x.dds"}, "Zed"},
        // NTFS lists folders by their upper-cased names: "AB" before "A_B".
        HeroCase{{"listing_order_upper_case"}, {"DATA/Characters/a_b/x", "DATA/Characters/ab/x"}, "ab"},
        HeroCase{{"listing_order_ignores_case"}, {"DATA/Characters/Zed/x", "DATA/Characters/ahri/x"}, "ahri"},
        HeroCase{{"unsafe_names_ignored"}, {"../DATA/Characters/Evil/x", "DATA/Characters/Ahri/x"}, "Ahri"}),
    test_support::CaseName());

TEST(Builder, KeepsSafeFilesAndCountsTheRest) {
  package_contents::Builder builder;
  // A folder entry: it is neither listed among the files nor counted as unsafe.
  builder.Add("DATA/Characters/Ahri/", 0, 0);
  builder.Add("DATA/Characters/Ahri/a.dds", 10, 0x1234);
  builder.Add("../evil.dll", 5, 1);
  // The path itself stays inside the package; the false in the last argument is what makes this
  // entry count as unsafe.
  builder.Add("DATA/Characters/Ahri/名字.dds", 3, 2, false);
  package_contents::Contents contents = builder.Finish(true);
  EXPECT_TRUE(contents.readable);
  // Has to be an ASSERT, because the lines below index files[0].
  ASSERT_EQ(contents.files.size(), 1u);
  EXPECT_EQ(contents.Key(contents.files[0]), "data\\characters\\ahri\\a.dds");
  EXPECT_EQ(contents.files[0].size, 10u);
  EXPECT_EQ(contents.files[0].crc, 0x1234u);
  EXPECT_EQ(contents.heroFolder, "Ahri");
  // The "../" entry and the one added with false; the first of them in order of adding is the one
  // kept by name.
  EXPECT_EQ(contents.unsafeEntries, 2u);
  EXPECT_EQ(contents.firstUnsafeEntry, "../evil.dll");

  // A directory that broke off tells nothing.
  builder.Add("DATA/Characters/Ahri/a.dds", 10, 1);
  // The same builder is used again after Finish. Although a good file was just added, finishing
  // with false must give no files and no champion, so a partial listing cannot be taken for a
  // whole one.
  package_contents::Contents cut = builder.Finish(false);
  EXPECT_FALSE(cut.readable);
  EXPECT_TRUE(cut.files.empty());
  EXPECT_EQ(cut.heroFolder, "");
}

}  // namespace
