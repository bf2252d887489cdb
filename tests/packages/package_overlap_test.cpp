// Which packages fight over the same files.
#include "packages/package_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using package_overlap::Package;
using package_overlap::Pair;

// Tests how packages that hold the same game files are paired up and which of them are left out.
// Make turns short literal file lists into packages, Find compares those, and the tests check the
// pairs, counts and paths that come back. LeftOut is tested apart from Find, on plain names and
// conflicts written by hand.
struct File {
  std::string name;
  uint64_t size;
  uint32_t crc;
};

// Files are added in list order, which the held_twice_first_counts case relies on. The contents
// are shared-owned, so they outlive the local builder.
Package Make(std::string name, const std::vector<File>& files) {
  package_contents::Builder builder;
  for (const File& f : files) builder.Add(f.name, f.size, f.crc);
  return {std::move(name), std::make_shared<package_contents::Contents>(builder.Finish(true))};
}

struct OverlapCase : test_support::NamedCase {
  std::vector<File> a, b;
  size_t differing;  // 0: no pair
};

class OverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, PairsOnlyDifferentFilesAtOnePath) {
  const OverlapCase& c = GetParam();
  std::vector<Pair> pairs = package_overlap::Find({Make("a.zip", c.a), Make("b.zip", c.b)});
  // An expected 0 means no pair at all, not a pair with a count of zero. Returning here also keeps
  // pairs[0] from being read out of an empty vector.
  if (c.differing == 0) {
    EXPECT_TRUE(pairs.empty());
    return;
  }
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, "a.zip");
  EXPECT_EQ(pairs[0].second, "b.zip");
  EXPECT_EQ(pairs[0].differingFiles, c.differing);
  // Equals the full count because no case here expects more than 2 differing files; the list of
  // paths is capped, as DetailsAreCappedNotTheCount shows.
  EXPECT_EQ(pairs[0].paths.size(), c.differing);
}

const std::string kAhri = "DATA/Characters/Ahri/Ahri.dds";

// The two files in different_paths differ in checksum too, so its 0 must come from the paths. In
// some_same_some_not, DATA/a differs by checksum and DATA/b by size, which makes 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapTest,
    testing::Values(
        OverlapCase{{"identical_files"}, {{kAhri, 10, 1}}, {{kAhri, 10, 1}}, 0},
        OverlapCase{{"other_checksum"}, {{kAhri, 10, 1}}, {{kAhri, 10, 2}}, 1},
        OverlapCase{{"other_size"}, {{kAhri, 10, 1}}, {{kAhri, 11, 1}}, 1},
        OverlapCase{{"different_paths"}, {{kAhri, 10, 1}}, {{"DATA/Characters/Annie/Annie.dds", 10, 2}}, 0},
        OverlapCase{{"spelled_otherwise"}, {{kAhri, 10, 1}}, {{"game\\data\\characters\\AHRI\\ahri.dds", 10, 2}}, 1},
        OverlapCase{{"outside_the_game_data"}, {{"readme.txt", 10, 1}}, {{"readme.txt", 20, 2}}, 0},
        OverlapCase{{"some_same_some_not"},
                    {{kAhri, 10, 1}, {"DATA/a", 1, 1}, {"DATA/b", 1, 1}},
                    {{kAhri, 10, 1}, {"DATA/a", 1, 2}, {"DATA/b", 2, 1}},
                    2},
        // A path held twice counts once, with its first entry.
        OverlapCase{{"held_twice_first_counts"}, {{kAhri, 10, 1}, {"Game/" + kAhri, 10, 9}}, {{kAhri, 10, 1}}, 0}),
    test_support::CaseName());

TEST(Overlap, EveryPairOfThreeInOrder) {
  std::vector<Pair> pairs = package_overlap::Find(
      {Make("x.zip", {{kAhri, 1, 1}}), Make("y.zip", {{kAhri, 1, 2}}), Make("z.zip", {{kAhri, 1, 3}})});
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].first + pairs[0].second, "x.zipy.zip");
  EXPECT_EQ(pairs[1].first + pairs[1].second, "x.zipz.zip");
  EXPECT_EQ(pairs[2].first + pairs[2].second, "y.zipz.zip");
}

TEST(Overlap, DetailsAreCappedNotTheCount) {
  std::vector<File> a, b;
  for (int i = 0; i < 50; ++i) {
    a.push_back({"DATA/f" + std::to_string(i), 1, 1});
    b.push_back({"DATA/f" + std::to_string(i), 1, 2});
  }
  // The third package has null contents: it is accepted and takes part in no pair, so a.zip and
  // b.zip give the single one.
  std::vector<Pair> pairs = package_overlap::Find({Make("a.zip", a), Make("b.zip", b), {"gone.zip", nullptr}});
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].differingFiles, 50u);
  ASSERT_EQ(pairs[0].paths.size(), package_overlap::kDetailPaths);
  EXPECT_TRUE(std::is_sorted(pairs[0].paths.begin(), pairs[0].paths.end()));
  // Finding the text at position 0 makes this a prefix test: paths given as DATA/f come back in
  // lower case with a backslash.
  for (const std::string& path : pairs[0].paths) EXPECT_EQ(path.rfind("data\\f", 0), 0u) << path;
}

// "Only the earlier of each conflict is mounted": each package in turn
// unless it fights one already kept, so a package whose only rival was left
// out is mounted.
struct LeftOutCase : test_support::NamedCase {
  std::vector<std::string> order;
  std::vector<std::pair<std::string, std::string>> conflicts;
  std::vector<std::string> left;
};

class LeftOutTest : public testing::TestWithParam<LeftOutCase> {};

TEST_P(LeftOutTest, KeepsEveryPackageItCan) {
  EXPECT_EQ(package_overlap::LeftOut(GetParam().order, GetParam().conflicts), GetParam().left);
}

// In chain, a is kept, b fights a and is left out, and c is kept because its one rival is out. In
// star_hub_last, x and y do not fight each other, so both stay and the later hub goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftOutTest,
    testing::Values(LeftOutCase{{"chain"}, {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}}, {"b"}},
                    LeftOutCase{{"chain_given_backwards"}, {"a", "b", "c"}, {{"c", "b"}, {"b", "a"}}, {"b"}},
                    LeftOutCase{{"triangle"}, {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"a", "c"}}, {"b", "c"}},
                    LeftOutCase{{"order_decides"}, {"c", "b", "a"}, {{"a", "b"}, {"b", "c"}}, {"b"}},
                    LeftOutCase{{"star"}, {"hub", "x", "y"}, {{"hub", "x"}, {"hub", "y"}}, {"x", "y"}},
                    LeftOutCase{{"star_hub_last"}, {"x", "y", "hub"}, {{"hub", "x"}, {"hub", "y"}}, {"hub"}},
                    LeftOutCase{{"rival_outside_the_order"}, {"a", "c"}, {{"a", "m"}, {"m", "c"}}, {}},
                    LeftOutCase{{"no_conflicts"}, {"a", "b"}, {}, {}}),
    test_support::CaseName());

}  // namespace
