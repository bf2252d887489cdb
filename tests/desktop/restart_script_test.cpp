#include "desktop/restart_script.h"

#include <gtest/gtest.h>

namespace {

TEST(RestartScriptTest, FillsNameAndDelayIntoTheTemplate) {
  EXPECT_EQ(restart_script::Build("MUMIAN~1.EXE", 2),
            "@echo off \r\n@ping 127.0.0.1 -n 2 >nul\r\nstart \"\" \"MUMIAN~1.EXE\"\r\ndel Restart.bat");
}

TEST(RestartScriptTest, TemplateIsSeventyEightBytesBeforeFilling) {
  // "<文件名>" is 8 bytes and "秒数" 4 in GBK; filled with themselves the
  // script keeps the template's length.
  EXPECT_EQ(restart_script::Build("<文件名>", 0).size(), 78u - 4u + 1u);
}

TEST(RestartScriptTest, PercentInNameCannotExpandVariables) {
  EXPECT_EQ(restart_script::Build("a%PATH%b.exe", 2),
            "@echo off \r\n@ping 127.0.0.1 -n 2 >nul\r\nstart \"\" \"a%%PATH%%b.exe\"\r\ndel Restart.bat");
}

TEST(RestartScriptTest, ChineseNameKeptByteForByte) {
  std::string script = restart_script::Build("木棉皮肤挂载器.exe", 2);
  EXPECT_NE(script.find("start \"\" \"木棉皮肤挂载器.exe\"\r\n"), std::string::npos);
}

// The whole path stays one argument whatever it holds.
TEST(RestartScriptTest, CommandLineQuotesThePathTwiceForCmd) {
  EXPECT_EQ(restart_script::CommandLine("C:\\Program Files (x86)\\木棉 (1)\\Restart.bat"),
            "cmd.exe /d /v:off /s /c \"\"C:\\Program Files (x86)\\木棉 (1)\\Restart.bat\"\"");
}

// The restarting copy names itself on the new copy's command line, which
// waits for it to end before its single-instance check.
TEST(RestartScriptTest, HandOverFollowsTheQuotedNameAndReadsBack) {
  restart_script::HandOver handOver{4242, 133818912345678901ull};
  std::string arguments = restart_script::HandOverArguments(handOver);
  EXPECT_EQ(restart_script::Build("a%b.exe", 2, arguments),
            "@echo off \r\n@ping 127.0.0.1 -n 2 >nul\r\nstart \"\" \"a%%b.exe\" --wait-for 4242:133818912345678901\r\n"
            "del Restart.bat");
  auto back = restart_script::ParseHandOver(arguments);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->processId, 4242u);
  EXPECT_EQ(back->creationTime, 133818912345678901ull);
}

TEST(RestartScriptTest, CommandLinesWithoutAWholeHandOverCarryNone) {
  for (const char* line : {"", "--wait-for", "--wait-for x:1", "--wait-for 12", "--wait-for 12:", "--wait-for :5",
                           "--wait-for 99999999999:1", "--wait-for 1:99999999999999999999999"}) {
    EXPECT_FALSE(restart_script::ParseHandOver(line).has_value()) << line;
  }
}

}  // namespace
