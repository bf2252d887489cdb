// The diagnostics a player copies for support: the user's name is kept out
// of every path, in the long form of the profile folder and in the short
// form the system gives it.
#include "app/diagnostics_report.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/diagnostic_log.h"
#include "base/program_paths.h"
#include "tests/support/files.h"

namespace {

// The last folder name of a path.
std::string LastName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

class DiagnosticsReportTest : public testing::TestWithParam<const char*> {
 protected:
  DiagnosticsReportTest() {
    GetEnvironmentVariableA("USERPROFILE", saved_, sizeof saved_);
    diagnostic_log::SetFile(root_ / "日志.txt");
  }
  ~DiagnosticsReportTest() override {
    SetEnvironmentVariableA("USERPROFILE", saved_);
    diagnostic_log::SetFile({});
    paths::SetGameFolder({});
  }

  test_support::TempFolder root_;
  char saved_[MAX_PATH] = {};
};

// A profile folder of the test's own stands for the player's; the game
// folder was stored in its short form, and the log names both forms.
TEST_P(DiagnosticsReportTest, MasksTheProfileFolderInBothForms) {
  const std::string profile = root_ / GetParam();
  ASSERT_TRUE(test_support::MakeFolders(profile + "\\Games"));
  char shortPath[MAX_PATH] = {};
  DWORD n = GetShortPathNameA(profile.c_str(), shortPath, sizeof shortPath);
  ASSERT_TRUE(n > 0 && n < sizeof shortPath);
  const std::string longName = LastName(profile);
  const std::string shortName = LastName(shortPath);
  ASSERT_NE(shortName, longName);  // the name is no 8.3 name
  SetEnvironmentVariableA("USERPROFILE", profile.c_str());
  paths::SetGameFolder(std::string(shortPath) + "\\Games\\英雄联盟");
  diagnostic_log::Write("导入皮肤", profile + "\\Desktop\\a.zip", "完成");
  diagnostic_log::Write("导入皮肤", std::string(shortPath) + "\\Desktop\\b.zip", "完成");

  const std::string text = diagnostics_report::Text();
  EXPECT_NE(text.find("\\<用户名>\\Games\\英雄联盟\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\\<用户名>\\Desktop\\a.zip\t完成"), std::string::npos) << text;
  EXPECT_NE(text.find("\\<用户名>\\Desktop\\b.zip\t完成"), std::string::npos) << text;
  EXPECT_EQ(text.find("\\" + longName + "\\"), std::string::npos) << text;
  EXPECT_EQ(text.find("\\" + shortName + "\\"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Names, DiagnosticsReportTest, testing::Values("ZhangSanFeng", "张三丰"),
                         [](const auto& info) { return std::string(info.index == 0 ? "latin" : "chinese"); });

}  // namespace
