/*
 * Shows one stock on one past day in a single top-level window, with a quote pane and a right-hand
 * pane side by side. GetHistoryMainWnd makes the window, whose creation makes the child frame;
 * OpenHistoryDay builds the panes on its first successful call and afterwards only hands them new
 * targets. A day command either sends keys to the active chart page or computes the date here and
 * calls OpenHistoryDay again. SetHistoryPaneClasses has to run before the first OpenHistoryDay,
 * which otherwise returns without showing anything.
 */
#include "pageframe/HistoryWindow.h"

#include "chartbase/NumberText.h"
#include "foundation/IniAccess.h"
#include "foundation/PackedDate.h"
#include "market/PageFrameState.h"
#include "market/Records.h"
#include "mfc/SplitterWnd.h"
#include "mfc/View.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "resources/Resource.h"

namespace {

// The window gets the address of this pointer and clears it in PostNcDestroy, so it does not
// outlive the object.
CHisMainWnd* g_historyWindow = nullptr;
CRuntimeClass* g_quoteClass = nullptr;
CRuntimeClass* g_rightClass = nullptr;

constexpr int kRightPaneWidth = 200;
constexpr UINT kPreviousDay = 10085, kNextDay = 10086, kChooseDate = 33409;

// A cross cast from the view to its second interface; it gives null for a null view or one that
// does not implement the link, which is why callers test the result.
CHistoryPaneLink* PaneLink(CView* view) { return dynamic_cast<CHistoryPaneLink*>(view); }

}  // namespace

void SetHistoryPaneClasses(CRuntimeClass* quote, CRuntimeClass* right) {
  g_quoteClass = quote;
  g_rightClass = right;
}

void ClearOpenWindowParam(OpenWindowParam* record) {
  if (record) memset(record, 0, sizeof *record);
}

int StepPackedDate(int date, int days) {
  // Noon keeps the date right when a daylight-saving change shifts the clock by an hour. The step
  // is in calendar days and crosses month ends: 20240301 with -1 gives 20240229.
  CTime day((int)(date / 10000), (int)(date / 100 % 100), (int)(date % 100), 12, 0, 0);
  day += CTimeSpan(days, 0, 0, 0);
  return day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
}

// ---- the frame of the two panes

IMPLEMENT_DYNCREATE(CHisFrameWnd, CQvChildFrame)

BEGIN_MESSAGE_MAP(CHisFrameWnd, CQvChildFrame)
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnHistoryCommData)
END_MESSAGE_MAP()

CHisFrameWnd::CHisFrameWnd()
    : m_pSplitter(nullptr), m_pQuotePane(nullptr), m_pRightPane(nullptr), m_nStep(0), m_pRecord(nullptr) {}

CHisFrameWnd::~CHisFrameWnd() {
  // The splitter object belongs to this frame. The panes are not deleted here because MFC views
  // delete themselves when their windows are destroyed.
  delete m_pSplitter;
  delete m_pRecord;
}

BOOL CHisFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~(WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  return CQvChildFrame::PreCreateWindow(cs);
}

int CHisFrameWnd::ExecuteCommand(UINT id, void* argument) {
  return OpenHistoryDay(id, static_cast<const OpenWindowParam*>(argument));
}

