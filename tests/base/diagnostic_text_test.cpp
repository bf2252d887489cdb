// The diagnostics log's lines, its cap, and the user's name kept out of what
// a player pastes in public.
#include "base/diagnostic_text.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

using diagnostic_text::Capped;
using diagnostic_text::LastLines;
using diagnostic_text::LogLine;
using diagnostic_text::MaskUserName;

TEST(DiagnosticTextTest, OneOperationIsOneLine) {
  diagnostic_text::Time t{2026, 12, 16, 9, 3, 7};
  EXPECT_EQ(LogLine(t, "删除皮肤", "a.zip", "完成"), "2026-12-16 09:03:07\t删除皮肤\ta.zip\t完成\r\n");
  EXPECT_EQ(LogLine(t, "移至DATA", "b\tc\r\nd.zip", "失败：移至DATA失败！", 32),
            "2026-12-16 09:03:07\t移至DATA\tb c  d.zip\t失败：移至DATA失败！\t错误码 32\r\n");
}

// The cap drops the older half at a line boundary: what stays is whole
// lines, the newest last, and the log never grows past the cap.
TEST(DiagnosticTextTest, CapDropsTheOlderHalfInWholeLines) {
  std::string log;
  for (int i = 0; i < 1000; ++i) log += "line " + std::to_string(i) + "\r\n";
  std::string kept = Capped(log, 4000);
  EXPECT_LE(kept.size(), 2000u);
  EXPECT_GT(kept.size(), 1900u);
  EXPECT_EQ(kept.substr(kept.size() - 10), "line 999\r\n");
  EXPECT_EQ(kept.substr(0, 5), "line ");
  EXPECT_EQ(Capped(log, log.size()), log);
  EXPECT_EQ(LastLines(kept, 2), (std::vector<std::string>{"line 998", "line 999"}));
}

struct MaskCase : test_support::NamedCase {
  const char* path;
  const char* user;
  const char* masked;
  const char* shortForm = "";  // the profile folder's 8.3 name
};

class MaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, OnlyWholeFolderNamesOfTheUserAreMasked) {
  EXPECT_EQ(MaskUserName(GetParam().path, {GetParam().user, GetParam().shortForm}), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskTest,
    testing::Values(MaskCase{{"Profile"}, "C:\\Users\\张三\\Games\\英雄联盟", "张三", "C:\\Users\\<用户名>\\Games\\英雄联盟"},
                    MaskCase{{"AnyCase"}, "C:\\Users\\Bob\\LOL", "bob", "C:\\Users\\<用户名>\\LOL"},
                    MaskCase{{"PartOfAName"}, "D:\\Bobby\\LOL", "Bob", "D:\\Bobby\\LOL"},
                    MaskCase{{"NoUser"}, "D:\\LOL", "", "D:\\LOL"},
                    // A GBK character (88 5C) that ends in the byte of "\": not a separator.
                    MaskCase{{"TrailByteBackslash"}, "D:\\\x88\x5C\\LOL", "LOL", "D:\\\x88\x5C\\<用户名>"},
                    // A path stored in its short form, as Windows makes it,
                    // and as Wine makes it of 张三丰 (a hash, "_" for each
                    // Chinese character), in a text that holds both forms
                    // as a log line may.
                    MaskCase{{"ShortForm"}, "C:\\Users\\ZHANGS~1\\Games\\英雄联盟", "ZhangSanFeng",
                             "C:\\Users\\<用户名>\\Games\\英雄联盟", "ZHANGS~1"},
                    MaskCase{{"ShortFormAnyCase"}, "c:\\users\\zhangs~1\\LOL", "ZhangSanFeng",
                             "c:\\users\\<用户名>\\LOL", "ZHANGS~1"},
                    MaskCase{{"ChineseNameBothForms"}, "导入\tC:\\Users\\张三丰\\a.zip 与 C:\\Users\\___~~PTC\\b.zip\t完成",
                             "张三丰", "导入\tC:\\Users\\<用户名>\\a.zip 与 C:\\Users\\<用户名>\\b.zip\t完成",
                             "___~~PTC"},
                    MaskCase{{"ShortFormPartOfAName"}, "D:\\ZHANGS~10\\LOL", "ZhangSanFeng", "D:\\ZHANGS~10\\LOL",
                             "ZHANGS~1"}),
    test_support::CaseName());

}  // namespace
