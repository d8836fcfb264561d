/*
 * Shows the load report of the data server as curves on four tabs, with the figures at the cursor
 * written below them. OnInitDialog draws a stored report if it can read one; otherwise it sets
 * m_requestOnConnect and OnCommData sends the request after login. The answer comes back through
 * OnCommData to OnReportAnswer, and ShowReport turns the samples into pages. The order of pages
 * and lines there is a contract: kTabs names pages by number and ShowCursorStatus reads the cursor
 * values by position. ShowServerDataDlg keeps one dialog at a time in g_serverDataDlg.
 */
#include "tools/monitor/ServerDataDlg.h"

#include <cmath>
#include <ctime>

#include "globals/Messages.h"
#include "market/CommIdle.h"
#include "market/CommLink.h"
#include "market/Packets.h"
#include "market/PacketRoutines.h"
#include "mfc/DataExchange.h"
#include "uikit/TevMessageBox.h"
#include "uikit/UikitBitmaps.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr COLORREF kBlue = RGB(100, 200, 250);
constexpr COLORREF kOrange = RGB(225, 150, 100);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Positions are in dialog units and matter for the first layout. LayoutServerDataControls then
// moves the controls in pixels, but takes the row height and the legend size from what these
// entries gave.
const DialogItem kServerItems[] = {
    {WC_TABCONTROL, IDC_SERVER_TAB, 7, 16, 350, 162, WS_TABSTOP | WS_CLIPSIBLINGS, ""},
    {WC_BUTTON, IDC_SERVER_STATE, 7, 182, 271, 49, BS_GROUPBOX, "状态"},
    {WC_STATIC, IDC_SERVER_SENT, 14, 193, 120, 8, SS_LEFT, "发送总数:"},
    {WC_STATIC, IDC_SERVER_RECEIVED, 14, 205, 120, 8, SS_LEFT, "接收总数:"},
    {WC_STATIC, IDC_SERVER_CONNECTIONS, 14, 217, 120, 8, SS_LEFT, "当前连接数:"},
    {WC_STATIC, IDC_SERVER_CPU, 144, 193, 120, 8, SS_LEFT, "CPU使用率:"},
    {WC_STATIC, IDC_SERVER_TOTAL_MEMORY, 144, 205, 120, 8, SS_LEFT, "总内存:"},
    {WC_STATIC, IDC_SERVER_USED_MEMORY, 144, 217, 120, 8, SS_LEFT, "可用内存:"},
    {WC_STATIC, IDC_SERVER_LEGEND1, 286, 190, 70, 10, SS_LEFT, ""},
    {WC_STATIC, IDC_SERVER_LEGEND2, 286, 206, 70, 10, SS_LEFT, ""},
    {WC_STATIC, IDC_SERVER_CURVE_PLACE, 14, 34, 336, 137, SS_LEFT, "", 0},
};

const DialogTemplate kServerTemplates[] = {
    {IDD_SERVER_DATA, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | DS_SETFONT, 0, 0, 364,
     238, "服务器数据监控", kServerItems, (int)(sizeof kServerItems / sizeof kServerItems[0]), "MS Shell Dlg", 8},
};

// The tool bar: statistics, plain mouse, zoom out, zoom in, refresh; 16 x 15 images.
const WORD kServerToolBar[] = {1, 16, 15, 5, ID_SERVER_STATISTICS, ID_SERVER_PLAIN_MOUSE, ID_SERVER_ZOOM_OUT,
                               ID_SERVER_ZOOM_IN, (WORD)ID_SERVER_REFRESH};

