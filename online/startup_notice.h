// Reading the Notice page and offering the newer version: the startup
// worker's last steps, run on its thread once the main window is usable.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

#include "online/notice_fields.h"

namespace startup_notice {

// The whole fetch ends by then, whatever the server does (silent, slow,
// trickling): the notice is late or missing, never the program.
inline constexpr DWORD kFetchDeadlineMs = 10000;
// A Notice page is a few lines; anything longer is not it.
inline constexpr size_t kMaxPageBytes = 64 * 1024;

struct Notice {
  notice::Fields fields;   // empty when the page could not be fetched
  std::string statusText;  // "公告:" + notice; for the status bar's panel 0
};

// Fetches the Notice page of the deployment settings and takes its fields.
// Only a whole page that the server answered with status 200 within the
// deadline and the size limit counts; anything else gives empty fields.
// Never fails and never shows anything.
Notice FetchNotice();

// Asks "您使用的不是最新版，请更新到最新版v…" (Yes/No, error icon) when the
// page named a version number other than the running one. Returns when
// there is nothing to ask or the user declines. On Yes it hands the download
// address to the shell (only an http:// or https:// address); then, when
// `closeProgram` is given, it asks the program to close the way its "退出"
// item closes it (the tray icon and the scratch folder are cleaned up and
// the program ends with exit code 0) and returns; without it the process
// ends at once with exit code 0.
void RunUpdatePrompt(const notice::Fields& fields, const std::function<void()>& closeProgram = nullptr);

}  // namespace startup_notice
