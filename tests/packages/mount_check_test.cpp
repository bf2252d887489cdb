// The check of the mount list and the mounted packages, from a state.
#include "packages/mount_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using mount_check::Finding;
using mount_check::Fix;
using mount_check::Kind;
using mount_check::MountedPackage;

// Checks the rules of mount_check::Check on states built in memory, so no game folder or archive
// is needed. A state joins the text of the list, the names in the Skins folder and the mounted
// packages; Holding and Mounted make the packages from file names and checksums. Check turns the
// state into findings, which Summary cuts down to the parts that compare exactly, while words and
// details are searched or compared apart. The last test carries findings on into the report text.
std::shared_ptr<const package_contents::Contents> Holding(const std::vector<std::pair<std::string, uint32_t>>& files,
                                                          bool readable = true) {
  package_contents::Builder builder;
  // The size is 100 for each file, so only the checksum can tell two files of one name apart.
  for (const auto& [name, crc] : files) builder.Add(name, 100, crc);
  return std::make_shared<package_contents::Contents>(builder.Finish(readable));
}

// Sets just these three fields. A test that needs damage or a game update sets those fields on the
// result.
MountedPackage Mounted(std::string name, std::string hero, std::shared_ptr<const package_contents::Contents> contents) {
  MountedPackage package;
  package.name = std::move(name);
  package.hero = std::move(hero);
  package.contents = std::move(contents);
  return package;
}

// (package, kind, fix, other) of each finding: what the window lists.
struct Seen {
  std::string package;
  Kind kind;
  Fix fix;
  std::string other;
  // Lets EXPECT_EQ compare whole vectors of findings, order included.
  bool operator==(const Seen&) const = default;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Seen. Kind and
// fix print as their numbers.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.package << "/" << static_cast<int>(s.kind) << "/" << static_cast<int>(s.fix) << "/" << s.other;
}

// Leaves out words and details, so a change of wording does not upset the tests of order, kind and
// fix.
std::vector<Seen> Summary(const std::vector<Finding>& findings) {
  std::vector<Seen> seen;
  for (const Finding& f : findings) seen.push_back({f.package, f.kind, f.fix, f.other});
  return seen;
}

// Mixed case and forward slashes on purpose: details on shared files give this path in lower case
// with backslashes, details on damage give it as it stands here.
const std::string kAhri = "DATA/Characters/Ahri/Ahri.dds";

TEST(MountCheck, HealthyListHasNoFindings) {
  mount_check::State state;
  state.mountList = "Aatrox.zip\r\nSkins\\a.zip\r\nSkins\\b.zip\r\n";
  // paused.zip lies in the folder without a line in the list, and that is no finding. Nor is the
  // empty hero name of b.zip below.
  state.skins = {"a.zip", "b.zip", "paused.zip"};
  state.mounted = {Mounted("a.zip", "九尾妖狐 - 阿狸", Holding({{kAhri, 1}})),
                   Mounted("b.zip", "", Holding({{"DATA/Characters/Annie/x.dds", 1}}))};
  EXPECT_TRUE(mount_check::Check(state).empty());
  EXPECT_EQ(mount_check::ReportText({}), mount_check::kAllClear);
}

TEST(MountCheck, LinesThatNameNothingOrTheSamePackage) {
  mount_check::State state;
  // gone.zip stands here twice but is told once, as missing and not also as duplicate. The
  // findings follow the first line of each package: gone, a, b.
  state.mountList = "Skins\\gone.zip\r\nSkins\\a.zip\r\nSkins\\A.ZIP\r\nSkins\\b.zip\r\nSkins\\b.zip\r\nSkins\\gone.zip\r\n";
  state.skins = {"a.zip", "b.zip"};
  state.mounted = {Mounted("a.zip", "", Holding({{kAhri, 1}})),
                   Mounted("b.zip", "", Holding({{"DATA/Characters/Annie/x.dds", 1}}))};
  std::vector<Finding> findings = mount_check::Check(state);
  EXPECT_EQ(Summary(findings), (std::vector<Seen>{{"gone.zip", Kind::kMissingArchive, Fix::kRemoveLine, ""},
                                                  {"a.zip", Kind::kDuplicateLine, Fix::kMergeLines, ""},
                                                  {"b.zip", Kind::kDuplicateLine, Fix::kMergeLines, ""}}));
  // The remark on letter case belongs to a.zip, whose second line is spelled A.ZIP; the two lines
  // of b.zip are the same.
  EXPECT_NE(findings[1].words.find("大小写不同"), std::string::npos);
  EXPECT_EQ(findings[2].words.find("大小写不同"), std::string::npos);
}

