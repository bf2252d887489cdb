#include "online/feedback_window.h"

#include <functional>
#include <memory>
#include <mutex>

#include "base/message_box.h"
#include "base/win_handles.h"
#include "online/contact_dialog.h"
#include "online/deploy_settings.h"
#include "online/mail_message.h"
#include "online/mail_password.h"
#include "online/md5_digest.h"
#include "online/modal_dialog.h"
#include "online/smtp_client.h"

namespace feedback_window {
namespace {

constexpr int kWidth = 306;
constexpr int kHeight = 231;
constexpr char kSubject[] = "皮肤挂载器反馈";
// Posted by the sending thread when the exchange has ended.
constexpr UINT kSendDoneMessage = WM_APP + 1;

// Written only on the interface thread, by the contact dialog's confirmation.
std::string g_contact;
// Set once at start, before any window; called by sending threads.
std::function<std::string()> g_diagnostics;

void OnInitDialog(HWND w) {
  SetWindowTextA(w, kTitle);
  modal_dialog::SizeAndCentre(w, kWidth, kHeight);
  using modal_dialog::AddControl;
  AddControl(w, "EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, kSuggestionId,
             0, 0, 300, 144, WS_EX_CLIENTEDGE);
  AddControl(w, "STATIC", "名字:", SS_LEFT | SS_CENTERIMAGE, kNameLabelId, 6, 148, 42, 24);
  AddControl(w, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, kNameId, 37, 151, 80, 20, WS_EX_CLIENTEDGE);
  AddControl(w, "BUTTON", "匿名", WS_TABSTOP | BS_AUTOCHECKBOX, kAnonymousId, 128, 149, 44, 24);
  AddControl(w, "BUTTON", "提交", WS_TABSTOP | BS_PUSHBUTTON, kSubmitId, 202, 149, 80, 24);
  // Off unless the player ticks it: the mail then also carries what support
  // needs to know about the setup (never a password or a user name).
  AddControl(w, "BUTTON", "附带诊断信息", WS_TABSTOP | BS_AUTOCHECKBOX, kDiagnosticsId, 6, 176, 150, 20);
}

void OnAnonymousClicked(HWND w) {
  HWND name = GetDlgItem(w, kNameId);
  if (IsDlgButtonChecked(w, kAnonymousId) == BST_CHECKED) {
    SetWindowTextA(name, "匿名");
    EnableWindow(name, FALSE);
  } else {
    SetWindowTextA(name, "");
    EnableWindow(name, TRUE);
  }
}

std::string DecipheredPassword(const deploy::Settings& d) {
  mail::PasswordCipher cipher;
  cipher.digestPlace = d.mailDigestPlace;
  cipher.mask = static_cast<unsigned char>(d.mailMask);
  return mail::DecipherPassword(d.mailStoredPassword, mail::Md5DigestText(d.mailPasswordKey), cipher);
}

void ShowResult(bool sent) {
  if (sent) {
    ui::ShowMessage("谢谢您宝贵的建议，我们会第一时间看您给出的建议！", MB_ICONINFORMATION);
  } else {
    ui::ShowMessage("反馈失败", MB_ICONERROR);
  }
}

// One mail on its way, shared by the Feedback window and the thread that
// sends it; whoever lets go last frees it. The result is told exactly once:
// in the window while it is open, else by an ownerless box (the mail may
// well have gone, and the player asked for it).
struct Send {
  // Set before the thread starts; read only by it.
  smtp::ServerSettings server;
  std::string body, recipient, sender;
  // When "附带诊断信息" was ticked: made here, on the sending thread (it
  // reads the diagnostics log), and appended to the body.
  std::function<std::string()> diagnostics;

  std::mutex lock;
  HWND window = nullptr;  // the Feedback window until it is destroyed
  enum class Result { kPending, kSent, kFailed } result = Result::kPending;
  bool told = false;  // the result box has been shown or is being shown