int CHisFrameWnd::OpenHistoryDay(UINT, const OpenWindowParam* record) {
  if (!record || !record->pStock) return 0;
  BOOL first = FALSE;
  // The panes are built once and kept; later calls skip this block and leave first at FALSE.
  if (!m_pSplitter) {
    if (!g_quoteClass || !g_rightClass) return 0;
    auto* splitter = new CSplitterWnd;
    CCreateContext context;
    if (!splitter->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !splitter->CreateView(0, 0, g_quoteClass, CSize(100, 100), &context) ||
        !splitter->CreateView(0, 1, g_rightClass, CSize(100, 100), &context)) {
      // Destroying the splitter window also takes down a pane already created in it. The members
      // are still null at this point, so a later call can try again from the start.
      if (::IsWindow(splitter->m_hWnd)) splitter->DestroyWindow();
      delete splitter;
      return 0;
    }
    m_pSplitter = splitter;
    m_pQuotePane = static_cast<CView*>(splitter->GetPane(0, 0));
    m_pRightPane = static_cast<CView*>(splitter->GetPane(0, 1));
    first = TRUE;
  }
  // The frame keeps its own copy, from which StepHistoryDay derives the next day after the
  // caller's record is gone.
  if (!m_pRecord) m_pRecord = new OpenWindowParam;
  *m_pRecord = *record;
  // The value is read out now, so the pointer need not stay valid. A null pointer gives 0, which
  // makes the day commands step by date instead of through the chart.
  m_nStep = record->pStep ? *record->pStep : 0;
  StockItemInfo target;
  target.Clear();
  target.category = 96;
  target.flags = 0x20030;
  target.code = record->pStock->m_code;
  if (CHistoryPaneLink* quote = PaneLink(m_pQuotePane)) quote->ShowHistoryTarget(target, record->nDate, record->pStock, first);
  if (CHistoryPaneLink* right = PaneLink(m_pRightPane)) {
    // Linked first: the day's tick details ask for the date of the quote pane's intraday page.
    right->LinkPeer(m_pQuotePane);
    right->ShowHistoryTarget(target, record->nDate, record->pStock, first);
  }
  if (CHistoryPaneLink* quote = PaneLink(m_pQuotePane)) quote->LinkPeer(m_pRightPane);
  RecalcPanes();
  CWnd* top = GetParentFrame();
  if (top && top != this) {
    // SW_SHOWNORMAL would restore a maximized window to its smaller size, so one that is visible
    // and maximized is left as it is.
    if (!top->IsWindowVisible() || !top->IsZoomed()) top->ShowWindow(SW_SHOWNORMAL);
    top->SetFocus();
  }
  const int date = record->nDate;
  const CTime day(date / 10000, date / 100 % 100, date % 100, 12, 0, 0);
  m_strTitle.Format("%04d/%02d/%02d %s", date / 10000, date / 100 % 100, date % 100,
                    (LPCSTR)GetWeekdayText(day.GetDayOfWeek()));
  if (top && top != this) top->SetWindowText(m_strTitle);
  if (CHistoryPaneLink* quote = PaneLink(m_pQuotePane)) quote->Redraw();
  return 0;
}

