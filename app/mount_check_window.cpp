/*
 * Runs a modal window that checks the mounted packages on a background thread and offers a fix for
 * the selected finding. Check starts a thread through StartCheck, which reads the game folder,
 * optionally goes through the data, and posts a Result back; OnCheckDone takes it over and refills
 * the list. OnFix queues a command and waits for kRecheck, which starts the next check. The flags
 * checking_ and fixing_ keep checks and fixes from overlapping, and the form and its thread share
 * only a Run.
 */
#include "app/mount_check_window.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/dpi.h"
#include "base/clipboard.h"
#include "base/message_box.h"
#include "base/program_paths.h"
#include "online/modal_dialog.h"
#include "packages/mount_check.h"
#include "packages/mount_check_scan.h"
#include "packages/operation_queue.h"
#include "packages/package_commands.h"

namespace mount_check_window {
namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 420;

// Posted by the check's thread to the window.
enum : UINT {
  kCheckDone = WM_APP + 1,      // lParam: a Result*, the window deletes it
  kCheckProgress = WM_APP + 2,  // wParam: percent of the data pass
  kRecheck = WM_APP + 3,        // a fix has been carried out
};

struct Result {
  std::vector<mount_check::Finding> findings;
  // Stays false after the quick check and after a cancelled data pass.
  bool dataChecked = false;
  bool cancelled = false;
};

// What the window and its check's thread share: the thread may outlive the
// window, and finds out by the window being gone.
struct Run {
  std::atomic<HWND> dialog{nullptr};
  std::atomic<bool> cancel{false};
};

// Ownership passes to the window only if the post succeeds. With the window gone, or the post
// refused, the result is deleted here.
void PostResult(const std::shared_ptr<Run>& run, Result result) {
  auto* owned = new Result(std::move(result));
  HWND dialog = run->dialog.load();
  if (!dialog || !PostMessageA(dialog, kCheckDone, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

// The check, on a thread of its own: it only reads the game folder.
void StartCheck(const std::shared_ptr<Run>& run, bool withData) {
  // Detached, so closing the window never waits for the disk. The lambda holds its own reference
  // to the Run and no pointer to the form, which may be destroyed first.
  std::thread([run, withData] {
    const std::string game = paths::GameFolder();
    mount_check::State state = mount_check_scan::Read(game);
    Result result;
    if (withData) {
      DWORD lastPost = 0;
      result.cancelled = !mount_check_scan::CheckData(game, state, [&](uint64_t done, uint64_t total) {
        DWORD now = GetTickCount();
        // At most one post per 150 ms, so a fast pass does not flood the message queue. The
        // unsigned subtraction stays right when the tick count wraps, and total > 0 guards the
        // division below: 512 of 2048 posts 25.
        if (total > 0 && now - lastPost >= 150) {
          lastPost = now;
          HWND dialog = run->dialog.load();
          if (dialog) PostMessageA(dialog, kCheckProgress, static_cast<WPARAM>(done * 100 / total), 0);
        }
        // Returning false ends the pass, so a cancel takes effect at the next progress call.
        return !run->cancel.load();
      });
      result.dataChecked = !result.cancelled;
    }
    // Reached after a cancelled pass too: the list is then filled from what state holds by that
    // point.
    result.findings = mount_check::Check(state);
    PostResult(run, std::move(result));
  }).detach();
}

// Builds one list row: package, full-width colon, words, then the fix's label in brackets if it
// has one.
std::string LineOf(const mount_check::Finding& finding) {
  std::string line = finding.package + "：" + finding.words;
  std::string_view fix = mount_check::FixLabel(finding.fix);
  if (!fix.empty()) line += "  [" + std::string(fix) + "]";
  return line;
}

class CheckForm : public modal_dialog::Form {
 public:
  explicit CheckForm(packages::PackageUi& ui) : ui_(ui), run_(std::make_shared<Run>()) {}
  // Covers closing by Enter, where OnOk does not call Stop. A second Stop after OnCancel changes
  // nothing.
  ~CheckForm() override { Stop(); }

  bool OnInit(HWND dialog) override {
    dialog_ = dialog;
    SetWindowTextA(dialog, kTitle);
    modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
    const int inner = kWidth - 34;
    modal_dialog::AddControl(dialog, "STATIC", "每个已挂载皮肤包的检查结果（选中一行可查看详情和修复方法）：", SS_LEFT, -1,
                             12, 10, inner, 20);
    modal_dialog::AddControl(dialog, "LISTBOX", "", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, kFindingsId,
                             12, 32, inner + 6, 190, WS_EX_CLIENTEDGE);
    // A list box does not measure its rows: without an extent set here, long findings could not be
    // scrolled sideways.
    SendDlgItemMessageA(dialog, kFindingsId, LB_SETHORIZONTALEXTENT, dpi::Scale(1200, dpi::Of(dialog)), 0);
    modal_dialog::AddControl(dialog, "EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                             kDetailsId, 12, 228, inner + 6, 80, WS_EX_CLIENTEDGE);
    modal_dialog::AddControl(dialog, "STATIC", kChecking, SS_LEFT, kProgressId, 12, 314, inner, 20);
    const int y = kHeight - 70;
    modal_dialog::AddControl(dialog, "BUTTON", "修复", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kFixId, 12, y, 100, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "检查文件数据", WS_TABSTOP | BS_PUSHBUTTON, kDataPassId, 118, y, 110, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "复制报告", WS_TABSTOP | BS_PUSHBUTTON, kCopyId, 234, y, 100, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "关闭", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, kWidth - 110, y, 80,
                             24);
    // Must come before Check: the thread posts through this handle, and while it is null a result
    // is dropped and checking_ would stay true.
    run_->dialog.store(dialog);
    Check(false);
    return true;
  }

  // Enter closes the window, as 关闭 does.
  bool OnOk(HWND) override { return true; }

  bool OnCancel(HWND) override {
    Stop();
    return true;
  }

  bool OnCommand(HWND dialog, int id, int code) override {
    switch (id) {
      case kFindingsId:
        if (code == LBN_SELCHANGE) ShowSelected();
        return true;
      case kFixId:
        OnFix();
        return true;
      case kDataPassId:
        OnDataPass();
        return true;
      case kCopyId:
        OnCopy();
        return true;
      default:
        return false;
    }
  }

  bool OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR&) override {
    switch (message) {
      case kCheckDone:
        OnCheckDone(reinterpret_cast<Result*>(lParam));
        return true;
      case kCheckProgress:
        SetProgress("正在检查文件数据… " + std::to_string(wParam) + "%");
        return true;
      case kRecheck:
        // Cleared before Check, so that ShowSelected can enable the fix button again when the new
        // findings arrive.
        fixing_ = false;
        EnableWindow(GetDlgItem(dialog_, kDataPassId), TRUE);
        if (!checking_) Check(false);
        return true;
      default:
        return false;
    }
  }

 private:
  // Cancels a running data pass and clears the handle, so a thread that finishes later deletes its
  // result instead of posting it.
  void Stop() {
    run_->cancel.store(true);
    run_->dialog.store(nullptr);
  }

  // Call only while no check is running: both would share one Run, and resetting cancel here would
  // revive a pass the player had just cancelled. During a data pass the button that started it
  // reads 取消 and stops it.
  void Check(bool withData) {
    checking_ = true;
    dataPass_ = withData;
    run_->cancel.store(false);
    SetProgress(withData ? "正在检查文件数据… 0%" : kChecking);
    SetDlgItemTextA(dialog_, kDataPassId, withData ? "取消" : "检查文件数据");
    EnableWindow(GetDlgItem(dialog_, kFixId), FALSE);
    StartCheck(run_, withData);
  }

  void OnCheckDone(Result* posted) {
    std::unique_ptr<Result> result(posted);
    // Both flags are cleared before ShowSelected below, which keeps the fix button disabled while
    // checking_ is set.
    checking_ = false;
    dataPass_ = false;
    findings_ = std::move(result->findings);
    SetDlgItemTextA(dialog_, kDataPassId, "检查文件数据");
    HWND list = GetDlgItem(dialog_, kFindingsId);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // Rows go in the order of findings_, and the list is not sorted, so a row's index is also the
    // finding's index. Selected relies on this.
    for (const mount_check::Finding& finding : findings_) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineOf(finding).c_str()));
    }
    // This row stands for no finding: with findings_ empty, Selected returns nullptr for index 0,
    // so the details stay blank and the fix button disabled.
    if (findings_.empty()) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(mount_check::kAllClear).c_str()));
    }
    std::string done = result->cancelled ? "文件数据的检查已取消。"
                       : result->dataChecked ? "检查完成（含文件数据）。"
                                             : "检查完成。可点“检查文件数据”逐个校验已挂载的皮肤包。";
    SetProgress(done);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the details and the button are refreshed by hand.
    ShowSelected();
  }

  // Null when nothing is selected (LB_ERR is negative) or the row has no finding. The pointer is
  // good only until findings_ is next replaced.
  const mount_check::Finding* Selected() const {
    LRESULT at = SendDlgItemMessageA(dialog_, kFindingsId, LB_GETCURSEL, 0, 0);
    if (at < 0 || static_cast<size_t>(at) >= findings_.size()) return nullptr;
    return &findings_[static_cast<size_t>(at)];
  }

  void ShowSelected() {
    const mount_check::Finding* finding = Selected();
    std::string details = finding ? finding->words + (finding->details.empty() ? "" : "\r\n" + finding->details) : "";
    SetDlgItemTextA(dialog_, kDetailsId, details.c_str());
    std::string_view fix = finding ? mount_check::FixLabel(finding->fix) : std::string_view();
    SetDlgItemTextA(dialog_, kFixId, fix.empty() ? "修复" : std::string(fix).c_str());
    // During a check or a fix the old rows can still be selected and read, but not fixed.
    EnableWindow(GetDlgItem(dialog_, kFixId), !checking_ && !fixing_ && !fix.empty());
  }

  // The fix goes through the same queued command as the menu's; the check
  // runs again once the queue has carried it out. The window says so before
  // the job is queued: the worker may have written the list before this
  // thread gets back here, and until then the old findings would still read
  // as a finished check.
  void OnFix() {
    const mount_check::Finding* finding = Selected();
    if (!finding || checking_ || fixing_) return;
    // Copied, so that the steps below do not depend on the pointer into findings_.
    const std::string package = finding->package;
    const mount_check::Fix fix = finding->fix;
    if (fix == mount_check::Fix::kNone) return;
    // Of the fixes, only pausing asks first here. The question comes before fixing_ is set, so
    // answering No leaves the window as it was.
    if (fix == mount_check::Fix::kPause &&
        ui::ShowMessage("暂停挂载“" + package + "”？", MB_YESNO | MB_ICONQUESTION, ui::kDefaultCaption, dialog_) !=
            IDYES) {
      return;
    }
    fixing_ = true;
    EnableWindow(GetDlgItem(dialog_, kFixId), FALSE);
    EnableWindow(GetDlgItem(dialog_, kDataPassId), FALSE);
    SetProgress("正在修复…");
    switch (fix) {
      case mount_check::Fix::kRemoveLine:
        package_commands::RemoveMissingLine(ui_, package);
        break;
      case mount_check::Fix::kMergeLines:
        package_commands::MergeDuplicateLines(ui_, package);
        break;
      case mount_check::Fix::kPause:
        package_commands::Pause(ui_, package);
        break;
      case mount_check::Fix::kNone:
        break;
    }
    HWND dialog = dialog_;
    // Registered after the command above has been called. The callback captures the window handle,
    // not the form, which may be gone by then, and posts so that the new check starts on the
    // window's thread.
    operation_queue::Program().NotifyWhenIdle([dialog] { PostMessageA(dialog, kRecheck, 0, 0); });
  }

  void OnDataPass() {
    // A check begun under a running fix could read the list before it.
    if (fixing_) return;
    if (checking_) {
      // Only asks the thread to stop; the window stays open and the button's text returns in
      // OnCheckDone. During the quick check dataPass_ is false, and the click does nothing.
      if (dataPass_) run_->cancel.store(true);
      return;
    }
    Check(true);
  }

  void OnCopy() {
    // findings_ holds the last finished check's results, also while another check is running.
    std::string report = mount_check::ReportText(findings_);
    if (clipboard::CopyText(dialog_, report)) {
      ui::ShowMessage(kCopied, MB_ICONINFORMATION, ui::kDefaultCaption, dialog_);
    } else {
      ui::ShowMessage("无法使用剪贴板，请稍后再试。", MB_ICONERROR, ui::kDefaultCaption, dialog_);
    }
  }

  void SetProgress(const std::string& text) { SetDlgItemTextA(dialog_, kProgressId, text.c_str()); }

  packages::PackageUi& ui_;
  std::shared_ptr<Run> run_;
  HWND dialog_ = nullptr;
  std::vector<mount_check::Finding> findings_;
  // Set by Check and cleared by OnCheckDone, both on the window's thread, so it needs no lock.
  bool checking_ = false;
  bool fixing_ = false;  // from the fix's click until the queue has carried it out
  // Tells a data pass, which the button can cancel, from the quick check.
  bool dataPass_ = false;
};

}  // namespace

void ShowModal(HWND owner, packages::PackageUi& ui) {
  CheckForm form(ui);
  modal_dialog::RunForm(owner, form);
}

}  // namespace mount_check_window
