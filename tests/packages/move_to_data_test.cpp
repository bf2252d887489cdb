// "移至DATA": the package's DATA tree merged into the game's, all or nothing.
#include "packages/move_to_data.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using test_packages::Shown;
using test_packages::ZipEntry;

// Each test puts a package in the skins folder, runs the merge and compares the whole listing of
// the game's files, so a stray or lost file shows up too.
class MoveToDataTest : public test_packages::PackageTest {
 protected:
  // An empty root gives entries such as "DATA/Particles/x.troybin"; "Game" gives
  // "Game/DATA/Particles/x.troybin". Expected() lists the result of either.
  void AddSkin(const std::string& name, const std::string& root) {
    std::string prefix = root.empty() ? "" : root + "/";
    AddSkinEntries(name, {{prefix + "DATA/Characters/Ahri/Skins/Base/Ahri.dds", "new ahri texture"},
                          {prefix + "DATA/Particles/x.troybin", "new particle"},
                          {prefix + "DATA/Particles/new.troybin", "added"}});
  }
  // Overwrites the mount list, so only the stock line and this package are in it. A failed ASSERT
  // here leaves this helper, not the calling test.
  void AddSkinEntries(const std::string& name, const std::vector<ZipEntry>& entries) {
    std::string path = MakePackage(name, entries);
    ASSERT_TRUE(test_support::WriteBytes(Skin(name), test_support::ReadBytes(path)));
    ASSERT_TRUE(test_support::WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\" + name));
  }
  // Starts from the game's files as they are now, so call it before Run; afterwards it would take
  // in whatever Run did.
  std::map<std::string, std::string> Expected() {
    auto expected = GameFiles();
    expected["Game\\DATA\\Characters\\Ahri\\Skins\\Base"] = "<folder>";
    expected["Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Ahri.dds"] = "new ahri texture";
    expected["Game\\DATA\\Particles\\x.troybin"] = "new particle";
    expected["Game\\DATA\\Particles\\new.troybin"] = "added";
    return expected;
  }
  const Shown kFailedBox{std::string(move_to_data::kFailed), packages::kErrorBox};
};

TEST_F(MoveToDataTest, MergesEitherLayoutAndSaysSoInTheStatusPanel) {
  // The second pass merges over the result of the first, so there each target file exists already
  // and is replaced.
  for (const char* root : {"Game", ""}) {
    AddSkin("a.zip", root);
    auto expected = Expected();
    move_to_data::Run(ui_, "a.zip");
    EXPECT_EQ(GameFiles(), expected) << root;
    EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
    EXPECT_EQ(ui_.statuses(), std::vector<std::string>{move_to_data::DoneStatus("a.zip")});
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
    ui_.Clear();
  }
}

// The package is there and mounted, so the empty name alone is what stops the merge.
TEST_F(MoveToDataTest, NothingSelectedChangesNothing) {
  AddSkin("a.zip", "");
  auto before = GameFiles();
  move_to_data::Run(ui_, "");
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

struct RefusedCase : test_support::NamedCase {
  std::vector<ZipEntry> entries;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class MoveToDataRefused : public MoveToDataTest, public testing::WithParamInterface<RefusedCase> {};

// A package that cannot be unpacked whole copies nothing at all.
TEST_P(MoveToDataRefused, ChangesNothingAndSaysSo) {
  AddSkinEntries("a.zip", GetParam().entries);
  // The damage lies in the last entry, after good ones.
  const std::string damaged = "these bytes of the last entry are damaged";
  std::string bytes = test_support::ReadBytes(Skin("a.zip"));
  // Only the damaged_entry case holds this text, and it is found only if stored uncompressed. The
  // flip turns the last "e" of "these" into "E": the length stays the same but the entry's
  // checksum no longer matches.
  if (size_t at = bytes.find(damaged); at != std::string::npos) {
    bytes[at + 4] ^= 0x20;
    ASSERT_TRUE(test_support::WriteBytes(Skin("a.zip"), bytes));
  }
  auto before = GameFiles();
  move_to_data::Run(ui_, "a.zip");
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{kFailedBox});
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{});
}

// The first two cases begin with a good entry, so a copy made before the whole package is checked
// would change x.troybin and fail the comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveToDataRefused,
    testing::Values(RefusedCase{{"damaged_entry"},
                                {{"DATA/Particles/x.troybin", "new particle"},
                                 {"DATA/Particles/zz_last.troybin", "these bytes of the last entry are damaged", false}}},
                    RefusedCase{{"unsafe_entry"}, {{"DATA/Particles/x.troybin", "new"}, {"../escape.txt", "x"}}},
                    RefusedCase{{"no_data_tree"}, {{"Other/x.txt", "x"}}}),
    test_support::CaseName());

// A game file that cannot be replaced (the running game holds it open)
// stops the copy midway: the files replaced before it come back, the ones
// added before it go.
TEST_F(MoveToDataTest, CopyThatFailsMidwayIsTakenBack) {
  // The prefixes a to d keep archive order and name order alike: one file added and one replaced
  // before the locked one, and one after it.
  AddSkinEntries("a.zip", {{"DATA/Particles/a_added.troybin", "added"},
                           {"DATA/Particles/b_stock.troybin", "new b"},
                           {"DATA/Particles/c_locked.troybin", "new c"},
                           {"DATA/Particles/d_after.troybin", "never"}});
  ASSERT_TRUE(test_support::WriteBytes(Game("Game\\DATA\\Particles\\b_stock.troybin"), "old b"));
  ASSERT_TRUE(test_support::WriteBytes(Game("Game\\DATA\\Particles\\c_locked.troybin"), "old c"));
  auto before = GameFiles();
  // Sharing only reads makes Windows refuse others write or delete access to the file until the
  // handle is closed.
  HANDLE held = CreateFileA(Game("Game\\DATA\\Particles\\c_locked.troybin").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  move_to_data::Run(ui_, "a.zip");
  CloseHandle(held);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{kFailedBox});
}

}  // namespace