// A curve, a slanted line, a magnifier with minus and with plus, a page.
COLORREF ToolBarPixel(int x, int y) {
  const COLORREF face = RGB(192, 192, 192), ink = RGB(0, 0, 128);
  const int cell = x / 16, px = x % 16, py = y;
  switch (cell) {
    case 0: {
      const int curve = 7 + (int)(4 * std::sin(px * 0.6));
      return py == curve || py == curve + 1 ? RGB(200, 30, 30) : face;
    }
    case 1:
      return px >= 2 && px <= 13 && py == 14 - px ? ink : face;
    case 2:
    case 3: {
      // A ring of radius 4 to 5 around (6, 6), tested on the squared distance: (10, 6) gives 16
      // and is inked, (9, 6) gives 9 and is not. The handle, the bar and, in cell 3, the upright
      // of the plus follow.
      const int dx = px - 6, dy = py - 6, d = dx * dx + dy * dy;
      if (d >= 16 && d <= 25) return ink;
      if (px >= 9 && py >= 9 && px - py >= -1 && px - py <= 1 && px <= 13) return ink;
      if (py == 6 && px >= 4 && px <= 8) return ink;
      if (cell == 3 && px == 6 && py >= 4 && py <= 8) return ink;
      return face;
    }
    default: {
      const bool edge = (px == 3 || px == 12) && py >= 1 && py <= 13;
      const bool rule = py == 1 || py == 13 || (py % 3 == 1 && px > 4 && px < 11);
      return (edge || (rule && px >= 3 && px <= 12)) ? ink : (px > 3 && px < 12 && py > 1 && py < 13 ? RGB(255, 255, 255) : face);
    }
  }
}

}  // namespace

UINT RegisterServerDataResources() {
  // The static initializer runs once, so later dialogs just get the id back. The constructor calls
  // this while initializing its base, which puts the template in place before the dialog is
  // created.
  static const bool registered = [] {
    platform::RegisterDialogTemplates(kServerTemplates);
    if (!::FindResource(nullptr, MAKEINTRESOURCE(IDR_SERVER_DATA_TOOLBAR), RT_TOOLBAR))
      platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(IDR_SERVER_DATA_TOOLBAR), kServerToolBar,
                                 sizeof kServerToolBar);
    if (!::FindResource(nullptr, MAKEINTRESOURCE(IDR_SERVER_DATA_TOOLBAR), RT_BITMAP)) {
      // Static, because the registration gets a pointer to the bytes and the bitmap is looked up
      // later. The width of 80 pixels has to match the five commands in kServerToolBar.
      static const std::vector<BYTE> images = PackedDib(16 * 5, 15, ToolBarPixel);
      platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDR_SERVER_DATA_TOOLBAR), images.data(),
                                 images.size());
    }
    return true;
  }();
  (void)registered;
  return IDD_SERVER_DATA;
}

namespace {

struct TabRow {
  const char* text;
  int page, kind;
  const char* legend1;
  COLORREF colour1;
  const char* legend2;  // null: hidden
  COLORREF colour2;
};
// The rows follow the tab order, while page is the position of the matching AddPage call in
// ShowReport: the first tab shows page 3. The loops and range tests use SERVER_TAB_COUNT, so the
// number of rows has to agree with it.
const TabRow kTabs[] = {
    {"发送/接收", 3, DRAW_KIND_LINES, "发送数据量", kBlue, "接收数据量", kOrange},
    {"CPU占有率", 0, DRAW_KIND_STICKS, "CPU占有率", kBlue, nullptr, 0},
    {"连接数量", 1, DRAW_KIND_STICKS, "当前连接数量", kBlue, nullptr, 0},
    {"内存", 2, DRAW_KIND_LINES, "使用内存", kBlue, "总内存", kBlack},
};

// Held as the base class so its address fits m_ppOwnerSlot. ShowServerDataDlg fills it with a
// CServerDataDlg, which makes the static_casts back valid.
CTevBaseDialog* g_serverDataDlg = nullptr;

}  // namespace

CString FormatIntervalText(int s) {
  CString text;
  // 3725 seconds give [1:2:5], 90 give [1:30] and 60 give [60]; the limits are strict, so 3600 is
  // still written as [60:0].
  if (s > 3600)
    text.Format(" [%d:%d:%d]", s / 3600, (s % 3600) / 60, (s % 3600) % 60);
  else if (s > 60)
    text.Format(" [%d:%d]", s / 60, s % 60);
  else
    text.Format(" [%d]", s);
  return text;
}

CString FormatByteStatus(LPCSTR format, int bytes, int seconds) {
  return FormatByteStatus(format, bytes, FormatIntervalText(seconds));
}

