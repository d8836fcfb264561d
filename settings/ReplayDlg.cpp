/*
 * Moves a group of K-line figures through their bars in step. On opening, the dialog gathers the
 * page's figures that agree to replay; after that the buttons, slider, timer and date jump all
 * become a relative bar count for Step, which moves every figure and refreshes the display. The
 * first figure is the reference for position and count. Figures are held by plain pointers and
 * must stay alive until EndReplay has run, on cancel or at the latest in the destructor.
 */
#include "settings/ReplayDlg.h"

#include <algorithm>
#include <iterator>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "pages/QvBaseView.h"
#include "win32/BarControls.h"
#include "win32/Dialogs.h"
#include "win32/PickerControls.h"

namespace replay_dlg_detail {

constexpr UINT_PTR kPlayTimer = 1;
constexpr int kNoImage = -2;
constexpr int kToolBarHeight = 26;

const platform::DialogItem kReplayItems[] = {
    {WC_STATIC, IDC_REPLAY_POSITION, 7, 22, 70, 10, SS_LEFT, "0/0"},
    {WC_STATIC, -1, 96, 22, 26, 10, SS_LEFT, "每分钟"},
    {WC_EDIT, IDC_REPLAY_SPEED, 124, 20, 30, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, "120"},
    {WC_STATIC, -1, 158, 22, 12, 10, SS_LEFT, "格"},
    {WC_SCROLLBAR, IDC_REPLAY_SLIDER, 7, 37, 286, 11, SBS_HORZ | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 56, 22, 10, SS_LEFT, "日期:"},
    {DATETIMEPICK_CLASS, IDC_REPLAY_DATE, 30, 53, 80, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 118, 56, 22, 10, SS_LEFT, "时间:"},
    {DATETIMEPICK_CLASS, IDC_REPLAY_TIME, 141, 53, 80, 14, WS_BORDER | WS_TABSTOP | DTS_TIMEFORMAT, ""},
    {WC_BUTTON, IDC_REPLAY_JUMP, 229, 53, 64, 14, WS_TABSTOP, "跳转"},
};

// Called while the base class is being constructed, so the template exists before its id is handed
// on; that is why it returns the id.
UINT RegisterReplayTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_REPLAY))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_REPLAY, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 300, 74, "历史播放器：",
         kReplayItems, (int)std::size(kReplayItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_REPLAY;
}

struct ReplayTool {
  UINT id;
  LPCSTR text;
};
// The buttons in their order; the first one turns into "暂停" while playing.
const ReplayTool kReplayTools[] = {
    {ID_REPLAY_PLAY, "播放"},        {ID_REPLAY_TO_START, "|<<"},   {ID_REPLAY_BACK_TEN, "<<"},
    {ID_REPLAY_BACK_ONE, "<"},       {ID_REPLAY_FORWARD_ONE, ">"},  {ID_REPLAY_FORWARD_TEN, ">>"},
    {ID_REPLAY_TO_END, ">>|"},
};

// Packs a moment into a number that sorts by time, seconds left out: 2024-03-15 09:30 becomes
// 202403150930. That exceeds 32 bits, hence the LL. Keys are for comparing; their difference is
// not a duration.
long long MomentKey(const SYSTEMTIME& t) {
  return ((t.wYear * 100LL + t.wMonth) * 100 + t.wDay) * 10000 + t.wHour * 100 + t.wMinute;
}

}  // namespace replay_dlg_detail
using namespace replay_dlg_detail;

BEGIN_MESSAGE_MAP(CReplayDlg, CTevBaseDialog)
  ON_WM_TIMER()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CReplayDlg::CReplayDlg(CView* pageView, CWnd* parent)
    : CTevBaseDialog(RegisterReplayTemplate(), parent), m_pPageView(pageView) {}

// After a cancel the list is already empty and this does nothing; otherwise it releases the
// figures.
CReplayDlg::~CReplayDlg() { EndReplay(); }

BOOL CReplayDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CreateToolBar();
  SetDlgItemInt(IDC_REPLAY_SPEED, (UINT)m_nSpeed, FALSE);
  auto* host = dynamic_cast<CQvViewObj*>(m_pPageView);
  // A view that is not a CQvViewObj counts as kind 0, which leaves the jump button grayed.
  const int kind = host ? host->GetPageKind() : 0;
  if (CWnd* jump = GetDlgItem(IDC_REPLAY_JUMP)) jump->EnableWindow(kind == 4 || kind == 5);
  // The figures must be gathered before Refresh, which reads position and count from the first
  // one.
  CollectTargets();
  Refresh();
  return TRUE;
}

