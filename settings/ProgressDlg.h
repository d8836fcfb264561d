#pragma once
// The modeless waiting window of long jobs ("请等待..."): a status line, a progress bar, a stop
// button whose effect the creator's mode decides, and a collapsible log of the status lines.
// The window deletes itself when it is destroyed and clears its creator's pointer.
#include "pageframe/PageCommands.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TextProgressCtrl.h"

enum : UINT {
  IDD_PROGRESS = 102,
  IDC_PROGRESS_BAR = 1000,
  IDC_PROGRESS_STATUS = 1003,
  IDC_PROGRESS_LOG = 10320,
  IDC_PROGRESS_DETAILS = 10321,
};

// What the stop button does.
enum ProgressMode : int {
  PROGRESS_FORMULA_JOB = 3,        // stops the formula job and closes
  PROGRESS_PROCESSING = 4,         // asks while the frame's processing flag is set, then closes
  PROGRESS_PLAIN = 5,              // closes
  PROGRESS_CONFIRMED_FORMULA = 6,  // asks first (unless told not to), stops the formula job, closes
  PROGRESS_HIDE = 999,             // only hides; the job goes on
};

class CProgressDlg : public CTevBaseDialog {
 public:
  // `ownerSlot` is the creator's pointer to this dialog; the dialog clears it when it goes.
  CProgressDlg(int value, CProgressDlg** ownerSlot, CWnd* parent, BOOL details);
  // Creates the window modelessly (the mode is set before).
  BOOL CreateModeless(CWnd* parent) override;

  void SetPos(float fraction);
  void SetStatusText(LPCSTR text);
  void SetStopAllowed(BOOL allowed);
  // True while the click block is set and the message is a left-button press.
  BOOL BlocksClick(const MSG& msg) const { return m_nClickBlock && msg.message == WM_LBUTTONDOWN; }
  // The workers' callback: a text for the status line; done of total moves the bar (restart: to 0).
  // 1 to go on, 0 once the window is closed.
  int ReportProgress(int done, int total, BOOL restart, LPCSTR text);

  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPostNcDestroy() override;

  int m_nMode = 1;
  int m_nNoConfirm = 0;
  int m_nValue;
  int m_nClickBlock = 0;
  int m_bDetails;
  int m_bStopAllowed = 1;
  int m_bClosed = 0;
  CFloatProgressCtrl m_bar;
  CString m_strStatus;

 protected:
  void Close();
  void ToggleDetails();
  CProgressDlg** m_ppSlot;
  CTevBaseDialog* m_pSelf = nullptr;
  CWnd* m_pParent;
};

// The page frame's progress window: a CProgressDlg made on construction, centred over the main
// window; the frame sets its text, bar and mode. The dialog may go first (the user closed it).
class CProgressWindow : public CProgressWindowLink {
 public:
  explicit CProgressWindow(CWnd* owner);
  ~CProgressWindow() override;
  void SetText(const CString& text) override;
  void SetPos(float fraction) override;
  void SetMode(int mode) override;
  void Show() override;
  BOOL IsAlive() override;
  void Cancel() override;
  void Destroy() override;
  CProgressDlg* GetDialog() { return m_dialog; }

 private:
  CProgressDlg* m_dialog = nullptr;
};
