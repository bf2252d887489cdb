// The program with its built-in engine image damaged: it starts as usual,
// with the system's look, and says nothing about it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/version.h"
#include "tests/driver/program_driver.h"

namespace {

using driver::Program;
using driver::Sandbox;

// Overwrites "MZ" of the engine image embedded in the program file.
bool DamageEngineImage(const std::string& programPath) {
  std::string engine = test_support::ReadBytes(test_support::ToWindowsPath(MUMIAN_THEME_ENGINE_DLL));
  std::string program = test_support::ReadBytes(programPath);
  if (engine.empty()) return false;
  size_t at = program.find(engine);
  if (at == std::string::npos) return false;
  program[at] = 'X';
  program[at + 1] = 'X';
  return test_support::WriteBytes(programPath, program);
}

TEST(ThemeAttachmentTest, DamagedEngineImageStartsWithTheSystemLook) {
  Sandbox sandbox;
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  Program program(sandbox);
  ASSERT_TRUE(DamageEngineImage(sandbox.ProgramPath("MumianSkinMounter.exe")));
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  EXPECT_EQ(program.Caption(), "木棉皮肤挂载器 V" + std::string(product::kVersion));
  EXPECT_EQ(program.StatusText(), "公告:");
  EXPECT_TRUE(program.MessageBoxes().empty());
  EXPECT_TRUE(program.Running());
}

}  // namespace
