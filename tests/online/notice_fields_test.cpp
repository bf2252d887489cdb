/*
 * Feeds small page texts to the notice parser and checks what the program derives from the fields:
 * the status line, whether to offer an update, the question asked and whether an address may be
 * opened. The parser takes the text between marker characters, so ordinary prose can match by
 * chance, and the version check has to filter such matches out.
 */
#include "online/notice_fields.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

// The expected prompt holds for a running version of 2.7.1, which the test passes to
// ShouldOfferUpdate.
struct NoticeCase : test_support::NamedCase {
  const char* page;
  const char* status;
  bool prompt;
};

class Notice : public testing::TestWithParam<NoticeCase> {};

TEST_P(Notice, StatusAndPrompt) {
  notice::Fields f = notice::ParseFields(GetParam().page);
  EXPECT_EQ(notice::StatusText(f), GetParam().status);
  EXPECT_EQ(notice::ShouldOfferUpdate(f, "2.7.1"), GetParam().prompt);
}

// A prompt needs a valid version that differs from 2.7.1 in either direction, so 2.7.0 asks as
// well as 2.8.0. In the last case the notice runs from the first 公 to the first 告 after it, which
// leaves 众号 公.
INSTANTIATE_TEST_SUITE_P(
    Pages, Notice,
    testing::Values(NoticeCase{{"SameVersion"}, "<p>版2.7.1本 公新皮肤上线告</p>", "公告:新皮肤上线", false},
                    NoticeCase{{"OlderVersion"}, "版2.7.0本", "公告:", true},
                    NoticeCase{{"NewerVersion"}, "版2.8.0本", "公告:", true},
                    // Anything but digits and dots between the markers is no version.
                    NoticeCase{{"TrailingSpace"}, "版2.7.1 本", "公告:", false},
                    NoticeCase{{"LoginPortalFooter"}, "<p>版权所有 ? 2026 本站保留一切权利</p>", "公告:", false},
                    NoticeCase{{"EmptyPageOffline"}, "", "公告:", false},
                    NoticeCase{{"NoClosingMarker"}, "版2.8.0", "公告:", false},
                    NoticeCase{{"EmptyNotice"}, "公告", "公告:", false},
                    NoticeCase{{"FirstMarkerWins"}, "公众号 公告 正文告", "公告:众号 公", false}),
    test_support::CaseName());

TEST(Notice, VersionNumbersAreDigitGroupsBetweenSingleDots) {
  for (const char* yes : {"2.8.0", "3", "10.0.12", "2.7.1.4"}) EXPECT_TRUE(notice::IsVersionNumber(yes)) << yes;
  for (const char* no : {"", ".", "2.8.", ".2.8", "2..8", "2.8.0beta", "v2.8.0", "2,8", " 2.8", "权所有 ? 2026 "}) {
    EXPECT_FALSE(notice::IsVersionNumber(no)) << no;
  }
}

TEST(Notice, QuestionNamesVersion) {
  notice::Fields f;
  f.version = "2.8.0";
  EXPECT_EQ(notice::UpdateQuestion(f), "您使用的不是最新版，请更新到最新版v2.8.0");
}

TEST(Notice, OnlyWebAddressesOpen) {
  EXPECT_TRUE(notice::IsWebAddress("http://example.com/x.zip"));
  EXPECT_TRUE(notice::IsWebAddress("HTTPS://example.com/"));
  EXPECT_FALSE(notice::IsWebAddress("file:///C:/Windows/System32/calc.exe"));
  EXPECT_FALSE(notice::IsWebAddress("C:\\Windows\\notepad.exe"));
  EXPECT_FALSE(notice::IsWebAddress("http://"));
  // A quote or a space refuses the address even though its scheme is accepted.
  EXPECT_FALSE(notice::IsWebAddress("http://x\" -arg"));
  EXPECT_FALSE(notice::IsWebAddress(""));
}

}  // namespace
