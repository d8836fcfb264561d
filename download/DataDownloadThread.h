#pragma once
// The thread each download dialog runs in, the dialog "数据路径" that sets the current-day and
// after-close data paths with the storage options, and the 8-byte data block of request and
// answer buffers.
#include "mfc/Afx.h"
#include "mfc/WinThread.h"
#include "uikit/TevBaseDialog.h"

class CTevBaseDialog;

enum : UINT {
  IDD_DATA_DOWN_PATH = 10207,
  IDC_PATH_CURRENT_DAY = 10036,
  IDC_PATH_AFTER_CLOSE = 10037,
  IDC_PATH_BROWSE_CURRENT = 10070,
  IDC_PATH_BROWSE_AFTER = 10071,
  IDC_PATH_FORWARD = 10177,
  IDC_PATH_NO_FILL_IN = 10178,
  IDC_PATH_SUN_LINUX = 10179,
  IDC_PATH_BIG_TREND = 10180,
};

// A data pointer and its size. Freeing passes the pointer to the release hook the main frame
// installed, else to the C run-time.
class CMemBlock {
 public:
  CMemBlock() = default;
  ~CMemBlock() { Free(); }
  CMemBlock(const CMemBlock&) = delete;
  CMemBlock& operator=(const CMemBlock&) = delete;
  void Free();
  // The hook the main frame installs (kind 0: a block of this kind).
  static void SetReleaseHook(void (*hook)(void*, int));

  void* m_pData = nullptr;
  int m_nSize = 0;
};

// The process-wide data paths of the download dialogs.
struct DownloadPaths {
  CString currentDay;  // ends with a backslash once set
  CString afterClose;  // as typed
};
DownloadPaths& GetDownloadPaths();
// The main window of the thread that first started a download dialog.
CWnd* GetDownloadMainWindow();

class CDataDownloadThread : public CWinThread {
  DECLARE_DYNCREATE(CDataDownloadThread)
 public:
  CDataDownloadThread() = default;
  BOOL InitInstance() override;
  int ExitInstance() override;

  // The dialog this thread creates and runs; given before the thread starts.
  CTevBaseDialog* m_pDialog = nullptr;
  // Set once the dialog's window is made (or failed): the starter waits for it.
  HANDLE m_hStarted = nullptr;
};

// Runs the dialog modeless in a new thread of its own and returns once its window is there (the
// caller's thread serves what the new one sends it meanwhile); the thread, null when it could not
// start (the dialog is then deleted).
CWinThread* StartDataDownloadThread(CTevBaseDialog* dialog);

class CDataDownPath : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDataDownPath)
 public:
  explicit CDataDownPath(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnBrowseCurrentDay();
  void OnBrowseAfterClose();

  CString m_strCurrentDay;
  CString m_strAfterClose;
  int m_nForward = 0;
  int m_nNoFillIn = 0;
  int m_nSunLinux = 0;
  int m_nBigTrend = 0;

 protected:
  DECLARE_MESSAGE_MAP()
  // The folder the user picks in the shell's folder dialog; empty when none.
  virtual CString ChooseFolder();
};
