#pragma once
// The information search ("资讯检索"): finds the items stored in the information folder by a date
// range, by title keywords or by the author box's text, on a worker thread; the matches go to a
// result file in the search folder, which the information browser then shows.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

#include <atomic>

enum : UINT {
  IDD_INFO_SEARCH = 10127,
  IDC_SEARCH_FROM = 10203,
  IDC_SEARCH_TO = 10204,
  IDC_SEARCH_KEYWORDS = 10151,
  IDC_SEARCH_AUTHOR = 10290,
  IDC_SEARCH_STATUS = 10114,
  IDC_SEARCH_BY_DATE = 10284,
  IDC_SEARCH_BY_TITLE = 10285,
  IDC_SEARCH_BY_AUTHOR = 10286,
  IDC_SEARCH_PROVIDER = 10289,
};

// The states of a search.
enum : int { SEARCH_IDLE = 0, SEARCH_STARTING = 1, SEARCH_RUNNING = 2, SEARCH_STOP = 3, SEARCH_CLOSE = 4 };

struct InfoTreeEntry {
  CString folder, name;
  int kind = -1;
  CString path;
  int value1 = 0, value2 = 0;
};

class CDlgInfoSearch : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgInfoSearch)
 public:
  // With a slot the window is made at once, modeless, and clears the slot when it goes.
  CDlgInfoSearch(CWnd* parent, CTevBaseDialog** slot);

  void SetSearchMode(int mode);
  // The result file's name for keywords (joined with "+") or a date range, made safe as a file
  // name of the search folder.
  static CString ResultName(const CStringArray& words, int from, int to);
  const CString& GetResultPath() const { return m_resultPath; }
  int GetState() const { return m_state.load(); }
  // Starts a search as the OK button does; FALSE when the input is refused or a search runs.
  BOOL StartSearch();

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  void OnModeCommand(UINT id);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

 private:
  static DWORD WINAPI SearchThread(LPVOID parameter);
  void SearchTreeFile(const CString& path, const CString& name);
  void FillKeywordBoxes(const CString& folder);
  void CloseNow();

  int m_nMode = IDC_SEARCH_BY_TITLE;
  CDateTimeCtrl m_from, m_to;
  CComboBox m_keywords, m_author;
  CStatic m_status;
  CStringArray m_words;
  int m_nFrom = 0, m_nTo = 0;
  CString m_resultPath;
  // Written by the dialog and its worker.
  std::atomic<int> m_state{SEARCH_IDLE};
  HWND m_hSelf = nullptr;
};

// Opens a search window (one at a time) over the parent.
CDlgInfoSearch* OpenInfoSearch(CWnd* parent);
CDlgInfoSearch* GetInfoSearch();
// Shows a result file in the information browser.
void ShowSearchResult(const CString& title, const CString& path);
