// The INI reader against the system's own profile functions: for every
// section and key of a file with hand-made quirks, both give the same value.
#include <windows.h>
#include <gtest/gtest.h>

#include "base/ini_text.h"
#include "tests/support/files.h"

namespace {

TEST(IniTextProfileTest, AgreesWithGetPrivateProfileString) {
  const std::string file =
      "; comment\r\n[Ahri.zip]\r\n值=九尾妖狐 - 阿狸\r\n[Empty.zip]\r\n值=\r\n"
      "  [ Spaced.zip ]  \r\n  值  =  padded value  \r\n[Quoted.zip]\r\n值=\"quoted\"\r\n"
      "[Single.zip]\r\n值='single'\r\n[Half.zip]\r\n值=\"half\r\n[[Skin]Ahri.zip]\r\n值=brackets\r\n"
      "[Dup.zip]\r\n值=first\r\n[Dup.zip]\r\n值=second\r\n[Unix.zip]\n值=line feeds\n";
  test_support::TempFolder folder;
  std::string path = folder / "英雄名.ini";
  ASSERT_TRUE(test_support::WriteBytes(path, file));
  ini::Snapshot snapshot(file);
  const char* sections[] = {"Ahri.zip", "ahri.ZIP",   "Empty.zip", "Spaced.zip", "Quoted.zip", "Single.zip",
                            "Half.zip", "[Skin]Ahri.zip", "Dup.zip", "Unix.zip", "Missing.zip"};
  for (const char* section : sections) {
    char value[10240] = {};
    GetPrivateProfileStringA(section, "值", "\x01missing", value, sizeof value, path.c_str());
    std::string system = value;
    std::string ours = snapshot.Find(section, "值").value_or("\x01missing");
    EXPECT_EQ(ours, system) << section;
  }
}

}  // namespace
