/*
 * Stores values of chosen types and raw bytes under a real key of the current user and checks what
 * registry::ReadTextValue gives back. The fixture creates the key before each case and deletes it
 * afterwards. Set writes the bytes exactly as given, so each case decides whether its data ends in
 * a zero.
 */
#include "desktop/registry_access.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

class RegistryAccessTest : public testing::Test {
 protected:
  // A key of this process's own: the cases run side by side in separate
  // processes and must not delete each other's key.
  void SetUp() override {
    subKey_ = "Software\\MumianTest\\LOL-" + std::to_string(GetCurrentProcessId());
    fullKey_ = "HKEY_CURRENT_USER\\" + subKey_;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, subKey_.c_str(), &key_), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteKeyA(HKEY_CURRENT_USER, subKey_.c_str());
  }
  void Set(const char* name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
  // The same key in two forms: subKey_ for Windows calls that take the root as a handle, fullKey_
  // for the reader, which takes the root as text.
  std::string subKey_, fullKey_;
};

TEST_F(RegistryAccessTest, ReadsTextWithoutTerminatingZero) {
  Set("InstallPath", REG_SZ, "D:\\腾讯游戏\\英雄联盟\0"s);
  EXPECT_EQ(registry::ReadTextValue(fullKey_, "InstallPath"), "D:\\腾讯游戏\\英雄联盟");
}

TEST_F(RegistryAccessTest, DataWithoutZeroComesBackWhole) {
  Set("Raw", REG_BINARY, "abc");
  EXPECT_EQ(registry::ReadTextValue(fullKey_, "Raw"), "abc");
}

TEST_F(RegistryAccessTest, ZeroInTheMiddleCutsTheText) {
  // The s suffix keeps the inner zero: 6 bytes are stored, where a plain literal would give 2.
  Set("Cut", REG_SZ, "ab\0cd\0"s);
  EXPECT_EQ(registry::ReadTextValue(fullKey_, "Cut"), "ab");
}

TEST_F(RegistryAccessTest, ExpandableStringIsNotExpanded) {
  Set("Expand", REG_EXPAND_SZ, "%WINDIR%\\x\0"s);
  EXPECT_EQ(registry::ReadTextValue(fullKey_, "Expand"), "%WINDIR%\\x");
}

TEST_F(RegistryAccessTest, FailuresGiveEmptyText) {
  // This value exists, so the lower-case root below fails on its spelling, not for want of data.
  Set("InstallPath", REG_SZ, "D:\\x\0"s);
  EXPECT_EQ(registry::ReadTextValue(fullKey_, "Missing"), "");
  EXPECT_EQ(registry::ReadTextValue("hkey_current_user\\" + subKey_, "InstallPath"), "");
  EXPECT_EQ(registry::ReadTextValue("HKEY_CURRENT_USER\\Software\\MumianTest\\Nothing", "InstallPath"), "");
  EXPECT_EQ(registry::ReadTextValue("HKEY_CURRENT_USER", "InstallPath"), "");
}

TEST_F(RegistryAccessTest, EmptyValueGivesEmptyText) {
  Set("Empty", REG_SZ, ""s);
  EXPECT_EQ(registry::ReadTextValue(fullKey_, "Empty"), "");
}

}  // namespace