TEST(MountCheck, PackagesTheGameCannotUse) {
  mount_check::State state;
  state.mountList = "Skins\\cut.zip\r\nSkins\\bad.zip\r\nSkins\\flat.zip\r\n";
  // Listed here in the reverse of the mount list, which shows that the findings follow the list
  // and not the folder.
  state.skins = {"flat.zip", "bad.zip", "cut.zip"};
  MountedPackage bad = Mounted("bad.zip", "", Holding({{kAhri, 1}}));
  // Damage is set apart from the contents, which stay readable: the directory of an archive can be
  // whole while the data of an entry fails its checksum.
  bad.damagedEntry = kAhri;
  // Unreadable contents hold no files, yet this is told as unreadable alone and not also as
  // lacking a character folder.
  state.mounted = {Mounted("cut.zip", "", Holding({}, false)), bad,
                   Mounted("flat.zip", "", Holding({{"Ahri/Ahri.dds", 1}}))};
  std::vector<Finding> findings = mount_check::Check(state);
  EXPECT_EQ(Summary(findings), (std::vector<Seen>{{"cut.zip", Kind::kUnreadable, Fix::kNone, ""},
                                                  {"bad.zip", Kind::kDamaged, Fix::kNone, ""},
                                                  {"flat.zip", Kind::kNoCharacterFolder, Fix::kNone, ""}}));
  EXPECT_EQ(findings[0].words, "文件已损坏，请重新下载");
  EXPECT_EQ(findings[1].words, "文件已损坏，请重新下载");
  EXPECT_NE(findings[1].details.find(kAhri), std::string::npos);
}

TEST(MountCheck, PairsToldAtBothPackages) {
  mount_check::State state;
  state.mountList = "Skins\\x.zip\r\nSkins\\y.zip\r\nSkins\\z.zip\r\nSkins\\w.zip\r\n";
  state.skins = {"w.zip", "x.zip", "y.zip", "z.zip"};
  // x and y share a texture with other bytes; z and w are the same hero
  // with nothing in common; y and w hold the same file identically.
  state.mounted = {Mounted("x.zip", "英雄甲", Holding({{kAhri, 1}})),
                   Mounted("y.zip", "英雄乙", Holding({{kAhri, 2}, {"DATA/Characters/Zed/z.dds", 5}})),
                   Mounted("z.zip", "英雄丙", Holding({{"DATA/Characters/Annie/a.dds", 1}})),
                   Mounted("w.zip", "英雄丙", Holding({{"DATA/Characters/Annie/b.dds", 1}, {"DATA/Characters/Zed/z.dds", 5}}))};
  std::vector<Finding> findings = mount_check::Check(state);
  // Two pairs make four findings, each naming the other package. The file that y and w share has
  // checksum 5 in both, so it makes no pair; the one in x and y has 1 and 2.
  EXPECT_EQ(Summary(findings), (std::vector<Seen>{{"x.zip", Kind::kSharedFiles, Fix::kPause, "y.zip"},
                                                  {"y.zip", Kind::kSharedFiles, Fix::kPause, "x.zip"},
                                                  {"z.zip", Kind::kSameHero, Fix::kPause, "w.zip"},
                                                  {"w.zip", Kind::kSameHero, Fix::kPause, "z.zip"}}));
  // Words name packages and heroes; paths only in the details.
  EXPECT_NE(findings[0].words.find("y.zip（英雄乙）有 1 个同名文件"), std::string::npos) << findings[0].words;
  // Searched in lower case because that is how the details below write the path.
  EXPECT_EQ(findings[0].words.find("ahri"), std::string::npos);
  EXPECT_NE(findings[0].details.find("data\\characters\\ahri\\ahri.dds"), std::string::npos);
}

