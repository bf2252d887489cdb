// What the check reads from the game folder, and its pass over the data.
#include "packages/mount_check_scan.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/settings.h"
#include "packages/contents_cache.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::PackageEntries;
using test_support::ReadBytes;

class MountCheckScanTest : public test_packages::PackageTest {
 protected:
  // A package in the Skins folder whose stored `data` fails its checksum.
  void InstallDamaged(const std::string& name, const std::string& data) {
    auto entries = PackageEntries("DATA", "Zed");
    entries.push_back({"DATA/Characters/Zed/flipped.dds", data, false});
    ASSERT_TRUE(test_packages::MakeZip(Skin(name), entries));
    std::string bytes = ReadBytes(Skin(name));
    bytes[bytes.find(data) + 2] ^= 0x20;
    ASSERT_TRUE(test_support::WriteBytes(Skin(name), bytes));
  }
};

TEST_F(MountCheckScanTest, ReadsTheMountedPackagesInTheOrderOfTheirLines) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), PackageEntries("DATA", "Ahri")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("b.zip"), PackageEntries("DATA", "Zed")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("paused.zip"), PackageEntries("DATA", "Annie")));
  ASSERT_TRUE(test_support::WriteBytes(Skin("cut.zip"), "PK\x03\x04 cut short"));
  ASSERT_TRUE(settings::Write(settings::HeroNameFile(), "a.zip", settings::kKey, "recorded hero"));
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\B.ZIP\r\nSkins\\cut.zip\r\nSkins\\a.zip\r\nSkins\\gone.zip"));

  mount_check::State state = mount_check_scan::Read(game());
  EXPECT_EQ(state.mountList, "Aatrox.zip\r\nSkins\\B.ZIP\r\nSkins\\cut.zip\r\nSkins\\a.zip\r\nSkins\\gone.zip\r\n");
  EXPECT_EQ(state.skins.size(), 4u);
  ASSERT_EQ(state.mounted.size(), 3u);
  EXPECT_EQ(state.mounted[0].name, "b.zip");  // as the folder spells it
  EXPECT_EQ(state.mounted[0].hero, "影流之主 - 劫");
  EXPECT_EQ(state.mounted[1].name, "cut.zip");
  EXPECT_FALSE(state.mounted[1].contents->readable);
  EXPECT_EQ(state.mounted[2].name, "a.zip");
  EXPECT_EQ(state.mounted[2].hero, "recorded hero");

  std::vector<mount_check::Finding> findings = mount_check::Check(state);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].kind, mount_check::Kind::kUnreadable);
  EXPECT_EQ(findings[1].kind, mount_check::Kind::kMissingArchive);
}

TEST_F(MountCheckScanTest, DataPassFindsDamageAndKeepsItForLaterChecks) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), PackageEntries("DATA", "Ahri")));
  InstallDamaged("z.zip", "stored bytes whose checksum will fail");
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Skins\\a.zip\r\nSkins\\z.zip\r\n"));

  mount_check::State state = mount_check_scan::Read(game());
  EXPECT_TRUE(mount_check::Check(state).empty());  // the directory alone shows nothing
  uint64_t last = 0, total = 0;
  EXPECT_TRUE(mount_check_scan::CheckData(game(), state, [&](uint64_t done, uint64_t all) {
    EXPECT_GE(done, last);
    last = done;
    total = all;
    return true;
  }));
  EXPECT_EQ(last, total);
  EXPECT_EQ(total, ReadBytes(Skin("a.zip")).size() + ReadBytes(Skin("z.zip")).size());
  EXPECT_EQ(state.mounted[0].damagedEntry, "");
  EXPECT_EQ(state.mounted[1].damagedEntry, "DATA/Characters/Zed/flipped.dds");
  std::vector<mount_check::Finding> findings = mount_check::Check(state);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].package, "z.zip");
  EXPECT_EQ(findings[0].kind, mount_check::Kind::kDamaged);

  // A check without the pass still knows, while the file is unchanged.
  EXPECT_EQ(mount_check_scan::Read(game()).mounted[1].damagedEntry, "DATA/Characters/Zed/flipped.dds");
}

