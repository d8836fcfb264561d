/*
 * Shows the data server's samples as four series of a curve window and refreshes them from the
 * server. On opening, the local report is drawn if it can be read, then a new one is requested;
 * the answer arrives later as a comm data message and, if usable, replaces the curves. Merged
 * statistics are drawn by the same BuildCurves. Tabs, legends and cursor texts come from helpers
 * that the other monitoring dialog uses too. One global pointer holds the open dialog.
 */
#include "tools/monitor/ServerDataDlg2.h"

#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "market/CommDataManager.h"
#include "market/Packets.h"
#include "mfc/DataExchange.h"
#include "pageframe/QvChildFrame.h"
#include "tools/monitor/ServerDataDlg.h"
#include "tools/monitor/ServerDataStatDlg.h"
#include "uikit/TevMessageBox.h"

namespace {

// Series of the curve window, in the order added: CPU, connections, memory, traffic.
enum { SERIES_CPU, SERIES_CONNECTIONS, SERIES_MEMORY, SERIES_TRAFFIC };
// COLORREF keeps red in the low byte: 0xFAC864 is red 100, green 200, blue 250, and 0x6496E1 is
// red 225, green 150, blue 100.
constexpr COLORREF kSentBlue = 0xFAC864, kReceivedOrange = 0x6496E1, kTotalBlack = 0x000000;

CTevBaseDialog* g_serverDataDlg2 = nullptr;

// One field of every record as a line. The records are packed: the field is read by name, so
// the compiler reads it unaligned, and copied out before it is stored.
template <class Field>
CurveLine LineOf(const ServerSampleList& samples, Field field, COLORREF colour) {
  CurveLine line;
  line.colour = colour;
  line.values.reserve(samples.size());
  for (const ServerSample& s : samples) {
    const int32_t value = field(s);
    line.values.push_back(value);
  }
  return line;
}

}  // namespace

// The limits themselves fall on the shorter form: 60 gives " [60]", 754 gives " [12:34]", and
// hours appear only from 3601 on, so 3725 gives " [01:02:05]".
CString FormatCurveIntervalText(int s) {
  CString text;
  if (s > 3600)
    text.Format(" [%02d:%02d:%02d]", s / 3600, (s % 3600) / 60, s % 60);
  else if (s <= 60)
    text.Format(" [%d]", s);
  else
    text.Format(" [%d:%2d]", s / 60, s % 60);
  return text;
}

IMPLEMENT_DYNAMIC(CServerDataDlg2, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CServerDataDlg2, CTevBaseDialog)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_COMMAND(ID_SERVER_STATISTICS, OnStatistics)
  ON_COMMAND(ID_SERVER_PLAIN_MOUSE, OnFitSwitch)
  ON_COMMAND(ID_SERVER_ZOOM_OUT, OnZoomOut)
  ON_COMMAND(ID_SERVER_ZOOM_IN, OnZoomIn)
  ON_COMMAND(ID_SERVER_REFRESH, OnRequest)
  ON_NOTIFY(TCN_SELCHANGE, IDC_SERVER_TAB, OnTabChange)
  ON_MESSAGE(WM_SERVER_DATA_CURSOR, OnCursorValues)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CServerDataDlg2::CServerDataDlg2(CWnd* parent, CTevBaseDialog** ownerSlot)
    : CTevBaseDialog(RegisterServerDataResources(), parent) {
  // The slot is set before Create, so it is in place as soon as the window can get messages;
  // OnInitDialog already runs inside Create. Registration waits until Create has made the window.
  m_ppOwnerSlot = ownerSlot;
  Create(IDD_SERVER_DATA, parent);
  RegisterCommDataWindow(this);
}

CServerDataDlg2::~CServerDataDlg2() { UnregisterCommDataWindow(this); }

void CServerDataDlg2::DoDataExchange(CDataExchange* dx) {
  CTevBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SERVER_TAB, m_tabs);
  DDX_Control(dx, IDC_SERVER_LEGEND1, m_legend1);
  DDX_Control(dx, IDC_SERVER_LEGEND2, m_legend2);
}

