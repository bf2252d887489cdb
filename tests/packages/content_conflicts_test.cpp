// Conflicts at the files the game loads: what the list marks, and what a
// resume or a drop would make.
#include "packages/content_conflicts.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/mount_list.h"
#include "base/settings.h"
#include "packages/contents_cache.h"
#include "packages/hero_record.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::PackageEntries;
using test_packages::ZipEntry;

class ContentConflictsTest : public test_packages::PackageTest {
 protected:
  // A package in the Skins folder of `hero` holding DATA\Particles\`file`
  // with the bytes `shared` too.
  void Install(const std::string& name, const std::string& hero, const std::string& shared,
               const std::string& file = "common.troybin") {
    auto entries = PackageEntries("DATA", hero, name);
    entries.push_back({"DATA/Particles/" + file, shared});
    ASSERT_TRUE(test_packages::MakeZip(Skin(name), entries));
  }
  void Mount(const std::vector<std::string>& names) {
    std::string list = "Aatrox.zip\r\n";
    for (const std::string& name : names) list += "Skins\\" + name + "\r\n";
    ASSERT_TRUE(test_support::WriteBytes(MountList(), list));
  }
  bool Marked(const std::string& name) {
    return content_conflicts::Current()->InConflict(name, mount_list::MountedLines(mount_list::Load(game())));
  }
};

TEST_F(ContentConflictsTest, MarksPackagesSharingFilesWithOtherBytes) {
  auto entries = PackageEntries("DATA", "Ahri", "a.zip");
  entries.push_back({"DATA/Particles/common.troybin", "one version"});
  entries.push_back({"DATA/Particles/other.troybin", "the same in both"});
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), entries));
  Install("z.zip", "Zed", "another version");
  Install("same.zip", "Annie", "the same in both", "other.troybin");
  Mount({"a.zip", "z.zip", "same.zip"});
  content_conflicts::Update(game());
  EXPECT_TRUE(Marked("a.zip"));
  EXPECT_TRUE(Marked("z.zip"));
  EXPECT_FALSE(Marked("same.zip"));  // its one shared file is identical to a.zip's
  // Nothing changed: nothing to show again.
  EXPECT_FALSE(content_conflicts::Update(game()));

  // Paused since: the list's own read of the mount list clears the mark at
  // once; the next update forgets the pair and asks for another refresh.
  Mount({"a.zip", "same.zip"});
  EXPECT_FALSE(Marked("a.zip"));
  EXPECT_TRUE(content_conflicts::Update(game()));
  Mount({"a.zip", "z.zip", "same.zip"});
  EXPECT_FALSE(Marked("a.zip"));
  EXPECT_TRUE(content_conflicts::Update(game()));
  EXPECT_TRUE(Marked("a.zip"));
}

TEST_F(ContentConflictsTest, UnchangedPackagesAreNotReadAgain) {
  Install("a.zip", "Ahri", "one version");
  Install("z.zip", "Zed", "another version");
  Mount({"a.zip", "z.zip"});
  auto first = content_conflicts::AmongMounted(game());
  size_t reads = contents_cache::Shared().Reads();
  auto second = content_conflicts::AmongMounted(game());
  EXPECT_EQ(contents_cache::Shared().Reads(), reads);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].first, first[0].first);
  EXPECT_EQ(second[0].differingFiles, 1u);
}

// Before a resume: what the package would fight with, by files or by its
// champion, with the heroes the question names.
TEST_F(ContentConflictsTest, WhatAResumeWouldMake) {
  Install("a.zip", "Ahri", "one version");
  Install("z.zip", "Zed", "another version");
  Install("a2.zip", "Ahri", "one version");
  Install("other.zip", "Annie", "one version");
  ASSERT_TRUE(settings::Write(settings::HeroNameFile(), "a.zip", settings::kKey, "九尾妖狐 - 阿狸"));
  Mount({"a.zip", "other.zip"});

  // The Skins folder's listing order is the file system's: looked up by name.
  auto pairWith = [](const std::vector<content_conflicts::Pair>& pairs, const std::string& first) {
    for (const content_conflicts::Pair& pair : pairs) {
      if (pair.first == first) return pair;
    }
    return content_conflicts::Pair{};
  };
  std::vector<content_conflicts::Pair> pairs = content_conflicts::IfMounted(game(), {"z.zip"});
  ASSERT_EQ(pairs.size(), 2u);
  content_conflicts::Pair withA = pairWith(pairs, "a.zip");
  EXPECT_EQ(withA.second, "z.zip");
  EXPECT_EQ(withA.firstHero, "九尾妖狐 - 阿狸");
  EXPECT_EQ(withA.secondHero, "影流之主 - 劫");  // from its contents: no entry yet
  EXPECT_FALSE(withA.sameHero);
  EXPECT_EQ(withA.differingFiles, 1u);
  EXPECT_EQ(pairWith(pairs, "other.zip").second, "z.zip");

  // Another package of a mounted champion, its shared file identical.
  pairs = content_conflicts::IfMounted(game(), {"a2.zip"});
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, "a.zip");
  EXPECT_TRUE(pairs[0].sameHero);
  EXPECT_EQ(pairs[0].differingFiles, 1u);  // its texture differs

  // Two mounted packages are no news to a resume.
  EXPECT_TRUE(content_conflicts::IfMounted(game(), {"a.zip"}).empty());
}