CString FormatByteStatus(LPCSTR format, int bytes, const CString& interval) {
  float value = (float)bytes;
  // The unit and the interval are joined to the format before the number is filled in, so format
  // must take one floating-point value and interval must hold no percent sign. 1536 bytes over 90
  // seconds end in 1.50K [1:30]; exactly 1024 stays without a unit.
  CString pattern = format;
  if (value > 1048576) {
    value *= 1.0f / 1048576;
    pattern += "M";
  } else if (value > 1024) {
    value *= 1.0f / 1024;
    pattern += "K";
  }
  pattern += interval;
  CString text;
  text.Format(pattern, value);
  return text;
}

IMPLEMENT_DYNAMIC(CServerDataDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CServerDataDlg, CTevBaseDialog)
  ON_COMMAND(ID_SERVER_STATISTICS, OnStatistics)
  ON_COMMAND(ID_SERVER_PLAIN_MOUSE, OnPlainMouse)
  ON_COMMAND(ID_SERVER_ZOOM_OUT, OnZoomOut)
  ON_COMMAND(ID_SERVER_ZOOM_IN, OnZoomIn)
  ON_COMMAND(ID_SERVER_REFRESH, OnRefresh)
  ON_WM_SIZE()
  ON_NOTIFY(TCN_SELCHANGE, IDC_SERVER_TAB, OnTabChange)
  ON_MESSAGE(WM_SERVER_DATA_CURSOR, OnCursorValues)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CServerDataDlg::CServerDataDlg(CWnd* parent) : CTevBaseDialog(RegisterServerDataResources(), parent) {}

CServerDataDlg::~CServerDataDlg() { m_connections.FreeSites(); }

void CServerDataDlg::DoDataExchange(CDataExchange* dx) {
  CTevBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SERVER_TAB, m_tabs);
  DDX_Control(dx, IDC_SERVER_LEGEND1, m_legend1);
  DDX_Control(dx, IDC_SERVER_LEGEND2, m_legend2);
}