// A pass that reads a file whole replaces every earlier finding about it:
// what an earlier pass found (a read that failed then) goes when the file
// now checks out.
TEST_F(MountCheckScanTest, ADataPassThatFindsTheFileIntactClearsAnEarlierFinding) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), PackageEntries("DATA", "Ahri")));
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Skins\\a.zip\r\n"));
  contents_cache::Shared().NoteDamaged(Skin("a.zip"), "DATA/Characters/Ahri/Skins/Ahri.dds");
  mount_check::State state = mount_check_scan::Read(game());
  ASSERT_EQ(state.mounted[0].damagedEntry, "DATA/Characters/Ahri/Skins/Ahri.dds");
  ASSERT_TRUE(mount_check_scan::CheckData(game(), state, {}));
  EXPECT_EQ(state.mounted[0].damagedEntry, "");
  EXPECT_TRUE(mount_check::Check(state).empty());
  EXPECT_EQ(mount_check_scan::Read(game()).mounted[0].damagedEntry, "");
}

// A package put into the Skins folder by hand that the game cannot read:
// the check says so in the words of an import, before the data pass and
// after it, and never takes it for a bad download.
TEST_F(MountCheckScanTest, DataTheGameCannotReadIsToldAsAnImportTellsIt) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), PackageEntries("DATA", "Ahri")));
  std::string mountList;
  for (const test_packages::UnreadableKind& kind : test_packages::kUnreadableKinds) {
    std::string name = std::string(kind.name) + ".zip";
    // A champion of its own each (one the hero table does not know): no
    // two of them are of one champion.
    ASSERT_TRUE(test_packages::MakeZip(Skin(name), test_packages::UnreadableEntries(kind, kind.name)));
    mountList += "Skins\\" + name + "\r\n";
  }
  ASSERT_TRUE(test_support::WriteBytes(MountList(), mountList + "Skins\\a.zip\r\n"));

  mount_check::State state = mount_check_scan::Read(game());
  for (bool dataPass : {false, true}) {
    SCOPED_TRACE(dataPass ? "after the data pass" : "from the directory");
    if (dataPass) {
      ASSERT_TRUE(mount_check_scan::CheckData(game(), state));
    }
    std::vector<mount_check::Finding> findings = mount_check::Check(state);
    std::vector<mount_check::Finding> expected;
    for (const test_packages::UnreadableKind& kind : test_packages::kUnreadableKinds) {
      std::string name = std::string(kind.name) + ".zip";
      expected.push_back({name, mount_check::Kind::kUnsupportedData, kind.words,
                          "游戏无法读取的文件：" + test_packages::UnreadableEntry(kind.name), mount_check::Fix::kNone,
                          {}});
    }
    EXPECT_EQ(findings, expected);
  }
  // Nor is it kept as damage for later checks.
  for (const mount_check::MountedPackage& m : mount_check_scan::Read(game()).mounted) {
    EXPECT_EQ(m.damagedEntry, "") << m.name;
  }
}

TEST_F(MountCheckScanTest, DataPassStopsWhenCancelled) {
  std::string big(6u << 20, 'x');
  for (const char* name : {"a.zip", "b.zip"}) {
    auto entries = PackageEntries("DATA", "Ahri", name);
    entries.push_back({"DATA/Characters/Ahri/big.bin", big, false});
    ASSERT_TRUE(test_packages::MakeZip(Skin(name), entries));
  }
  InstallDamaged("z.zip", "stored bytes whose checksum will fail");
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Skins\\a.zip\r\nSkins\\b.zip\r\nSkins\\z.zip\r\n"));
  mount_check::State state = mount_check_scan::Read(game());
  int asked = 0;
  EXPECT_FALSE(mount_check_scan::CheckData(game(), state, [&](uint64_t, uint64_t) { return ++asked < 2; }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(state.mounted[2].damagedEntry, "");  // never reached
}

}  // namespace
