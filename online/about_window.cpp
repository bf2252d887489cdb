/*
 * Builds the About dialog's controls in code when WM_INITDIALOG arrives and answers its commands
 * until it is closed. The feedback button runs a second modal window owned by this one, so this
 * procedure gets control back only when that window has closed.
 */
#include "online/about_window.h"

#include "online/deploy_settings.h"
#include "online/feedback_window.h"
#include "online/group_links.h"
#include "online/modal_dialog.h"

namespace about_window {
namespace {

constexpr int kWidth = 278;
constexpr int kHeight = 164;

void OnInitDialog(HWND w) {
  SetWindowTextA(w, kTitle);
  modal_dialog::SizeAndCentre(w, kWidth, kHeight);
  group_links::AddGroupLinks(w, group_links::kAboutPlacement, {kGroupLabelId, kPicture1Id, kPicture2Id});
  modal_dialog::AddControl(w, "BUTTON", "反馈", WS_TABSTOP | BS_PUSHBUTTON, kFeedbackId, 96, 81, 80, 24);
  // The settings are loaded at each opening, so a changed label shows the next time the window
  // opens.
  modal_dialog::AddControl(w, "STATIC", deploy::Load().websiteLabel, SS_LEFT, kWebsiteId, 86, 117, 100, 24);
}

INT_PTR CALLBACK DialogProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(w);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kFeedbackId && HIWORD(wParam) == BN_CLICKED) {
        feedback_window::ShowModal(w);
        return TRUE;
      }
      // Esc and the close box arrive as IDCANCEL although no control added here has that id.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(w, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (control == GetDlgItem(w, kGroupLabelId) || control == GetDlgItem(w, kWebsiteId)) {
        // For this message the dialog procedure's own return value is the background brush; FALSE
        // leaves the default colours.
        return modal_dialog::TransparentLabel(reinterpret_cast<HDC>(wParam));
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void ShowModal(HWND owner) { modal_dialog::Run(owner, DialogProc, 0); }

}  // namespace about_window
