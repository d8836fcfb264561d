#pragma once
// 个股研究报告: fetches the research reports (or announcements, or a report search) of a list of
// stocks from the broker's research-report site on a worker thread, renders them into an HTML page
// through the templates of "Style_HTML.dat", and opens the page in the terminal's web page.
#include "uikit/TevBaseDialog.h"

#include <atomic>

// The HTTP GET of the report site.
class CPakReplaceText {
 public:
  // The body (exactly the announced length) when text is wanted, else "1"; empty on failure. A
  // file path given receives the body too; a progress window gets "TEV Comm Data" 0x90 notices.
  static CString GetFromWeb(CString& result, LPCSTR url, LPCSTR filePath, BOOL showMessages, HWND progress,
                            BOOL wantText);
};

// Creates or truncates the file and writes the text; 1, or 0 when it cannot be opened.
int WriteTextToFile(const CString& text, const CString& path);
// A template of "Style_HTML.dat": the text after its marker up to the next "[END]"; empty when
// the file, the marker or the end is missing.
CString ReadHtmlTemplate(LPCSTR marker);
// Text safe inside an HTML page (cell text and attribute values alike).
CString EscapeHtml(const CString& text);
// A value safe inside a URL's query.
CString EscapeUrlValue(const CString& text);

enum : UINT { IDD_STOCK_YJBG = 10279 };
enum : int { IDC_YJBG_LIST = 10158, IDC_YJBG_STATUS = 10114 };

class CPakStockYjbg : public CTevBaseDialog {
 public:
  enum State { kIdle = 0, kStarting = 1, kRunning = 2, kStopAsked = 3, kCloseWhenDone = 4 };
  CPakStockYjbg(CWnd* parent, CPakStockYjbg** ownerSlot, int mode, int show);
  ~CPakStockYjbg() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  // The stocks (CStockInfo*) whose reports to fetch; starts at once.
  void SetStocks(const CPtrArray& stocks);
  // The six-character codes, each followed by ",", as SetStocks makes them.
  void SetCodeList(const CString& codes) { m_strCodes = codes; }
  const CString& GetCodeList() const { return m_strCodes; }

  CString FetchReportPage(const CString& pagePath, CString codes);
  CString BuildTableRows(const CString& fileUrl, const CString& attachUrl, const CString& listText);
  int GetRowCount() const { return m_nRowCounter - 1; }
  int GetState() const { return m_nState; }
  CString GetStatusText() const;
  const CString& GetPagePath() const { return m_strPagePath; }
  // The worker's body (public for the thread entry).
  void RunWorker();

 protected:
  LRESULT OnFetchDone(WPARAM, LPARAM lParam);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  void SetStatus(LPCSTR text);
  bool Stopping() const { return m_nState == kStopAsked || m_nState == kCloseWhenDone; }
  CString ModeSetting(LPCSTR key, LPCSTR fallback) const;

  CPakStockYjbg** m_pOwnerSlot;
  CString m_strCodes;
  CString m_strPagePath;
  int m_nMode = 1;
  int m_nShow = SW_SHOW;
  int m_nRowCounter = 1;
  std::atomic<int> m_nState{kIdle};
  HANDLE m_hWorker = nullptr;
};

// A new window at the front of the list of report windows (a list of ten or more is purged
// first); null when none could be made.
CPakStockYjbg* CreateStockYjbgDialog(CWnd* parent, CPakStockYjbg** ownerSlot, int mode = 1, int show = SW_SHOW);
// The research reports of the stocks (CStockInfo*) in a new window.
CPakStockYjbg* ShowStockResearchReports(const CPtrArray& stocks, int mode);