  // Takes the telling of a result that has come and is not told yet.
  bool TakeResult(bool& sent) {
    std::lock_guard<std::mutex> hold(lock);
    if (result == Result::kPending || told) return false;
    told = true;
    sent = result == Result::kSent;
    return true;
  }
};

// What one open Feedback window keeps.
struct WindowState {
  std::shared_ptr<Send> sending;  // the mail on its way from this window, if any
};

DWORD WINAPI SendMain(void* parameter) {
  std::unique_ptr<std::shared_ptr<Send>> handoff(static_cast<std::shared_ptr<Send>*>(parameter));
  std::shared_ptr<Send> send = std::move(*handoff);
  bool sent = false;
  if (send->diagnostics) send->body += "\r\n\r\n" + send->diagnostics();
  {
    smtp::Client client;
    if (client.Connect(std::move(send->server)) == 1) {
      sent = client.SendMail(kSubject, send->body, send->recipient, send->sender).empty();
    }
  }
  bool tellHere = false;
  {
    std::lock_guard<std::mutex> hold(send->lock);
    send->result = sent ? Send::Result::kSent : Send::Result::kFailed;
    // Posted, never sent: this thread does not wait on the interface thread.
    if (!send->window || !PostMessageA(send->window, kSendDoneMessage, 0, 0)) {
      tellHere = !send->told;
      send->told = true;
    }
  }
  if (tellHere) ShowResult(sent);
  return 0;
}

// Null before WM_INITDIALOG has stored it.
WindowState* StateOf(HWND w) { return reinterpret_cast<WindowState*>(GetWindowLongPtrA(w, DWLP_USER)); }

// While a mail is on its way the button is disabled and says so.
void ShowSending(HWND w, bool sending) {
  HWND submit = GetDlgItem(w, kSubmitId);
  SetWindowTextA(submit, sending ? kSendingText : "提交");
  EnableWindow(submit, !sending);
}

// Starts the mail on a thread of its own; false when it could not start.
bool StartSending(HWND w, WindowState& state) {
  deploy::Settings d = deploy::Load();
  auto send = std::make_shared<Send>();
  send->server.host = d.mailServer;
  send->server.port = d.mailPort;
  send->server.user = d.mailAccount;
  send->server.password = DecipheredPassword(d);
  send->server.allowPlaintextLogin = d.mailAllowPlaintextLogin;
  send->server.pinnedCertificateSha256 = d.mailCertificateSha256;
  // The boxes are read here: the sending thread never touches the window.
  send->body = mail::FeedbackBody(modal_dialog::ControlText(GetDlgItem(w, kSuggestionId)),
                                  modal_dialog::ControlText(GetDlgItem(w, kNameId)), g_contact);
  if (IsDlgButtonChecked(w, kDiagnosticsId) == BST_CHECKED && g_diagnostics) send->diagnostics = g_diagnostics;
  send->recipient = d.mailRecipient;
  send->sender = d.mailSender;
  send->window = w;

  auto* handoff = new std::shared_ptr<Send>(send);
  win::UniqueKernelObject thread(CreateThread(nullptr, 0, SendMain, handoff, 0, nullptr));
  if (!thread.get()) {
    delete handoff;
    return false;
  }
  state.sending = std::move(send);
  ShowSending(w, true);
  return true;
}

void OnSubmit(HWND w, WindowState& state) {
  // The button is disabled meanwhile, but a click may already be queued.
  if (state.sending) return;
  if (GetWindowTextLengthA(GetDlgItem(w, kSuggestionId)) == 0) {
    ui::ShowMessage("内容不能为空！", 0);
    return;
  }
  if (GetWindowTextLengthA(GetDlgItem(w, kNameId)) == 0) {
    ui::ShowMessage("名字不能为空！", 0);
    return;
  }
  std::string contact;
  if (contact_dialog::Ask(w, kContactPrompt, kContactPrompt, kContactPreset, contact)) g_contact = contact;
  if (g_contact == kContactPreset) {
    ui::ShowMessage(kContactPrompt, MB_ICONERROR);
    return;
  }
  if (!StartSending(w, state)) ShowResult(false);
}

void OnSendDone(HWND w, WindowState& state) {
  std::shared_ptr<Send> send = std::move(state.sending);
  ShowSending(w, false);
  bool sent = false;
  if (send && send->TakeResult(sent)) ShowResult(sent);
}

// The window goes while a mail may still be on its way: the sending thread
// tells the result itself from now on.
void OnDestroy(WindowState& state) {
  if (!state.sending) return;
  std::lock_guard<std::mutex> hold(state.sending->lock);
  state.sending->window = nullptr;
}

INT_PTR CALLBACK DialogProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(w, DWLP_USER, lParam);
      OnInitDialog(w);
      return TRUE;
    case kSendDoneMessage:
      if (WindowState* state = StateOf(w)) OnSendDone(w, *state);
      return TRUE;
    case WM_SETCURSOR:
      // Working in the background: the window still takes input.
      if (StateOf(w) && StateOf(w)->sending && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32650)));  // IDC_APPSTARTING
        SetWindowLongPtrA(w, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (WindowState* state = StateOf(w)) OnDestroy(*state);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAnonymousId:
          if (HIWORD(wParam) == BN_CLICKED) OnAnonymousClicked(w);
          return TRUE;
        case kSubmitId:
          if (HIWORD(wParam) == BN_CLICKED && StateOf(w)) OnSubmit(w, *StateOf(w));
          return TRUE;
        case IDCANCEL:
          EndDialog(w, IDCANCEL);
          return TRUE;
        default:
          return FALSE;  // Enter in the name box (IDOK) does nothing
      }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(w, kNameLabelId)) {
        return modal_dialog::TransparentLabel(reinterpret_cast<HDC>(wParam));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowModal(HWND owner) {
  WindowState state;
  modal_dialog::Run(owner, DialogProc, reinterpret_cast<LPARAM>(&state));
  // A result that came after the window's last message was handled.
  bool sent = false;
  if (state.sending && state.sending->TakeResult(sent)) ShowResult(sent);
}

void SetDiagnostics(std::function<std::string()> diagnostics) { g_diagnostics = std::move(diagnostics); }

const std::string& ContactText() { return g_contact; }

}  // namespace feedback_window
