// "移至DATA": the package's DATA tree merged into the game's.
#include "packages/move_to_data.h"

#include <gtest/gtest.h>

#include "tests/packages/package_fixture.h"

namespace {

using test_packages::ZipEntry;

class MoveToDataTest : public test_packages::PackageTest {
 protected:
  void AddSkin(const std::string& name, const std::string& root) {
    std::string prefix = root.empty() ? "" : root + "/";
    std::string path = MakePackage(name, {{prefix + "DATA/Characters/Ahri/Skins/Base/Ahri.dds", "new ahri texture"},
                                          {prefix + "DATA/Particles/x.troybin", "new particle"},
                                          {prefix + "DATA/Particles/new.troybin", "added"}});
    ASSERT_TRUE(test_support::WriteBytes(Skin(name), test_support::ReadBytes(path)));
    ASSERT_TRUE(test_support::WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\" + name));
  }
  std::map<std::string, std::string> Expected() {
    auto expected = GameFiles();
    expected["Game\\DATA\\Characters\\Ahri\\Skins\\Base"] = "<folder>";
    expected["Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Ahri.dds"] = "new ahri texture";
    expected["Game\\DATA\\Particles\\x.troybin"] = "new particle";
    expected["Game\\DATA\\Particles\\new.troybin"] = "added";
    return expected;
  }
};

TEST_F(MoveToDataTest, MergesGameDataLayout) {
  AddSkin("a.zip", "Game");
  auto expected = Expected();
  move_to_data::Run("a.zip");
  EXPECT_EQ(GameFiles(), expected);
  EXPECT_EQ(ui_.shown().size(), 0u);
}

TEST_F(MoveToDataTest, MergesDataLayout) {
  AddSkin("a.zip", "");
  auto expected = Expected();
  move_to_data::Run("a.zip");
  EXPECT_EQ(GameFiles(), expected);
}

TEST_F(MoveToDataTest, NothingSelectedChangesNothing) {
  AddSkin("a.zip", "");
  auto before = GameFiles();
  move_to_data::Run("");
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(MoveToDataTest, PackageWithoutDataTreeChangesNothing) {
  std::string path = MakePackage("odd.zip", {{"Other/x.txt", "x"}});
  ASSERT_TRUE(test_support::WriteBytes(Skin("odd.zip"), test_support::ReadBytes(path)));
  auto before = GameFiles();
  move_to_data::Run("odd.zip");
  EXPECT_EQ(GameFiles(), before);
}

}  // namespace