TEST(MountCheck, SameHeroSharingFilesIsToldOnce) {
  mount_check::State state;
  state.mountList = "Skins\\a.zip\r\nSkins\\b.zip\r\n";
  state.skins = {"a.zip", "b.zip"};
  state.mounted = {Mounted("a.zip", "九尾妖狐 - 阿狸", Holding({{kAhri, 1}})),
                   Mounted("b.zip", "九尾妖狐 - 阿狸", Holding({{kAhri, 2}}))};
  std::vector<Finding> findings = mount_check::Check(state);
  // Two findings and not four: for packages that share a hero and files, the shared files are the
  // finding and its words mention the hero. ASSERT also guards the indexing below.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].kind, Kind::kSharedFiles);
  EXPECT_NE(findings[0].words.find("同一英雄"), std::string::npos);
}

// A package whose game files an update changed: told with those files, its
// fix a pause of it.
TEST(MountCheck, PackageAGameUpdateTouched) {
  mount_check::State state;
  state.mountList = "Skins\\a.zip\r\n";
  state.skins = {"a.zip"};
  MountedPackage touched = Mounted("a.zip", "九尾妖狐 - 阿狸", Holding({{kAhri, 1}}));
  touched.updated = true;
  // Given relative to the DATA folder; the details put "DATA\" in front.
  touched.updatedFiles = {"Characters\\Ahri\\Ahri.dds"};
  // Adds the last line of the details, about files that came or went in the hero's folder.
  touched.heroFolderChanged = true;
  state.mounted = {touched};
  std::vector<Finding> findings = mount_check::Check(state);
  EXPECT_EQ(Summary(findings), (std::vector<Seen>{{"a.zip", Kind::kGameUpdated, Fix::kPause, ""}}));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].words, "游戏更新改动了它覆盖的文件，它可能显示异常或导致游戏出错");
  EXPECT_EQ(findings[0].details, "被游戏更新改动的文件：\r\n  DATA\\Characters\\Ahri\\Ahri.dds\r\n英雄文件夹中的文件有增减");
}

TEST(MountCheck, ReportNamesEachPackageOnceWithItsFixes) {
  mount_check::State state;
  state.mountList = "Skins\\gone.zip\r\nSkins\\a.zip\r\nSkins\\a.zip\r\n";
  state.skins = {"a.zip"};
  MountedPackage a = Mounted("a.zip", "", Holding({{kAhri, 1}}));
  // Gives a.zip a second problem beside its duplicate line, so the report has to gather two
  // findings under one heading.
  a.damagedEntry = kAhri;
  state.mounted = {a};
  std::string report = mount_check::ReportText(mount_check::Check(state));
  // The 3 counts findings, not packages: one for gone.zip and two for a.zip. A finding with
  // Fix::kNone, as the damage here, gets no line of advice.
  EXPECT_EQ(report,
            "检查挂载：发现 3 个问题\r\n"
            "\r\n【gone.zip】\r\n"
            "· 挂载列表中有一行指向的皮肤包不在 Game\\Skins 文件夹中，游戏找不到它\r\n"
            "  挂载列表中的行：Skins\\gone.zip\r\n"
            "  建议：删除这一行\r\n"
            "\r\n【a.zip】\r\n"
            "· 这个皮肤包在挂载列表中写了 2 次\r\n"
            "  挂载列表中的行：Skins\\a.zip\r\n  Skins\\a.zip\r\n"
            "  建议：合并\r\n"
            "· 文件已损坏，请重新下载\r\n"
            "  校验失败的文件：" + kAhri + "\r\n");
}

}  // namespace
