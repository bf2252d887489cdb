#include "online/startup_notice.h"

#include "base/message_box.h"
#include "base/program_paths.h"
#include "base/version.h"
#include "base/shell_open.h"
#include "base/text.h"
#include "online/deploy_settings.h"
#include "online/http_fetch.h"

namespace startup_notice {

namespace {

// The page as text, or empty when it does not count: an error page, a page
// cut short or too long, or no answer within the deadline.
std::string FetchPageText(const std::string& address) {
  http::FetchRequest request;
  request.address = address;
  request.deadlineMs = kFetchDeadlineMs;
  request.maxBodyBytes = kMaxPageBytes;
  http::FetchResult result = http::PageFetch(request);
  if (result.status != 200 || !result.whole) return {};
  // Text up to the first zero byte, as the page text fetch takes it.
  std::string body = std::move(result.body);
  size_t zero = body.find('\0');
  if (zero != std::string::npos) body.resize(zero);
  return http::DecodePageText(body);
}

}  // namespace

Notice FetchNotice() {
  Notice n;
  std::string address = deploy::Load().noticeAddress;
  std::string page;
  if (!address.empty()) page = FetchPageText(address);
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
  if (closeProgram) {
    closeProgram();
    return;
  }
  ExitProcess(0);
}

}  // namespace startup_notice
