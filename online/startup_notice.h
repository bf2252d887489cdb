// The first and the last step of the startup worker: reading the Notice page
// and offering the newer version. Both run on the worker's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "online/notice_fields.h"

namespace startup_notice {

// Connect, send and receive time-outs of the notice request: a server that
// swallows the connection delays the start by seconds, not minutes.
inline constexpr DWORD kFetchTimeoutMs = 5000;

struct Notice {
  notice::Fields fields;   // empty when the page could not be fetched
  std::string statusText;  // "公告:" + notice; for the status bar's panel 0
};

// Fetches the Notice page of the deployment settings and takes its fields.
// Never fails: an unreachable or empty page gives empty fields.
Notice FetchNotice();

// Asks "您使用的不是最新版，请更新到最新版v…" (Yes/No, error icon) when the
// page named a version other than the running one. Returns when there is
// nothing to ask or the user declines. On Yes it hands the download address
// to the shell (only an http:// or https:// address) and ends the program
// with exit code 0: `closeProgram`, when given, runs first (the main window
// closes the way its "退出" item closes it, so the tray icon and the scratch
// folder are cleaned up), then the process ends.
void RunUpdatePrompt(const notice::Fields& fields, const std::function<void()>& closeProgram = nullptr);

}  // namespace startup_notice
