#include "online/feedback_window.h"

#include "base/message_box.h"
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
constexpr int kHeight = 207;
constexpr char kSubject[] = "皮肤挂载器反馈";

// Written only on the interface thread, by the contact dialog's confirmation.
std::string g_contact;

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

// Connects, logs in and sends; false for "反馈失败".
bool SendFeedback(HWND w) {
  deploy::Settings d = deploy::Load();
  smtp::ServerSettings server;
  server.host = d.mailServer;
  server.port = d.mailPort;
  server.user = d.mailAccount;
  server.password = DecipheredPassword(d);
  server.allowPlaintextLogin = d.mailAllowPlaintextLogin;
  server.pinnedCertificateSha256 = d.mailCertificateSha256;

  smtp::Client client;
  HCURSOR old = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
  bool sent = client.Connect(std::move(server)) == 1;
  if (sent) {
    std::string body = mail::FeedbackBody(modal_dialog::ControlText(GetDlgItem(w, kSuggestionId)),
                                          modal_dialog::ControlText(GetDlgItem(w, kNameId)), g_contact);
    sent = client.SendMail(kSubject, body, d.mailRecipient, d.mailSender).empty();
  }
  SetCursor(old);
  return sent;
}

void OnSubmit(HWND w) {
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
  if (SendFeedback(w)) {
    ui::ShowMessage("谢谢您宝贵的建议，我们会第一时间看您给出的建议！", MB_ICONINFORMATION);
  } else {
    ui::ShowMessage("反馈失败", MB_ICONERROR);
  }
}

INT_PTR CALLBACK DialogProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(w);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAnonymousId:
          if (HIWORD(wParam) == BN_CLICKED) OnAnonymousClicked(w);
          return TRUE;
        case kSubmitId:
          if (HIWORD(wParam) == BN_CLICKED) OnSubmit(w);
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

void ShowModal(HWND owner) { modal_dialog::Run(owner, DialogProc, 0); }

const std::string& ContactText() { return g_contact; }

}  // namespace feedback_window