BOOL CServerDataDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (int i = 0; i < SERVER_TAB_COUNT; ++i) m_tabs.InsertItem(i, kTabs[i].text);
  m_tabs.SetCurSel(0);
  if (CWnd* place = GetDlgItem(IDC_SERVER_CURVE_PLACE)) {
    RECT r;
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    // It only marks the place: hidden, so it takes no clicks meant for the curves.
    place->ShowWindow(SW_HIDE);
    m_curves.Create(r, this, IDC_SERVER_CURVES, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    // Above the tab control it lies on, so clicks reach it.
    ::SetWindowPos(m_curves.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  m_legend1.SetColorText(kBlue, "发送数据量");
  m_legend2.SetColorText(kOrange, "接收数据量");
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
      !m_toolBar.LoadToolBar(IDR_SERVER_DATA_TOOLBAR))
    return FALSE;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  ServerSampleList samples;
  if (ReadReportFile("", samples)) {
    ShowReport(samples);
    // Page 3 belongs to tab 0, which was selected above.
    m_curves.SetPage(3, DRAW_KIND_LINES);
  } else {
    // There is no connection yet, so the request waits for COMM_EVENT_LOGGEDIN; the message tells
    // the user to wait until then.
    m_requestOnConnect = TRUE;
    m_curves.SetMessage(1, "正向服务器下载当前运行状态信息,请稍候");
  }
  // A connection of our own, without a reconnect timer: the user reopens the dialog instead.
  m_connections.SetTimersOnCreate(FALSE);
  m_connections.CreateSites(m_hWnd, 0, TRUE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE, nullptr);
  m_connections.ConnectSite(GetDataServerClass(), FALSE, 0, nullptr, 0x1000);
  GetClientRect(&m_client);
  LayoutControls();
  return TRUE;
}

void CServerDataDlg::ShowReport(const ServerSampleList& samples) {
  const int n = (int)samples.size();
  std::vector<int32_t> times(n);
  CurveLine cpu, connections, total, used, received, sent;
  cpu.colour = connections.colour = used.colour = sent.colour = kBlue;
  total.colour = kBlack;
  received.colour = kOrange;
  for (CurveLine* line : {&cpu, &connections, &total, &used, &received, &sent}) line->values.resize(n);
  for (int i = 0; i < n; ++i) {
    const ServerSample& s = samples[i];
    times[i] = s.time;
    cpu.values[i] = s.cpu;
    connections.values[i] = s.connections;
    total.values[i] = s.totalMemory;
    used.values[i] = s.usedMemory;
    received.values[i] = s.received;
    sent.values[i] = s.sent;
  }
  m_curves.ClearPages();
  // Page numbers follow from the order of these calls, 0 to 3, and kTabs refers to them. The lines
  // run CPU, connections, total, used, received, sent, the order in which ShowCursorStatus reads
  // v[0] to v[5]; a change here has to be made there too.
  m_curves.AddPage(n, times.data(), {cpu}, VALUE_FORMAT_INTEGER);
  m_curves.AddPage(n, times.data(), {connections}, VALUE_FORMAT_INTEGER);
  m_curves.AddPage(n, times.data(), {total, used}, VALUE_FORMAT_INTEGER);
  m_curves.AddPage(n, times.data(), {received, sent}, VALUE_FORMAT_BYTES);
  m_curves.UpdateLabels();
}

BOOL CServerDataDlg::RequestServerReport(int kind, LPCSTR name, int nameLength) {
  if (!name || !*name) return FALSE;
  CCommLink* link = m_connections.GetSiteLink(GetDataServerClass());
  if (!link) {
    TevMessageBox(m_hWnd, "没有连接服务器，请关闭重新打开!", "提示", MB_OK);
    return FALSE;
  }
  // The window handle goes into the request and the answer echoes it, which is why OnReportAnswer
  // passes m_hWnd along as well. TRUE means that SendData took the request; the report itself
  // arrives later through OnCommData.
  const ServerReportRequest request = BuildServerReportRequest(m_hWnd, kind, name, nameLength);
  return link->SendData(&request, (int)sizeof request) > 0;
}

BOOL MergeLocalReport(CWnd* owner, int minutes, BOOL save, ServerSampleList& merged) {
  if (minutes <= 0) return FALSE;
  ServerSampleList samples;
  if (!ReadReportFile("", samples)) return FALSE;
  MergeSamples(samples, minutes, merged);
  if (save) {
    CString name;
    name.Format(SERVER_STAT_FILE_FORMAT, minutes);
    // A failed save is reported but doesn't fail the merge: the samples are still there to show.
    if (!WriteSampleFile(merged, name)) TevMessageBox(owner->m_hWnd, "打开文件失败!", "提示", MB_OK);
  }
  return TRUE;
}

void CServerDataDlg::RunStatistics(int minutes, BOOL save) {
  ServerSampleList merged;
  if (!MergeLocalReport(this, minutes, save, merged)) return;
  ShowReport(merged);
  Invalidate();
}

void CServerDataDlg::OnStatistics() {
  CServerDataStatDlg stat(nullptr);
  if (stat.DoModal() != IDOK) return;
  RunStatistics(stat.m_minutes, stat.m_save);
}

void CServerDataDlg::OnPlainMouse() { m_curves.SetMouseMode(0); }
void CServerDataDlg::OnZoomOut() { m_curves.Zoom(FALSE); }
void CServerDataDlg::OnZoomIn() { m_curves.Zoom(TRUE); }
void CServerDataDlg::OnRefresh() { RequestServerReport(1, SERVER_REPORT_FILE, 12); }

void CServerDataDlg::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED && type != SIZE_MAXSHOW) return;
  GetClientRect(&m_client);
  LayoutControls();
}

void CServerDataDlg::LayoutControls() { LayoutServerDataControls(this, m_client, m_tabs, &m_curves, m_legend1, m_legend2); }

