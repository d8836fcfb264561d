#pragma once
// "服务器数据监控": the data server's load report as curves of CPU use, connections, memory and
// traffic in four tabs, the values under the cursor, and a tool bar for statistics intervals,
// zooming and refreshing. It keeps a connection of its own to the data server.
#include <memory>

#include "market/CommDataManager.h"
#include "mfc/Afx.h"
#include "tools/monitor/ColorStatic.h"
#include "tools/monitor/ServerDataStatDlg.h"
#include "tools/monitor/ServerDataDrawWnd.h"
#include "tools/monitor/ServerReport.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevTabCtrl.h"

enum : UINT { IDD_SERVER_DATA = 10205, IDR_SERVER_DATA_TOOLBAR = 3012 };
enum : int {
  IDC_SERVER_TAB = 10163,
  IDC_SERVER_STATE = 1003,
  IDC_SERVER_RECEIVED = 3001,
  IDC_SERVER_SENT = 3002,
  IDC_SERVER_CPU = 3003,
  IDC_SERVER_CONNECTIONS = 3004,
  IDC_SERVER_TOTAL_MEMORY = 3005,
  IDC_SERVER_USED_MEMORY = 3006,
  IDC_SERVER_LEGEND1 = 3007,
  IDC_SERVER_LEGEND2 = 3008,
  IDC_SERVER_CURVE_PLACE = 3009,
  IDC_SERVER_CURVES = 5485,
};
enum : UINT {
  ID_SERVER_STATISTICS = 3013,
  ID_SERVER_PLAIN_MOUSE = 3014,
  ID_SERVER_ZOOM_OUT = 3015,
  ID_SERVER_ZOOM_IN = 3016,
  ID_SERVER_REFRESH = 33176,
};

// The cursor's status texts: " [h:m:s]", " [m:s]" or " [s]" of an interval, and a byte count in
// the format with K or M.
CString FormatIntervalText(int seconds);
CString FormatByteStatus(LPCSTR format, int bytes, int seconds);
CString FormatByteStatus(LPCSTR format, int bytes, const CString& interval);

// What both monitoring dialogs share: the template and tool bar, the four tabs with their legends
// (the tab's page or series, -1 outside), the layout, and the status texts of the cursor sample.
constexpr int SERVER_TAB_COUNT = 4;
UINT RegisterServerDataResources();
LPCSTR ServerTabText(int tab);
int ApplyServerTabLegends(int tab, CColorStatic& first, CColorStatic& second);
void LayoutServerDataControls(CWnd* dialog, const RECT& client, CWnd& tabs, CWnd* curves, CWnd& legend1,
                              CWnd& legend2);
void ShowCursorStatus(CWnd* dialog, const int32_t* values, int32_t time, const CString& interval);
// The local report merged over `minutes`, saved as "everytimedata.<minutes>" when asked (a file
// that cannot be written is told and the merge still shown); FALSE when there is nothing to show.
BOOL MergeLocalReport(CWnd* owner, int minutes, BOOL save, ServerSampleList& merged);

class CServerDataDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CServerDataDlg)

 public:
  explicit CServerDataDlg(CWnd* parent = nullptr);
  ~CServerDataDlg() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  // Builds the four pages from the samples.
  void ShowReport(const ServerSampleList& samples);
  // Sends the report request on the data server's link; FALSE when there is none.
  BOOL RequestServerReport(int kind, LPCSTR name, int nameLength);
  // The statistics of the local report merged over `minutes`, saved when asked.
  void RunStatistics(int minutes, BOOL save);

  CServerDataDrawWnd& Curves() { return m_curves; }
  CColorStatic& Legend(int i) { return i == 0 ? m_legend1 : m_legend2; }
  CCommDataManager& Connections() { return m_connections; }
  BOOL IsRequestOnConnect() const { return m_requestOnConnect; }
  // The last status of the connection ("成功!" once connected).
  const CString& GetConnectStatus() const { return m_connectStatus; }

 protected:
  void OnStatistics();
  void OnPlainMouse();
  void OnZoomOut();
  void OnZoomIn();
  void OnRefresh();
  void OnSize(UINT type, int cx, int cy);
  void OnTabChange(NMHDR* header, LRESULT* result);
  LRESULT OnCursorValues(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void LayoutControls();
  void OnReportAnswer(const CommNotice* notice);

  CCommDataManager m_connections;
  BOOL m_requestOnConnect = FALSE;
  RECT m_client{0, 0, 0, 0};
  CToolBar m_toolBar;
  CTevTabCtrl m_tabs;
  CServerDataDrawWnd m_curves;
  CColorStatic m_legend1, m_legend2;
  CString m_connectStatus;
  int m_pumpCount = 0;
};

// The one monitoring dialog, opened without a modal loop (or brought forward when open).
CServerDataDlg* ShowServerDataDlg(CWnd* parent);
// The open monitoring dialog, null when none.
CServerDataDlg* GetServerDataDlg();
