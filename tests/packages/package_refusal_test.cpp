// What a refused package's box says, and the question for a package whose
// only fault is a wrong checksum.
#include "packages/package_refusal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/named_case.h"

namespace {

using archive_extraction::Failure;
using archive_extraction::Outcome;

struct WordsCase : test_support::NamedCase {
  Outcome outcome;
  std::string words;
  uint16_t method = 0;
};

class RefusalWords : public testing::TestWithParam<WordsCase> {};

TEST_P(RefusalWords, NameTheCause) {
  Failure failure;
  failure.outcome = GetParam().outcome;
  failure.method = GetParam().method;
  EXPECT_EQ(package_refusal::Words(failure), GetParam().words);
}

#define METHOD_WORDS(name) "压缩方式不受游戏支持（" name "），请用 ZIP 的“存储”或“Deflate”方式重新压缩后再导入"

INSTANTIATE_TEST_SUITE_P(Cases, RefusalWords,
                         testing::Values(WordsCase{{"checksum"}, Outcome::kDamaged, "校验失败，文件可能下载不完整"},
                                         WordsCase{{"unsafe"}, Outcome::kUnsafeEntry, "文件名不安全，可能是恶意文件"},
                                         WordsCase{{"cut_short"}, Outcome::kUnreadable, "压缩包不完整"},
                                         WordsCase{{"not_gbk"}, Outcome::kNameNotGbk, "文件名含有本程序无法处理的字符"},
                                         // Whole, yet not for the game: how to pack it again.
                                         WordsCase{{"deflate64"}, Outcome::kUnsupportedMethod, METHOD_WORDS("Deflate64"), 9},
                                         WordsCase{{"bzip2"}, Outcome::kUnsupportedMethod, METHOD_WORDS("BZip2"), 12},
                                         WordsCase{{"lzma"}, Outcome::kUnsupportedMethod, METHOD_WORDS("LZMA"), 14},
                                         WordsCase{{"ppmd"}, Outcome::kUnsupportedMethod, METHOD_WORDS("PPMd"), 98},
                                         WordsCase{{"other_method"}, Outcome::kUnsupportedMethod, METHOD_WORDS("方式 6"), 6},
                                         WordsCase{{"password"}, Outcome::kEncrypted,
                                                   "皮肤包有密码，游戏无法读取，请解压后重新压缩（不设密码）再导入"},
                                         // Not the package's fault: the caller keeps its own message.
                                         WordsCase{{"write_failed"}, Outcome::kWriteFailed, ""},
                                         WordsCase{{"ok"}, Outcome::kOk, ""}),
                         test_support::CaseName());

TEST(Refusal, NamesPackageAndEntryAndKeepsTheIncompatibilityText) {
  Failure unsafe{Outcome::kUnsafeEntry, "../../evil.dll", false};
  EXPECT_EQ(package_refusal::Refusal("a.zip", unsafe, "INCOMPATIBLE"),
            "皮肤包未导入。\r\n\r\n皮肤包：a.zip\r\n文件：../../evil.dll\r\n原因：文件名不安全，可能是恶意文件");
  Failure damaged{Outcome::kDamaged, "DATA/x.dds", false};
  EXPECT_EQ(package_refusal::Refusal("a.zip", damaged, "INCOMPATIBLE"),
            "皮肤包已损坏，未导入。请重新下载后再拖入。\r\n\r\n皮肤包：a.zip\r\n文件：DATA/x.dds\r\n原因：校验失败，文件可能下载不完整");
  // An archive that cannot be read at all has always been refused with the
  // incompatibility message; it stays, with the detail below it.
  Failure cut{Outcome::kUnreadable, "", false};
  EXPECT_EQ(package_refusal::Refusal("b.zip", cut, "INCOMPATIBLE"), "INCOMPATIBLE\r\n\r\n皮肤包：b.zip\r\n原因：压缩包不完整");
}

struct AnsweringUi : packages::PackageUi {
  int Show(std::string_view text, unsigned flags) override {
    shown = text;
    shownFlags = flags;
    return answer;
  }
  void RefreshList() override {}
  void ShowStatus(std::string_view) override {}
  void ClearStatus() override {}
  void AskAboutConflicts(packages::ConflictQuestion) override {}
  void SetsChanged() override {}
  int answer = 0;
  std::string shown;
  unsigned shownFlags = 0;
};

TEST(ImportAnyway, AsksWithNoAsTheDefault) {
  for (int answer : {6 /*IDYES*/, 7 /*IDNO*/, 2 /*IDCANCEL*/}) {
    AnsweringUi ui;
    ui.answer = answer;
    EXPECT_EQ(package_refusal::AskImportAnyway(ui, "a.zip", "DATA/x.dds"), answer == 6);
    EXPECT_EQ(ui.shownFlags, 0x4u | 0x20u | 0x100u);  // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
    EXPECT_NE(ui.shown.find("a.zip"), std::string::npos);
    EXPECT_NE(ui.shown.find("DATA/x.dds"), std::string::npos);
    EXPECT_NE(ui.shown.find("仍要导入吗？"), std::string::npos);
  }
}

}  // namespace