void CHisFrameWnd::RecalcPanes() {
  // The frame is sized while it is being created, before OpenHistoryDay has made the splitter;
  // such calls end here.
  if (!m_pSplitter || !m_pQuotePane || !::IsWindow(m_pSplitter->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  m_pSplitter->MoveWindow(&client);
  const int rows = m_pSplitter->GetRowCount();
  for (int r = 0; r < rows; ++r) m_pSplitter->SetRowInfo(r, client.Height() / rows, 0);
  // The right pane keeps its fixed width and the quote pane takes the rest: a client width of 600
  // gives 400 and 200. Below 200 the left column gets 0, not a negative width.
  const int left = client.Width() - kRightPaneWidth;
  m_pSplitter->SetColumnInfo(0, left > 0 ? left : 0, 0);
  for (int c = 1; c < m_pSplitter->GetColumnCount(); ++c) m_pSplitter->SetColumnInfo(c, kRightPaneWidth, 0);
  m_pSplitter->RecalcLayout();
}

void CHisFrameWnd::OnSize(UINT type, int cx, int cy) {
  // Calls CMDIChildWnd directly, skipping CQvChildFrame, so the layout comes from RecalcPanes
  // alone.
  CMDIChildWnd::OnSize(type, cx, cy);
  RecalcPanes();
}

void CHisFrameWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CWnd* top = GetParentFrame();
  if (key == VK_ESCAPE) {
    // A cut-page view gets Escape first; the window is hidden only when there is none.
    if (CView* view = GetCutPageView())
      view->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
    else if (top)
      top->ShowWindow(SW_HIDE);
    return;
  }
  if ((key == VK_PRIOR || key == VK_NEXT) && top) {
    // Page Up and Page Down take the same path as the day commands, through the top window's
    // message map to OnDayCommand.
    top->SendMessage(WM_COMMAND, key == VK_PRIOR ? kPreviousDay : kNextDay);
    return;
  }
  const BOOL control = GetKeyState(VK_CONTROL) < 0;
  if (m_pRightPane && ((control && (key == VK_UP || key == VK_DOWN)) || key == VK_ADD)) {
    m_pRightPane->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
    return;
  }
  CQvChildFrame::OnKeyDown(key, repeat, flags);
}

LRESULT CHisFrameWnd::OnHistoryCommData(WPARAM, LPARAM lParam) {
  CWnd* top = GetParentFrame();
  // A hidden window stays alive, so answers can still arrive; they are dropped here without
  // reaching the panes.
  if (!IsWindowVisible() || (top && !top->IsWindowVisible())) return 0;
  if (m_pQuotePane && ::IsWindow(m_pQuotePane->m_hWnd)) m_pQuotePane->SendMessage(g_nMsgTevCommData, 0, lParam);
  if (CHistoryPaneLink* right = PaneLink(m_pRightPane)) right->DispatchAnswer(0, lParam);
  return 0;
}

// ---- the top-level window

BEGIN_MESSAGE_MAP(CHisMainWnd, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_COMMAND(kPreviousDay, OnPreviousDay)
  ON_COMMAND(kNextDay, OnNextDay)
  ON_COMMAND(kChooseDate, OnChooseDate)
  ON_UPDATE_COMMAND_UI(kChooseDate, OnUpdateChooseDate)
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
END_MESSAGE_MAP()

CHisMainWnd::CHisMainWnd(CHisMainWnd** holder) : m_ppHolder(holder), m_pFrame(nullptr) {}

CHisMainWnd::~CHisMainWnd() = default;

BOOL CHisMainWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.dwExStyle |= 0x400;  // the context-help button
  return CMDIFrameWnd::PreCreateWindow(cs);
}

void CHisMainWnd::PostNcDestroy() {
  // The holder is cleared only if it still points to this object, and before the delete, since
  // members cannot be read afterwards.
  if (m_ppHolder && *m_ppHolder == this) *m_ppHolder = nullptr;
  delete this;
}

int CHisMainWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
  m_pFrame = new CHisFrameWnd;
  if (!m_pFrame->LoadFrame(10084, WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, this, nullptr)) {
    // An MFC frame deletes itself when its creation fails, so only the pointer is dropped.
    // Returning -1 makes the creation of the top window fail too.
    m_pFrame = nullptr;
    return -1;
  }
  m_pFrame->ShowWindow(SW_SHOWMAXIMIZED);
  return 0;
}

void CHisMainWnd::OnDestroy() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Saved while the window still exists; GetHistoryMainWnd reads it back under the same section
  // and key.
  if (GetWindowPlacement(&placement))
    WriteProfileBinary("CHisMainWnd", "CHisMainWnd", &placement, sizeof placement, GetAppProfilePath());
  if (m_pFrame && ::IsWindow(m_pFrame->m_hWnd)) m_pFrame->DestroyWindow();
  m_pFrame = nullptr;
  CMDIFrameWnd::OnDestroy();
}

void CHisMainWnd::OnNcLButtonDown(UINT hit, CPoint point) {
  // The click on the close button is caught before default handling, so the window is hidden and
  // keeps its panes and record for the next opening.
  if (hit == HTCLOSE) {
    ShowWindow(SW_HIDE);
    return;
  }
  CMDIFrameWnd::OnNcLButtonDown(hit, point);
}

