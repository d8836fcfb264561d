/*
 * Shows the alarm hits in a list window and feeds quote packets to the engine that finds them.
 * Completed packets arrive in OnCommData and go to m_alarm; a new hit either rebuilds the list
 * through ShowHits or is signalled to the alarm pane of the status strip. Other windows start,
 * stop and query the alarm through OnCompileData, and the running flag set there decides whether
 * packets are checked. Rows match the engine's hit array index by index, so a change to the hits
 * must be followed by ShowHits.
 */
#include "jobs/alarm/DlgHQAlarmList.h"

#include "chartbase/MainDataObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "companions/RecvSend/PacketTypes.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"
#include "win32/MMSystem.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kAlarmListItems[] = {
    {"SysListView32", IDC_ALARM_HIT_LIST, 0, 0, 288, 118, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_ALARM_NOTE, 5, 126, 120, 9, SS_LEFT, ""},
    {WC_BUTTON, IDC_ALARM_CLEAR, 150, 124, 40, 14, WS_TABSTOP, "清空"},
    {WC_BUTTON, IDC_ALARM_SETTINGS, 195, 124, 40, 14, WS_TABSTOP, "设置"},
    {WC_BUTTON, IDCANCEL, 240, 124, 40, 14, WS_TABSTOP, "关闭"},
};