void CReplayDlg::CreateToolBar() {
  CRect client;
  GetClientRect(&client);
  const DWORD style = WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NORESIZE | CCS_TOP;
  if (!m_toolBar.CreateEx(0, TOOLBARCLASSNAME, nullptr, style, CRect(0, 0, client.right, kToolBarHeight), this,
                          IDC_REPLAY_TOOLBAR))
    return;
  // The toolbar has to know the structure size before any button is added.
  m_toolBar.SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  m_toolBar.SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  for (size_t i = 0; i < std::size(kReplayTools); ++i) {
    CString text(kReplayTools[i].text);
    // TB_ADDSTRING expects a list of strings closed by an additional null; this one and the
    // CString's own terminator make up the two.
    text.AppendChar('\0');
    const int string = (int)m_toolBar.SendMessage(TB_ADDSTRING, 0, (LPARAM)(LPCSTR)text);
    TBBUTTON button{};
    button.iBitmap = kNoImage;
    button.idCommand = (int)kReplayTools[i].id;
    button.fsState = TBSTATE_ENABLED;
    // The first button is the play/pause one: checked while playing.
    button.fsStyle = (BYTE)((i == 0 ? TBSTYLE_CHECK : TBSTYLE_BUTTON) | BTNS_AUTOSIZE);
    button.iString = string;
    m_toolBar.SendMessage(TB_ADDBUTTONS, 1, (LPARAM)&button);
  }
  m_toolBar.SendMessage(TB_AUTOSIZE);
}

void CReplayDlg::CollectTargets() {
  auto* host = dynamic_cast<CQvViewObj*>(m_pPageView);
  CPtrList* panes = host ? host->GetPaneList() : nullptr;
  for (POSITION pos = panes ? panes->GetHeadPosition() : nullptr; pos;) {
    // The list stores untyped pointers, so they must be turned back into CCutBase first; only then
    // can the dynamic cast pick out the K-line pages.
    auto* page = dynamic_cast<CCutTechAnalysis*>(static_cast<CCutBase*>(panes->GetNext(pos)));
    // The order of the tests matters: a figure already gathered is found before BeginReplay could
    // be called on it a second time, and one that refuses is left out.
    for (int i = 0; page && i < page->GetPaneCount(); ++i)
      for (CDrawTechKLine* figure : page->GetPane(i))
        if (figure && std::find(m_targets.begin(), m_targets.end(), figure) == m_targets.end() && figure->BeginReplay())
          m_targets.push_back(figure);
  }
}

void CReplayDlg::EndReplay() {
  for (CDrawTechKLine* figure : m_targets) figure->EndReplay();
  // Emptying the list makes a second call harmless and turns later steps into mere refreshes.
  m_targets.clear();
}

// Without figures this shows "0/0" and an empty slider range.
void CReplayDlg::Refresh() {
  CDrawTechKLine* first = m_targets.empty() ? nullptr : m_targets.front();
  const int position = first ? first->GetReplayPosition() : 0;
  const int count = first ? first->GetReplayEnd() : 0;
  CString text;
  text.Format("%d/%d", position, count);
  SetDlgItemText(IDC_REPLAY_POSITION, text);
  if (CWnd* slider = GetDlgItem(IDC_REPLAY_SLIDER)) {
    // The range goes first, because the scroll bar limits a new position to the range it has at
    // that time.
    slider->SendMessage(SBM_SETRANGE, 0, count);
    slider->SendMessage(SBM_SETPOS, position, TRUE);
  }
}

void CReplayDlg::Step(int n) {
  for (CDrawTechKLine* figure : m_targets) figure->StepReplay(n);
  // The position is read back from the first figure instead of being added up here, so the display
  // shows where the figure really ended.
  Refresh();
}

// 120 steps a minute give 500 ms, and 60000 give 1 ms. The upper limit keeps the division from
// yielding 0.
UINT CReplayDlg::StepInterval(int speed) { return 60000u / (UINT)std::clamp(speed, 1, 60000); }

// The value used is written back to the box, so a typed 90000 turns into 60000 there.
int CReplayDlg::ReadSpeed() {
  BOOL ok = FALSE;
  const UINT typed = GetDlgItemInt(IDC_REPLAY_SPEED, &ok, FALSE);
  // An empty or zero speed plays at one step a minute rather than dividing by zero.
  m_nSpeed = ok ? (int)std::clamp<UINT>(typed, 1, 60000) : 1;
  SetDlgItemInt(IDC_REPLAY_SPEED, (UINT)m_nSpeed, FALSE);
  return m_nSpeed;
}

void CReplayDlg::TogglePlaying() {
  m_bPlaying = !m_bPlaying;
  if (::IsWindow(m_toolBar.m_hWnd)) {
    // The check mark is set from m_bPlaying instead of relying on the button's own toggling, so
    // that it also agrees when the change did not come from a click on it.
    m_toolBar.SendMessage(TB_CHECKBUTTON, ID_REPLAY_PLAY, MAKELPARAM(m_bPlaying, 0));
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<LPSTR>(m_bPlaying ? "暂停" : "播放");
    m_toolBar.SendMessage(TB_SETBUTTONINFO, ID_REPLAY_PLAY, (LPARAM)&info);
  }
  // The speed is read once, when playing starts, so the box is locked until the pause.
  if (CWnd* speed = GetDlgItem(IDC_REPLAY_SPEED)) speed->EnableWindow(!m_bPlaying);
  if (m_bPlaying)
    SetTimer(kPlayTimer, StepInterval(ReadSpeed()), nullptr);
  else
    KillTimer(kPlayTimer);
}