BOOL CServerDataDlg2::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (int i = 0; i < SERVER_TAB_COUNT; ++i) m_tabs.InsertItem(i, ServerTabText(i));
  m_tabs.SetCurSel(0);
  if (CWnd* place = GetDlgItem(IDC_SERVER_CURVE_PLACE)) {
    RECT r;
    place->GetClientRect(&r);
    ::InflateRect(&r, 1, 1);
    place->MapWindowPoints(this, &r);
    // It only marks the place: hidden, so it takes no clicks meant for the curves.
    place->ShowWindow(SW_HIDE);
    m_curves.Create(r, this, IDC_SERVER_CURVES, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    ::SetWindowPos(m_curves.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ApplyServerTabLegends(0, m_legend1, m_legend2);
  // If the tool bar cannot be made, the dialog still opens, but no report is read or requested.
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
      !m_toolBar.LoadToolBar(IDR_SERVER_DATA_TOOLBAR))
    return TRUE;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  ServerSampleList samples;
  // An earlier local report fills the curves while the new one is on its way; without one, a
  // message asks the user to wait. The request goes out in both cases.
  if (ReadReportFile("", samples) && !samples.empty()) {
    BuildCurves(samples);
    m_curves.SelectSeries(SERIES_TRAFFIC);
  } else {
    m_curves.SetMessage(TRUE, "正向服务器下载当前运行状态信息,请稍候");
  }
  RequestReport();
  return TRUE;
}

// Clear comes first, then the time axis, then the series, whose order must match the SERIES_ enum
// because SelectSeries takes them by that index. Each lambda returns its field by value, so no
// reference is bound to an unaligned field of a packed record.
void CServerDataDlg2::BuildCurves(const ServerSampleList& samples) {
  std::vector<int32_t> times;
  times.reserve(samples.size());
  for (const ServerSample& s : samples) {
    const int32_t time = s.time;
    times.push_back(time);
  }
  m_curves.Clear();
  m_curves.SetData((int)times.size(), times.data(), CURVE_TEXT_DAY_TIME);
  const auto cpu = [](const ServerSample& r) { return r.cpu; };
  const auto connections = [](const ServerSample& r) { return r.connections; };
  const auto total = [](const ServerSample& r) { return r.totalMemory; };
  const auto used = [](const ServerSample& r) { return r.usedMemory; };
  const auto received = [](const ServerSample& r) { return r.received; };
  const auto sent = [](const ServerSample& r) { return r.sent; };
  m_curves.AddSeries({LineOf(samples, cpu, kSentBlue)}, SERIES_DRAW_CURVES, CURVE_TEXT_PERCENT);
  m_curves.AddSeries({LineOf(samples, connections, kSentBlue)}, SERIES_DRAW_STICKS, CURVE_TEXT_CHINESE_UNITS);
  m_curves.AddSeries({LineOf(samples, total, kTotalBlack), LineOf(samples, used, kSentBlue)}, SERIES_DRAW_CURVES,
                     CURVE_TEXT_PLAIN);
  m_curves.AddSeries({LineOf(samples, received, kReceivedOrange), LineOf(samples, sent, kSentBlue)},
                     SERIES_DRAW_CURVES, CURVE_TEXT_DECIMAL_UNITS);
}

// The window handle travels in the request, and TakeAnswer hands the same handle to
// TakeReportNotice to tell this dialog's answers from others. Without an active page frame nothing
// can be sent.
BOOL CServerDataDlg2::RequestReport() {
  CQvChildFrame* frame = GetActivePageFrame();
  if (!frame) return FALSE;
  const ServerReportRequest request = BuildServerReportRequest(m_hWnd, 1, SERVER_REPORT_FILE, 12);
  return frame->SendRequestOnLink((const BYTE*)&request, (int)sizeof request, 0, GetDataServerClass()) > 0;
}

// TRUE means the notice was ours, even when the report could not be used: then a message is shown
// and the series are not rebuilt. A report that was stored but holds no samples is told as
// Unreadable.
BOOL CServerDataDlg2::TakeAnswer(const CommNotice* notice) {
  ServerSampleList samples;
  ReportStoreResult result;
  if (!TakeReportNotice(notice, m_hWnd, samples, &result)) return FALSE;
  if (result != ReportStoreResult::Stored || samples.empty()) {
    m_curves.SetMessage(TRUE, ReportStoreMessage(result == ReportStoreResult::Stored ? ReportStoreResult::Unreadable
                                                                                    : result));
    return TRUE;
  }
  BuildCurves(samples);
  m_curves.SetMessage(FALSE, "");
  // The tab stays as the user left it; the traffic series shows until a tab is picked.
  m_curves.SelectSeries(SERIES_TRAFFIC);
  Invalidate();
  return TRUE;
}

void CServerDataDlg2::RunStatistics(int minutes, BOOL save) {
  ServerSampleList merged;
  if (!MergeLocalReport(this, minutes, save, merged)) return;
  BuildCurves(merged);
  Invalidate();
}

void CServerDataDlg2::OnStatistics() {
  CServerDataStatDlg stat(nullptr);
  if (stat.DoModal() != IDOK) return;
  RunStatistics(stat.m_minutes, stat.m_save);
}

void CServerDataDlg2::OnFitSwitch() { m_curves.SetFitMode(!m_curves.GetFitMode()); }
void CServerDataDlg2::OnZoomOut() { m_curves.Zoom(TRUE); }
void CServerDataDlg2::OnZoomIn() { m_curves.Zoom(FALSE); }
void CServerDataDlg2::OnRequest() { RequestReport(); }

void CServerDataDlg2::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED && type != SIZE_MAXSHOW) return;
  RECT client;
  GetClientRect(&client);
  LayoutServerDataControls(this, client, m_tabs, &m_curves, m_legend1, m_legend2);
}