// The constructor calls this while it builds the argument for the base class, so the template is
// registered before the base receives its id. Later calls find it and return.
void RegisterAlarmListTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_HQ_ALARM_LIST))) return;
  static const DialogTemplate templates[] = {
      {IDD_HQ_ALARM_LIST, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 288, 144, "预警列表",
       kAlarmListItems, (int)std::size(kAlarmListItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

struct HitColumn {
  const char* title;
  int width;
};
// The position is the column number AddRow writes to, and the width is the minimum FitColumns
// keeps.
const HitColumn kHitColumns[] = {{"代  码", 60}, {"名  称", 60}, {"时  间", 50}, {"价  格", 50}, {"手  数", 50}, {"预警原因", 100}};

// Without an active page frame the message is dropped. The send is synchronous, so lParam may
// point to a local of the caller.
void SendToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(message, wParam, lParam);
}

}  // namespace

// Playback runs in the background, and a sound that cannot be played is not replaced by the
// system's default one.
void PlayAlarmSoundFile(LPCSTR path) {
  // A missing file or no audio device is not reported: the alarm is then silent.
  if (path && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) ::PlaySound(path, nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

IMPLEMENT_DYNAMIC(CDlgHQAlarmList, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgHQAlarmList, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_BN_CLICKED(IDC_ALARM_CLEAR, OnClear)
  ON_BN_CLICKED(IDC_ALARM_SETTINGS, OnSettings)
  ON_NOTIFY(NM_DBLCLK, IDC_ALARM_HIT_LIST, OnHitDoubleClick)
  ON_WM_SHOWWINDOW()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgHQAlarmList::CDlgHQAlarmList(CWnd* parent, LPCSTR alarmFile)
    : CTevBaseDialog((RegisterAlarmListTemplate(), (UINT)IDD_HQ_ALARM_LIST), parent), m_alarm(alarmFile) {}

// The window is destroyed here, while the engine and the list member still exist for its last
// messages.
CDlgHQAlarmList::~CDlgHQAlarmList() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDlgHQAlarmList::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Until this line the list has no handle, and ShowHits and Layout return at once when called.
  m_hitList.SubclassDlgItem(IDC_ALARM_HIT_LIST, this);
  m_hitList.SetExtendedStyle(m_hitList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  if (!m_images.m_hImageList) m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 1);
  m_hitList.SetImageList(&m_images, LVSIL_SMALL);
  SetDlgItemText(IDC_ALARM_NOTE, "注意:双击品种看走势或K线!");
  // Deletes the first column until none is left, so the inserts below start from an empty header.
  while (m_hitList.DeleteColumn(0)) {
  }
  for (int i = 0; i < (int)std::size(kHitColumns); ++i) m_hitList.InsertColumn(i, kHitColumns[i].title, LVCFMT_LEFT, kHitColumns[i].width);
  ShowHits(FALSE);
  Layout();
  return TRUE;
}

void CDlgHQAlarmList::OnCancel() {
  // Closing hides the list; it keeps collecting hits.
  ShowWindow(SW_HIDE);
}

void CDlgHQAlarmList::AddRow(const AlarmHit& hit, int image) {
  // The length is bounded because a code of six characters need not end in a zero byte.
  const CString code(hit.code.szCode, (int)strnlen(hit.code.szCode, 6));
  const int row = m_hitList.InsertItem(m_hitList.GetItemCount(), code, image);
  const CStockInfo* stock = FindStockByCode(&hit.code, FALSE);
  m_hitList.SetItemText(row, 1, stock ? CString(stock->m_szName, (int)strnlen(stock->m_szName, 16)) : CString("___"));
  CString text, hour, minute;
  // The time is HHMM as a number: 935 gives 9 and 35, shown as "09:35".
  hour.Format("%02d", hit.time / 100);
  minute.Format("%02d", hit.time % 100);
  text.Format("%s:%s", (LPCSTR)hour, (LPCSTR)minute);
  m_hitList.SetItemText(row, 2, text);
  text.Format("%.3f", hit.price);
  m_hitList.SetItemText(row, 3, text);
  text.Format("%d", hit.hands);
  m_hitList.SetItemText(row, 4, text);
  m_hitList.SetItemText(row, 5, hit.reason);
}

void CDlgHQAlarmList::FitColumns() {
  for (int i = 0; i < (int)std::size(kHitColumns); ++i) {
    m_hitList.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
    if (m_hitList.GetColumnWidth(i) < kHitColumns[i].width) m_hitList.SetColumnWidth(i, kHitColumns[i].width);
  }
}

void CDlgHQAlarmList::ShowHits(BOOL sound) {
  if (!m_hitList.m_hWnd) return;
  const int hits = (int)m_alarm.m_hits.GetSize();
  // Taken before the rows are deleted: this count separates hits already listed from those added
  // since.
  const int shown = m_hitList.GetItemCount();
  m_hitList.DeleteAllItems();
  for (int i = 0; i < hits; ++i) AddRow(m_alarm.m_hits[i], sound && i >= shown ? 3 : 0);
  FitColumns();
  // With sound the first new row is selected: 5 rows shown and 7 hits give min(5, 6) = 5. With
  // nothing new, 5 and 5 give 4, the last row. No hits give -1 and no selection.
  int select = sound ? std::min(shown, hits - 1) : hits - 1;
  if (select >= 0) {
    m_hitList.EnsureVisible(select, FALSE);
    m_hitList.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (sound) Host<CAlarmHost>().PlayAlarmSound(GetSpecialPath(SF_SETTING) + "AlarmSound.wav");
  if (CWnd* clear = GetDlgItem(IDC_ALARM_CLEAR)) clear->EnableWindow(hits > 0);
}

LRESULT CDlgHQAlarmList::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  // 20 bytes is the answer head CheckAnswer also requires, and it covers the type read below.
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < 20) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  // Pushed quotes carry the same records as the answers.
  if (type != PACKET_WATCH_LIST && type != PACKET_QUOTES && type != PACKET_QUOTE_PUSH) return 0;
  if (GetAlarmRunning() != 1) {
    WriteErrorReport("Corvanex", ".\\DlgHQAlarmList", 410, "没运行预警");
    return 0;
  }
  // Nonzero means at least one new hit; a repeated equal hit does not bring up the list again.
  if (m_alarm.CheckAnswer(notice->pData, notice->nReceived) != 0) {
    if (GetAlarmShowOnHit()) {
      ShowHits(TRUE);
      if (!IsWindowVisible()) CTevBaseDialog::ShowWindow(SW_SHOW);
    } else if (HWND pane = Host<CStatusStripHost>().GetAlarmPane()) {
      ::SendMessage(pane, g_nMsgCompileData, 0, 0);
    }
  }
  return 1;
}

// wParam is the command. 3 and 4 start and stop the alarm and tell the frame, or return -1 and
// change nothing without one; 6 sets the state silently. 5 returns 1 or -1. 7 appends the watched
// codes to the caller's array and returns their number.
LRESULT CDlgHQAlarmList::OnCompileData(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 3:
    case 4: {
      CQvChildFrame* frame = GetActivePageFrame();
      if (!frame) return -1;
      // Set before the frame is told, so a handler that asks back with command 5 gets the new
      // state.
      SetAlarmRunning(wParam == 3 ? 1 : -1);
      frame->SendMessage(g_nMsgCompileData, 43, -1);
      return 1;
    }
    case 5:
      return GetAlarmRunning();
    case 6:
      SetAlarmRunning(lParam == 1 ? 1 : -1);
      return 0;
    case 7: {
      auto* codes = reinterpret_cast<CCodeInfoArray*>(lParam);
      if (!codes || GetAlarmRunning() != 1) return 0;
      for (INT_PTR i = 0; i < m_alarm.m_records.GetSize(); ++i) codes->Add(m_alarm.m_records[i].code);
      return m_alarm.m_records.GetSize();
    }
    default:
      return 0;
  }
}

void CDlgHQAlarmList::OnClear() {
  if (Host<CDialogHost>().Ask("确实在清空所有预警信息吗？", "提示", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  // This also empties the engine's duplicate check, so a hit equal to a cleared one can be listed
  // again.
  m_alarm.ClearHits();
  ShowHits(FALSE);
}

void CDlgHQAlarmList::OnSettings() { SendToFrame(g_nMsgCompileData, 42, (LPARAM)m_hWnd); }

void CDlgHQAlarmList::OnHitDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  const int row = m_hitList.GetNextItem(-1, LVNI_SELECTED);
  // The row indexes the hit array directly; -1 means no row is selected.
  if (row < 0 || row >= m_alarm.m_hits.GetSize()) return;
  StockScope scope;
  scope.SetCode(&m_alarm.m_hits[row].code);
  SendToFrame(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
}

void CDlgHQAlarmList::OnShowWindow(BOOL show, UINT status) {
  CTevBaseDialog::OnShowWindow(show, status);
  if (show) {
    ShowHits(TRUE);
    if (HWND pane = Host<CStatusStripHost>().GetAlarmPane()) ::SendMessage(pane, g_nMsgCompileData, 1, 1);
  }
}

void CDlgHQAlarmList::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  Layout();
}

void CDlgHQAlarmList::Layout() {
  if (!m_hitList.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // The bottom 40 pixels are kept for the note and buttons; a lower window gives the list height
  // 0, not a negative one.
  m_hitList.MoveWindow(client.left, client.top, client.Width(), std::max(0, client.Height() - 40));
  CWnd* clear = GetDlgItem(IDC_ALARM_CLEAR);
  if (!clear) return;
  CRect button;
  clear->GetWindowRect(&button);
  const int w = button.Width();
  if (CWnd* note = GetDlgItem(IDC_ALARM_NOTE)) note->SetWindowPos(nullptr, client.left + 8, client.bottom - 32, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const int ids[] = {IDC_ALARM_CLEAR, IDC_ALARM_SETTINGS, IDCANCEL};
  // Buttons are placed from the right edge with gaps of 8. For a client width of 400 and w = 80
  // they start at 136, 224 and 312.
  for (int k = 0; k < 3; ++k)
    if (CWnd* item = GetDlgItem(ids[k]))
      item->SetWindowPos(nullptr, client.right - (3 - k) * (w + 8), client.bottom - 32, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}
