// Which packages a game update touched, and the question that names them.
#include "packages/update_impact.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using update_impact::Affected;
using update_impact::Package;

std::shared_ptr<const package_contents::Contents> Holding(const std::vector<std::string>& entries) {
  package_contents::Builder builder;
  for (const std::string& name : entries) builder.Add(name, 1, 1);
  return std::make_shared<package_contents::Contents>(builder.Finish(true));
}

// The update changed one of Ahri's files, removed one of Annie's, added
// one to Zed's folder and a shader, and changed one file whose name has a
// GBK character with a letter as its second byte.
const game_files::Difference kUpdate{
    {"Characters\\Ahri\\Skins\\Base\\Ahri.dds", "Characters\\Lux\\\xB0\x41.bin"},
    {"Characters\\Zed\\new.bin", "Shaders\\new.fx"},
    {"Characters\\Annie\\gone.bin"}};

TEST(UpdateImpactTest, NamesThePackagesTheUpdateTouchedInListOrder) {
  const std::vector<Package> packages = {
      // Holds the changed file, spelled as packages spell it, and twice.
      {"ahri.zip", "九尾妖狐 - 阿狸", "Ahri",
       Holding({"Game/DATA/Characters/Ahri/Skins/Base/AHRI.dds", "DATA\\characters\\ahri\\skins\\base\\ahri.DDS",
                "DATA/Characters/Ahri/Skins/Base/other.dds", "readme.txt"})},
      // Holds nothing the update touched: not named.
      {"untouched.zip", "", "Ahri", Holding({"DATA/Characters/Ahri/Skins/Skin1/x.dds"})},
      // Annie's folder lost a file.
      {"annie.zip", "黑暗之女 - 安妮", "annie", Holding({"DATA/Characters/Annie/annie.dds"})},
      // Zed's folder gained one; the champion is the one its contents name.
      {"zed.zip", "", "", Holding({"DATA/Characters/Zed/Skins/Base/zed.dds"})},
      // Holds the new shader: its copy now stands for the game's.
      {"shader.zip", "", "", Holding({"Game\\DATA\\Shaders\\NEW.fx"})},
      // The same letters with the trail byte folded are another file.
      {"lux.zip", "", "", Holding({"DATA/Characters/Lux/\xB0\x61.bin"})},
      {"lux2.zip", "", "", Holding({"DATA/Characters/Lux/\xB0\x41.bin"})},
      // Nothing known of its contents: only its champion can tell.
      {"unknown.zip", "", "Zed", nullptr},
      {"unreadable.zip", "", "Ahri", nullptr},
  };
  EXPECT_EQ(update_impact::Find(kUpdate, packages),
            (std::vector<Affected>{
                {"ahri.zip", "九尾妖狐 - 阿狸", {"Characters\\Ahri\\Skins\\Base\\Ahri.dds"}, false},
                {"annie.zip", "黑暗之女 - 安妮", {}, true},
                {"zed.zip", "", {}, true},
                {"shader.zip", "", {"Shaders\\new.fx"}, false},
                {"lux2.zip", "", {"Characters\\Lux\\\xB0\x41.bin"}, false},
                {"unknown.zip", "", {}, true},
            }));
}

// A file of a champion's folder that only changed leaves the folder as it
// was; a file right in Characters belongs to no champion.
TEST(UpdateImpactTest, ChangedFilesAloneDoNotChangeAChampionsFolder) {
  const game_files::Difference update{{"Characters\\Ahri\\x.bin"}, {"Characters\\readme.txt"}, {}};
  EXPECT_TRUE(update_impact::Find(update, {{"a.zip", "", "Ahri", Holding({"DATA/Characters/Ahri/y.bin"})},
                                           {"b.zip", "", "readme.txt", nullptr}})
                  .empty());
  EXPECT_TRUE(update_impact::Find({}, {{"a.zip", "", "Ahri", Holding({"DATA/Characters/Ahri/y.bin"})}}).empty());
}

TEST(UpdateImpactTest, KeyOfARecordPathIsThePackagesKey) {
  EXPECT_EQ(update_impact::KeyOf("Characters\\Ahri\\X.dds"),
            package_contents::GamePathKey("Game/DATA/Characters/Ahri/X.dds"));
  EXPECT_EQ(update_impact::KeyOf("Characters\\\xB0\x41"), "data\\characters\\\xB0\x41");
}

TEST(UpdateImpactTest, QuestionNamesEachPackageWithItsChampion) {
  EXPECT_EQ(update_impact::Question({{"ahri.zip", "九尾妖狐 - 阿狸", {}, false}, {"x.zip", "", {}, true}}),
            "游戏更新改动了以下 2 个皮肤包覆盖的文件，它们可能显示异常或导致游戏出错：\r\n"
            "\r\nahri.zip（九尾妖狐 - 阿狸）\r\nx.zip\r\n"
            "\r\n是否暂停它们？（皮肤作者更新后可再恢复）");

  std::vector<Affected> many;
  for (int i = 1; i <= 12; ++i) many.push_back({std::to_string(i) + ".zip", "", {}, true});
  const std::string text = update_impact::Question(many);
  EXPECT_NE(text.find("以下 12 个皮肤包"), std::string::npos);
  EXPECT_NE(text.find("\r\n10.zip\r\n……等 12 个\r\n"), std::string::npos);
  EXPECT_EQ(text.find("11.zip"), std::string::npos);
}

}  // namespace