void LayoutServerDataControls(CWnd* dialog, const RECT& client, CWnd& tabs, CWnd* curves, CWnd& legend1,
                              CWnd& legend2) {
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  if (!tabs.m_hWnd) return;
  // In a client area of 600 by 400 the tabs take 580 by 275 from (10, 25) and the curves 560 by
  // 235 from (20, 55), which leaves the tab headers free above and 100 pixels for the state group
  // below.
  tabs.MoveWindow(L + 10, T + 25, R - L - 20, (B - 100) - (T + 25));
  if (curves && curves->m_hWnd) curves->MoveWindow(L + 20, T + 55, R - L - 40, (B - 110) - (T + 55));
  if (CWnd* group = dialog->GetDlgItem(IDC_SERVER_STATE)) group->MoveWindow(L + 10, B - 90, 400, 82);
  CWnd* probe = dialog->GetDlgItem(IDC_SERVER_SENT);
  if (!probe) return;
  RECT r;
  probe->GetClientRect(&r);
  // Spreads three rows over 54 pixels: a height of 12 gives a gap of (54 - 36) / 2 = 9, so the
  // rows start 72, 51 and 30 pixels above the bottom.
  const int h = r.bottom - r.top, gap = (54 - 3 * h) / 2;
  const int columns[2][3] = {{IDC_SERVER_SENT, IDC_SERVER_RECEIVED, IDC_SERVER_CONNECTIONS},
                             {IDC_SERVER_CPU, IDC_SERVER_TOTAL_MEMORY, IDC_SERVER_USED_MEMORY}};
  for (int c = 0; c < 2; ++c)
    for (int row = 0; row < 3; ++row)
      if (CWnd* item = dialog->GetDlgItem(columns[c][row]))
        item->MoveWindow(L + (c ? 216 : 28), B - 72 + row * (h + gap), 188, h);
  if (!legend1.m_hWnd || !legend2.m_hWnd) return;
  RECT legend;
  legend1.GetClientRect(&legend);
  const int w = legend.right - legend.left, h7 = legend.bottom - legend.top;
  legend1.MoveWindow(L + 435, B - 80, w, h7);
  legend2.MoveWindow(L + 435, B - 80 + h7 + 12, w, h7);
}

int ApplyServerTabLegends(int tab, CColorStatic& first, CColorStatic& second) {
  // GetCurSel gives -1 when no tab is selected; the legends then stay and the caller gets -1,
  // which OnTabChange checks before it indexes kTabs.
  if (tab < 0 || tab >= SERVER_TAB_COUNT) return -1;
  const TabRow& row = kTabs[tab];
  first.SetColorText(row.colour1, row.legend1);
  if (row.legend2)
    second.SetColorText(row.colour2, row.legend2);
  else
    second.SetShown(FALSE);
  return row.page;
}

LPCSTR ServerTabText(int tab) { return tab >= 0 && tab < SERVER_TAB_COUNT ? kTabs[tab].text : ""; }

void CServerDataDlg::OnTabChange(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  const int tab = m_tabs.GetCurSel();
  const int page = ApplyServerTabLegends(tab, m_legend1, m_legend2);
  if (page >= 0) m_curves.SetPage(page, kTabs[tab].kind);
  m_curves.Invalidate();
}

LRESULT CServerDataDlg::OnCursorValues(WPARAM wParam, LPARAM lParam) {
  const int32_t* v = (const int32_t*)wParam;
  // The seventh entry is the interval in seconds, after the six line values. The pointer is used
  // within this call and not kept, so the sender may free the values afterwards.
  if (v) ShowCursorStatus(this, v, (int32_t)lParam, FormatIntervalText(v[6]));
  return 1;
}

void ShowCursorStatus(CWnd* dialog, const int32_t* v, int32_t time, const CString& interval) {
  const CTime t((__time64_t)time);
  CString text;
  text.Format("%d-%d-%d %d:%d:%d 状态", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
              t.GetSecond());
  dialog->SetDlgItemText(IDC_SERVER_STATE, text);
  text.Format("CPU占有率:%d%%", v[0]);
  dialog->SetDlgItemText(IDC_SERVER_CPU, text);
  text.Format("当前连接数:%d", v[1]);
  dialog->SetDlgItemText(IDC_SERVER_CONNECTIONS, text);
  text.Format("总内存:%dM", v[2]);
  dialog->SetDlgItemText(IDC_SERVER_TOTAL_MEMORY, text);
  text.Format("使用内存:%dM", v[3]);
  dialog->SetDlgItemText(IDC_SERVER_USED_MEMORY, text);
  dialog->SetDlgItemText(IDC_SERVER_RECEIVED, FormatByteStatus("接收数据量:%.2f", v[4], interval));
  dialog->SetDlgItemText(IDC_SERVER_SENT, FormatByteStatus("发送数据量:%.2f", v[5], interval));
}