void CServerDataDlg2::OnClose() {
  // A modeless dialog has to be destroyed on closing, since EndDialog would only hide its window.
  if (m_ppOwnerSlot)
    DestroyWindow();
  else
    CTevBaseDialog::OnClose();
}

void CServerDataDlg2::OnTabChange(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  const int series = ApplyServerTabLegends(m_tabs.GetCurSel(), m_legend1, m_legend2);
  // A tab outside the known range gives -1 and leaves the selected series unchanged.
  if (series >= 0) m_curves.SelectSeries(series);
  m_curves.Invalidate();
}

LRESULT CServerDataDlg2::OnCursorValues(WPARAM wParam, LPARAM lParam) {
  const int32_t* v = (const int32_t*)wParam;
  // CPU, connections, total and used memory, received, sent, then the seconds since the last sample.
  if (v) ShowCursorStatus(this, v, (int32_t)lParam, FormatCurveIntervalText(v[6]));
  return 1;
}

LRESULT CServerDataDlg2::OnCommData(WPARAM, LPARAM lParam) {
  if (lParam) TakeAnswer((const CommNotice*)lParam);
  return 0;
}

CServerDataDlg2* ShowServerDataDlg2(CWnd* parent) {
  // The pointer alone does not prove that the dialog is open, so its window is checked as well; an
  // open one is restored if minimized and brought forward.
  if (g_serverDataDlg2 && ::IsWindow(g_serverDataDlg2->m_hWnd)) {
    g_serverDataDlg2->ShowWindow(SW_SHOWNORMAL);
    g_serverDataDlg2->SetForegroundWindow();
    return static_cast<CServerDataDlg2*>(g_serverDataDlg2);
  }
  auto* dialog = new CServerDataDlg2(parent, &g_serverDataDlg2);
  // Create may have failed inside the constructor, which shows only in the missing window. The
  // global pointer is set after this check, so it is not yet valid while OnInitDialog runs.
  if (!::IsWindow(dialog->m_hWnd)) {
    delete dialog;
    return nullptr;
  }
  g_serverDataDlg2 = dialog;
  dialog->ShowWindow(SW_SHOW);
  return dialog;
}

CServerDataDlg2* GetServerDataDlg2() { return static_cast<CServerDataDlg2*>(g_serverDataDlg2); }