// Figures are tried in order, and the first one that has a bar for the moment settles the jump;
// one that has no bars or does not cover the moment is passed over.
BOOL CReplayDlg::JumpTo(const SYSTEMTIME& moment) {
  if (m_targets.empty()) return FALSE;
  const long long wanted = MomentKey(moment);
  for (CDrawTechKLine* figure : m_targets) {
    // A moment outside the figure's bars is no bar of it (the nearest bar would be a jump nobody asked for).
    SYSTEMTIME firstBar{}, lastBar{};
    const int count = figure->GetReplayEnd();
    if (count <= 0 || !figure->GetReplayBarDate(0, &firstBar) || !figure->GetReplayBarDate(count - 1, &lastBar))
      continue;
    // Bars of whole days carry no clock time. Both ends are checked, since a single minute bar may
    // fall on midnight.
    const bool minutes = firstBar.wHour != 0 || firstBar.wMinute != 0 || lastBar.wHour != 0 || lastBar.wMinute != 0;
    SYSTEMTIME day = moment;
    // With daily bars the time is dropped. Otherwise 15:30 on the last day, 202403151530, would
    // lie beyond that day's key 202403150000 and be refused.
    if (!minutes) day.wHour = day.wMinute = 0;
    const long long key = minutes ? wanted : MomentKey(day);
    if (key < MomentKey(firstBar) || key > MomentKey(lastBar)) continue;
    const int bar = figure->FindReplayBar(day);
    // A moment inside the range can still have no bar.
    if (bar == -1) continue;
    // Step takes a distance, so the bar is counted from the first figure's position: bar 40 with
    // that figure at 55 gives -15.
    Step(bar - m_targets.front()->GetReplayPosition());
    return TRUE;
  }
  return FALSE;
}

BOOL CReplayDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The count serves as the step to the start and to the end. It is usually more than the distance
  // left, so stopping at the edge is left to StepReplay.
  const int count = m_targets.empty() ? 0 : m_targets.front()->GetReplayEnd();
  switch (id) {
    case ID_REPLAY_BACK_TEN: Step(-10); return TRUE;
    case ID_REPLAY_FORWARD_TEN: Step(10); return TRUE;
    case ID_REPLAY_FORWARD_ONE: Step(1); return TRUE;
    case ID_REPLAY_BACK_ONE: Step(-1); return TRUE;
    case ID_REPLAY_TO_START: Step(-count); return TRUE;
    case ID_REPLAY_TO_END: Step(count); return TRUE;
    case ID_REPLAY_PLAY:
    case ID_REPLAY_PAUSE: TogglePlaying(); return TRUE;
    case IDC_REPLAY_JUMP: {
      // Other notifications of the button go on to the base class.
      if (HIWORD(wParam) != BN_CLICKED) break;
      SYSTEMTIME date{}, time{};
      SendDlgItemMessage(IDC_REPLAY_DATE, DTM_GETSYSTEMTIME, 0, (LPARAM)&date);
      SendDlgItemMessage(IDC_REPLAY_TIME, DTM_GETSYSTEMTIME, 0, (LPARAM)&time);
      // Each picker returns a full date and time; the day is taken from one and the clock time
      // from the other.
      date.wHour = time.wHour, date.wMinute = time.wMinute, date.wSecond = 0;
      // The result is not used: a moment without a bar leaves everything as it was, with no
      // message.
      JumpTo(date);
      return TRUE;
    }
    default: break;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CReplayDlg::OnTimer(UINT_PTR id) {
  if (id == kPlayTimer) Step(1);
}

void CReplayDlg::OnHScroll(UINT code, UINT position, CScrollBar*) {
  if (m_targets.empty()) return;
  // `position` carries a value only for the two thumb codes, where the difference from the current
  // bar becomes the step. The scroll bar does not move its thumb by itself; the Refresh inside
  // Step does that.
  const int current = m_targets.front()->GetReplayPosition();
  switch (code) {
    case SB_LINELEFT: Step(-1); break;
    case SB_LINERIGHT: Step(1); break;
    case SB_PAGELEFT: Step(-10); break;
    case SB_PAGERIGHT: Step(10); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: Step((int)position - current); break;
    default: break;
  }
}

void CReplayDlg::OnCancel() {
  // The timer is stopped while the window still exists and before the figures are released, so no
  // tick steps a replay that has ended.
  KillTimer(kPlayTimer);
  m_bPlaying = 0;
  EndReplay();
  CTevBaseDialog::OnCancel();
}
