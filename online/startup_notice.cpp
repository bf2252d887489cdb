#include "online/startup_notice.h"

#include "base/message_box.h"
#include "base/program_paths.h"
#include "base/version.h"
#include "base/shell_open.h"
#include "base/text.h"
#include "online/deploy_settings.h"
#include "online/http_fetch.h"

namespace startup_notice {

Notice FetchNotice() {
  Notice n;
  std::string address = deploy::Load().noticeAddress;
  std::string page;
  if (!address.empty()) page = http::DecodePageText(http::PageTextFetch(address, kFetchTimeoutMs));
  n.fields = notice::ParseFields(page);
  n.statusText = notice::StatusText(n.fields);
  return n;
}

void RunUpdatePrompt(const notice::Fields& fields, const std::function<void()>& closeProgram) {
  if (!notice::ShouldOfferUpdate(fields, product::kVersion)) return;
  if (ui::ShowMessage(notice::UpdateQuestion(fields), MB_YESNO | MB_ICONERROR) != IDYES) return;
  // The address comes from the network: anything but a web address is
  // dropped without a word rather than handed to the shell.
  std::string address = text::Trim(fields.download);
  if (notice::IsWebAddress(address)) shell_open::Open(address);
  if (closeProgram) closeProgram();
  ExitProcess(0);
}

}  // namespace startup_notice