void CHisMainWnd::StepHistoryDay(int step) {
  OpenWindowParam* record = m_pFrame ? m_pFrame->GetRecord() : nullptr;
  if (!record) return;
  int date = record->nDate;
  if (step == 0) {
    int chosen = date;
    // A cancelled dialog or an unchanged date ends here, so the panes are not loaded again for
    // nothing.
    if (!Host<CDialogHost>().ChooseHistoryDate(chosen) || chosen == date) return;
    date = chosen;
  } else {
    date = StepPackedDate(date, step > 0 ? 1 : -1);
  }
  OpenWindowParam next = *record;
  next.nDate = date;
  // The earlier caller's pointer must not be read again. Null also sets the frame's step to 0, so
  // later day commands count by date.
  next.pStep = nullptr;
  m_pFrame->OpenHistoryDay(40003, &next);
}

void CHisMainWnd::OnDayCommand(int step) {
  CQvChildFrame* active = GetActivePageFrame();
  // The chart page has to be a page other than the history frame itself; without one that has a
  // view, the command does nothing.
  CView* pageView = active && active != m_pFrame ? active->GetCutPageView() : nullptr;
  if (!pageView || !m_pFrame) return;
  // A nonzero step came with the record from the opener. Its negated value travels as the key's
  // lParam: a step of 3 sends -3, with Left for the previous day and Right for the next.
  if (const int offset = m_pFrame->GetStep()) {
    // The calling chart moves its cursor and opens the history again.
    pageView->SendMessage(WM_KEYDOWN, step < 0 ? VK_LEFT : VK_RIGHT, (LPARAM)-offset);
    // The page views take Enter as a key, not as a character.
    pageView->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  } else {
    StepHistoryDay(step);
  }
  SetFocus();
}

void CHisMainWnd::OnChooseDate() {
  CQvChildFrame* active = GetActivePageFrame();
  if (active && active != m_pFrame && active->GetCutPageView()) StepHistoryDay(0);
}

void CHisMainWnd::OnUpdateChooseDate(CCmdUI* ui) { ui->Enable(Host<CDialogHost>().HasDialogCommand(kChooseDate)); }

CHisFrameWnd* GetHistoryMainWnd(BOOL create) {
  // The pointer can be set while its window is gone. Without create the answer is then null; with
  // it a new window is made.
  if (g_historyWindow && !::IsWindow(g_historyWindow->m_hWnd)) {
    if (!create) return nullptr;
    g_historyWindow = nullptr;
  }
  if (!g_historyWindow && create) {
    auto* window = new CHisMainWnd(&g_historyWindow);
    // Set before Create so that PostNcDestroy finds the holder pointing to this object. When
    // Create fails, that path deletes the window, so there is no delete here.
    g_historyWindow = window;
    CWnd* main = AfxGetMainWnd();
    if (!window->Create(nullptr, "", WS_CAPTION | WS_SYSMENU | FWS_ADDTOTITLE, CFrameWnd::rectDefault, main)) {
      g_historyWindow = nullptr;
      return nullptr;
    }
    WINDOWPLACEMENT placement{};
    // Only a stored record of exactly the structure's size is used; a missing or shorter one leads
    // to the centered 600 by 500 default.
    if (ReadProfileBinary("CHisMainWnd", "CHisMainWnd", &placement, sizeof placement, GetAppProfilePath()) ==
        (int)sizeof placement) {
      window->SetWindowPlacement(&placement);
    } else {
      window->MoveWindow(0, 0, 600, 500);
      window->CenterWindow();
    }
  }
  return g_historyWindow ? g_historyWindow->GetHistoryFrame() : nullptr;
}

void HideHistoryWindow() {
  if (g_historyWindow && ::IsWindow(g_historyWindow->m_hWnd) && g_historyWindow->IsWindowVisible())
    g_historyWindow->ShowWindow(SW_HIDE);
}