// A package deleted and replaced by hand under its name by another hero's:
// the old record does not make a resume ask about "同一英雄" it is not.
TEST_F(ContentConflictsTest, ARecordOfAReplacedFileIsNotTheNewOnesHero) {
  Install("阿狸.zip", "Ahri", "one");
  Install("皮肤.zip", "Ahri", "one", "other.troybin");
  ASSERT_TRUE(hero_record::Write(game(), "阿狸.zip", "九尾妖狐 - 阿狸"));
  ASSERT_TRUE(hero_record::Write(game(), "皮肤.zip", "九尾妖狐 - 阿狸"));
  Mount({"阿狸.zip"});
  ASSERT_EQ(content_conflicts::IfMounted(game(), {"皮肤.zip"}).size(), 1u);
  Sleep(50);
  ASSERT_TRUE(DeleteFileA(Skin("皮肤.zip").c_str()));
  Install("皮肤.zip", "Zed", "one", "other.troybin");
  EXPECT_TRUE(content_conflicts::IfMounted(game(), {"皮肤.zip"}).empty());
}

// Before a mount set is applied: the set's packages among themselves, the
// packages mounted now aside (the set unmounts them).
TEST_F(ContentConflictsTest, WhatASetWouldMake) {
  Install("a.zip", "Ahri", "one version");
  Install("z.zip", "Zed", "another version");
  Install("other.zip", "Annie", "one version");
  Mount({"z.zip"});
  std::vector<content_conflicts::Pair> pairs = content_conflicts::Among(game(), {"a.zip", "other.zip"});
  EXPECT_TRUE(pairs.empty());
  pairs = content_conflicts::Among(game(), {"a.zip", "z.zip", "other.zip"});
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first + "/" + pairs[0].second, "a.zip/z.zip");
  EXPECT_EQ(pairs[1].first + "/" + pairs[1].second, "z.zip/other.zip");
}

// A drop: the new packages against the mounted ones and each other.
TEST_F(ContentConflictsTest, DropQuestionPausesTheMountedAndTheLaterNewOne) {
  Install("a.zip", "Ahri", "one version");
  Mount({"a.zip"});
  std::vector<ZipEntry> zed = PackageEntries("DATA", "Zed");
  zed.push_back({"DATA/Particles/common.troybin", "zed's"});
  std::string z = MakePackage("z.zip", zed);
  std::string z2 = MakePackage("z2.zip", PackageEntries("DATA", "Zed", "second"));
  packages::ConflictQuestion question =
      content_conflicts::DropQuestion(game(), "dropped", {{z, "z.zip", "Zed"}, {z2, "z2.zip", "Zed"}});
  EXPECT_EQ(question.droppedText, "dropped");
  ASSERT_EQ(question.pairs.size(), 2u);
  EXPECT_EQ(question.pairs[0].first + "/" + question.pairs[0].second, "a.zip/z.zip");
  EXPECT_EQ(question.pairs[1].first + "/" + question.pairs[1].second, "z.zip/z2.zip");
  EXPECT_TRUE(question.pairs[1].sameHero);
  EXPECT_EQ(question.mountedSameHero, (std::vector<std::string>{"a.zip", "z2.zip"}));
  // A stale hero entry under a new package's name does not count.
  ASSERT_TRUE(settings::Write(settings::HeroNameFile(), "n.zip", settings::kKey, "九尾妖狐 - 阿狸"));
  std::string n = MakePackage("n.zip", PackageEntries("DATA", "Annie"));
  EXPECT_TRUE(content_conflicts::DropQuestion(game(), "n", {{n, "n.zip", "Annie"}}).pairs.empty());
}

}  // namespace