void CServerDataDlg::OnReportAnswer(const CommNotice* notice) {
  ServerSampleList samples;
  ReportStoreResult result;
  if (!TakeReportNotice(notice, m_hWnd, samples, &result)) return;
  if (result != ReportStoreResult::Stored) {
    // The error text goes to the curve window, and m_requestOnConnect stays set if it was, so the
    // next login asks again.
    m_curves.SetMessage(1, ReportStoreMessage(result));
    return;
  }
  // With a report in hand, a later login sends no further request; OnRefresh still can.
  m_requestOnConnect = FALSE;
  m_curves.SetMessage(0, "");
  ShowReport(samples);
  m_curves.SetPage(3, DRAW_KIND_LINES);
}

LRESULT CServerDataDlg::OnCommData(WPARAM wParam, LPARAM lParam) {
  CommNotice* notice = nullptr;
  LRESULT routed = 0;
  // RouteNotice gets the first look; notices it finishes go back with its result, and the switch
  // handles the rest.
  if (m_connections.RouteNotice(wParam, lParam, &notice, &routed) == CommNoticeRoute::Done) return routed;
  if (wParam != 0 || !notice) return 0;
  switch (notice->nEvent) {
    case COMM_EVENT_CONNECTING:
      m_connectStatus = "连接...";
      return 0;
    case COMM_EVENT_FAILED:
      m_connectStatus = notice->pszError ? CString("服务器无权访问,原因:") + notice->pszError
                                         : CString("不能够连接到服务器,请确认地址、端口是否正确！");
      return 0;
    case COMM_EVENT_LOGGEDIN:
      m_connectStatus = "成功!";
      // Catches up on the request that OnInitDialog put off for want of a stored report.
      if (m_requestOnConnect) RequestServerReport(1, SERVER_REPORT_FILE, 12);
      return 0;
    case COMM_EVENT_CLOSED:
      m_connectStatus = "关闭连接";
      return 0;
    case COMM_EVENT_CLOSEPAGE:
      TevMessageBox(m_hWnd, "all closed", "提示", MB_OK);
      return 0;
    case COMM_EVENT_DATA:
      OnReportAnswer(notice);
      return 0;
    case COMM_EVENT_STATUS:
      m_connectStatus = "正在连接...";
      return 0;
    case COMM_EVENT_PUMP:
      return PumpIdleThenOneMessage();
    default:
      return 0;
  }
}

CServerDataDlg* ShowServerDataDlg(CWnd* parent) {
  // A dialog still open is restored and brought forward instead of making a second one; the
  // IsWindow test lets a new one be made when the old window is gone.
  if (g_serverDataDlg && ::IsWindow(g_serverDataDlg->m_hWnd)) {
    g_serverDataDlg->ShowWindow(SW_SHOWNORMAL);
    g_serverDataDlg->SetForegroundWindow();
    return static_cast<CServerDataDlg*>(g_serverDataDlg);
  }
  auto* dialog = new CServerDataDlg(parent);
  g_serverDataDlg = dialog;
  // Set before Create, so the slot is known to the dialog from its first messages on.
  dialog->m_ppOwnerSlot = &g_serverDataDlg;
  if (!dialog->Create(IDD_SERVER_DATA, parent)) {
    // After a failed Create the slot is emptied before the delete, so GetServerDataDlg can't
    // return a freed dialog.
    g_serverDataDlg = nullptr;
    delete dialog;
    return nullptr;
  }
  dialog->ShowWindow(SW_SHOW);
  return dialog;
}

CServerDataDlg* GetServerDataDlg() { return static_cast<CServerDataDlg*>(g_serverDataDlg); }
