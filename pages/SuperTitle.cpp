/*
 * Draws and runs the strip above a page view in two forms: a docked bar that paints a title, and a
 * floating bar that appears over the top edge of its owner's window. Floating bars register in a
 * map by owner handle; a thread mouse hook feeds TrackMouse, which finds the bar, places it with
 * PositionOver and shows or hides it. Buttons and tools send WM_COMMAND to the bar, whose
 * OnCommand picks the current view before opening a menu or passing the command to the active page
 * frame. The map, hook and current-bar pointer are shared, so creation and destruction must keep
 * them in step.
 */
#include "pages/SuperTitle.h"

#include <algorithm>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "docking/CommandManager.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "pageframe/PageCommands.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "win32/Dialogs.h"
#include "win32/StringTable.h"

#include <iterator>
#include <map>

IMPLEMENT_DYNAMIC(CSuperTitle, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CSuperTitle, CTevBaseDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_COMMAND_RANGE(1200, 1210, OnButtonCommand)
END_MESSAGE_MAP()

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// There is no WS_VISIBLE here, so a new bar starts hidden. The constructor shows docked bars
// itself and leaves floating ones to the mouse.
constexpr DWORD kBar = WS_CHILD | DS_SETFONT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogItem kTitleItems[] = {
    {WC_STATIC, IDC_TITLE_AREA, 144, 1, 115, 15, SS_LEFT, ""},
};
// LayOutReportTips reads the first three entries again as the texts' home places, so they must
// stay first and run from left to right.
const DialogItem kReportTitleItems[] = {
    {WC_STATIC, IDC_TITLE_TIP1, 0, 2, 81, 8, SS_LEFT, ""},
    {WC_STATIC, IDC_TITLE_TIP2, 83, 2, 190, 8, SS_LEFT, ""},
    {WC_STATIC, IDC_TITLE_TIP3, 275, 2, 182, 8, SS_LEFT, ""},
    {WC_BUTTON, 10220, 460, 1, 26, 13, kButton, "市场"},
    {WC_BUTTON, 10222, 487, 1, 26, 13, kButton, "日期"},
    {WC_BUTTON, 10224, 514, 1, 26, 13, kButton, "添加"},
    {WC_BUTTON, 10228, 541, 1, 38, 13, kButton, "更改指标"},
    {WC_BUTTON, 10229, 580, 1, 22, 13, kButton, "基准"},
    {WC_BUTTON, 10237, 603, 1, 22, 13, kButton, "选股"},
    {WC_BUTTON, 10095, 626, 1, 26, 13, kButton, "分类"},
};

// The floating bar's tool bar is made in its place when the dialog starts.
const DialogItem kFloatItems[] = {
    {WC_STATIC, IDC_TITLE_TOOLBAR, 0, 3, 6, 11, SS_LEFT, ""},
};

// Tool-bar pages: command ids in order, 0 a separator, and each button's status text and tip.
const UINT kReportTools[] = {30013, 30012, 30014, 29856, 0, 33154, 33155};
const UINT kKLineTools[] = {30013, 30014, 0, 29856, 33138, 33145, 33146, 33147, 30050, 29797, 29981, 29979, 29980};
const UINT kTrendTools[] = {30013, 30038, 30012, 30014, 0, 29856, 33137, 29881, 0, 33139, 33140, 0, 29979, 29980};
// The part after the line break is the tip, and LoadPage also uses it as the button's label when a
// command has no icon. A command added to a page needs an entry here unless the resources already
// hold its text.
const platform::StringEntry kToolTexts[] = {
    {30013, "分时\n分时"},     {30012, "技术\n技术"},    {30014, "个股\n个股"},     {29856, "多图\n多图"},
    {33154, "综合\n综合"},     {33155, "排名\n排名"},    {33138, "指标\n指标"},     {33145, "周期\n周期"},
    {33146, "指标图\n指标图"}, {33147, "除权\n除权"},    {30050, "回忆\n回忆"},     {29797, "画线\n画线"},
    {29981, "平移\n平移"},     {29979, "上页\n上页"},    {29980, "下页\n下页"},     {30038, "分笔\n分笔"},
    {33137, "ETF\nETF"},       {29881, "%10\n%10"},      {33139, "查看\n查看"},     {33140, "多日\n多日"},
};

// Runs its body once per process. The tables are static, so their storage outlasts the call for
// whoever keeps a pointer to them.
void RegisterTitleTemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  static const DialogTemplate templates[] = {
      {IDD_SUPERTITLE, kBar, 0, 0, 260, 16, "", kTitleItems, (int)std::size(kTitleItems), "宋体", 9},
      {IDD_SUPERTITLE_REPORT, kBar, 0, 0, 652, 15, "", kReportTitleItems, (int)std::size(kReportTitleItems), "宋体", 9},
      {IDD_SUPERTITLE_FLOAT, kBar, 0, 0, 136, 14, "", kFloatItems, (int)std::size(kFloatItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
  // The resources may already carry the tips; theirs stay.
  static std::vector<platform::StringEntry> missing;
  for (const auto& entry : kToolTexts)
    if (platform::FindString(entry.id) == nullptr) missing.push_back(entry);
  if (!missing.empty()) platform::RegisterStrings(missing.data(), missing.size());
}

// Shared by all title bars: the floating bar of each split view's window, the bar last shown and
// the mouse hook that shows floating bars.
std::map<HWND, CSuperTitle*>& FloatingBars() {
  // Keyed by the owner's window, so a window has at most one floating bar here; a later bar for
  // the same window replaces the entry.
  static std::map<HWND, CSuperTitle*> bars;
  return bars;
}
CSuperTitle* g_pCurrentTitle = nullptr;
HHOOK g_hTitleHook = nullptr;

BOOL FloatingTitlesOn() {
  CPublicData* settings = GetPublicData();
  return settings && settings->TestSwitch(kFloatingTitleSwitch);
}

// Windows requires a negative code to be passed on untouched. The other messages are passed on as
// well after tracking, so the hook never swallows mouse input.
LRESULT CALLBACK TitleMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && lParam) CSuperTitle::TrackMouse(reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam)->pt);
  return ::CallNextHookEx(g_hTitleHook, code, wParam, lParam);
}

// Height and right-hand areas of the floating bar: the pin and close boxes of its top strip.
constexpr int kFloatHeight = 22;
// The close box is the rightmost 16 pixels and the pin box the 16 before it. In a bar 300 wide,
// close starts at x = 284 and pin at 268. Painting and hit testing both use these constants, so
// they stay aligned.
constexpr int kAreaWidth = 16;
constexpr int kAreaHeight = 18;

// Takes screen coordinates. The owner receives the chosen item as WM_COMMAND, so the owner passed
// decides who acts on it.
void ShowMenuAt(CMenu* popup, CPoint at, CWnd* owner) {
  if (popup && owner) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, owner);
}

}  // namespace

// ---- buttons and tool bar of the floating bar

bool CSuperTitleButton::HasDropDownMenu() const {
  const UINT id = (UINT)GetDlgCtrlID();
  return id == IDC_TITLE_WINDOW || id == IDC_TITLE_CHART || id == IDC_TITLE_MENU;
}

// SendMessage returns only after the bar has handled the click, and that handling may destroy this
// button. The handle is therefore copied first and tested before the object is touched again.
void CSuperTitleButton::OnClicked(bool, bool) {
  // The bar shows the menu of its buttons itself.
  HWND self = m_hWnd;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), (LPARAM)m_hWnd);
  if (::IsWindow(self)) Invalidate();
}

// Keys are offered to the bar first, which hands them to the page's view. Only when the bar
// declines does the tool bar see them.
BOOL CSuperTitleToolBar::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_KEYLAST)
    if (CWnd* bar = GetParent())
      if (bar->PreTranslateMessage(pMsg)) return TRUE;
  return CUiToolControlBar::PreTranslateMessage(pMsg);
}

// An unknown page returns before anything changes, so the buttons already shown stay. Without a
// window there is no profile to look up, and only the button list is set.
BOOL CSuperTitleToolBar::LoadPage(int page) {
  const UINT* ids = nullptr;
  int count = 0;
  switch (page) {
    case TITLE_TOOLS_REPORT: ids = kReportTools, count = (int)std::size(kReportTools); break;
    case TITLE_TOOLS_KLINE: ids = kKLineTools, count = (int)std::size(kKLineTools); break;
    case TITLE_TOOLS_TREND: ids = kTrendTools, count = (int)std::size(kTrendTools); break;
    default: return FALSE;
  }
  // Commands without an image (no profile of the frame gave one) show their tip as text.
  CUiCommandManager* commands = GetCommandManager();
  if (m_hWnd && !commands->FindProfileName(m_hWnd)) commands->EnsureProfile("QvSuperTitle", m_hWnd);
  if (LPCSTR profile = m_hWnd ? commands->FindProfileName(m_hWnd) : nullptr)
    for (int i = 0; i < count; i++) {
      // Skips separators and commands that already have an icon, so only buttons that would
      // otherwise be blank get a text label.
      if (!ids[i] || commands->FindCommandIcon(profile, ids[i])) continue;
      CUiCommandItem item(ids[i]);
      item.LoadTextsFromResource();
      item.m_sToolbarText = item.m_sTipText;
      commands->SetupCommand(profile, item, true);
    }
  const bool loaded = SetButtons(ids, count);
  if (m_hWnd) Invalidate();
  return loaded;
}

TitleLook& GetTitleLook() {
  static TitleLook look;
  return look;
}

CSuperTitle::CSuperTitle(CWnd* owner, UINT templateId, WORD flags)
    : CTevBaseDialog(templateId, owner), m_wFlags(flags), m_pOwner(owner) {
  // Must come before Create, which needs the templates to be known.
  RegisterTitleTemplates();
  // The brush keeps the colour of this moment, while OnPaint reads the look afresh each time. The
  // look should be filled in before bars are created, so that static controls and bar share one
  // background.
  m_background.CreateSolidBrush(GetTitleLook().background);
  // The handle is kept beside the pointer so that later code can ask Windows whether the owner
  // still exists before using m_pOwner.
  m_hOwner = owner ? AfxHwndOf(owner) : nullptr;
  // With the switch on, a floating bar ignores templateId and uses the floating template. With it
  // off, the bar is built from templateId, stays hidden and is not registered for mouse tracking.
  if (IsFloating() && FloatingTitlesOn()) {
    // Hidden until the mouse reaches the top edge of its split view.
    if (Create(IDD_SUPERTITLE_FLOAT, owner) && m_hOwner) {
      // The view paints its whole page; the bar over it must be left out of that paint.
      owner->ModifyStyle(0, WS_CLIPCHILDREN);
      FloatingBars()[m_hOwner] = this;
      // One hook serves all floating bars of this thread. It is set with the first bar, and the
      // destructor removes it once the map is empty.
      if (!g_hTitleHook) g_hTitleHook = ::SetWindowsHookEx(WH_MOUSE, TitleMouseHook, nullptr, ::GetCurrentThreadId());
    }
    return;
  }
  if (Create(templateId, owner) && !IsFloating()) CWnd::ShowWindow(SW_SHOW);
}

CSuperTitle::~CSuperTitle() {
  // The window must go while this object is still a complete CSuperTitle, so that OnDestroy runs
  // and the members it uses are alive. The child buttons' windows go with it, before their objects
  // are deleted below.
  if (m_hWnd) DestroyWindow();
  POSITION pos = m_buttons.GetStartPosition();
  while (pos) {
    UINT id;
    CSuperTitleButton* button;
    m_buttons.GetNextAssoc(pos, id, button);
    delete button;
  }
  m_buttons.RemoveAll();
  if (g_pCurrentTitle == this) g_pCurrentTitle = nullptr;
  // Entries of this bar under any handle go (the owner's window may be gone already).
  for (auto it = FloatingBars().begin(); it != FloatingBars().end();)
    it = it->second == this ? FloatingBars().erase(it) : std::next(it);
  // OnDestroy only erases the map entry; the hook itself is released here, when no floating bar is
  // left to need it.
  if (FloatingBars().empty() && g_hTitleHook) {
    ::UnhookWindowsHookEx(g_hTitleHook);
    g_hTitleHook = nullptr;
  }
}

CSuperTitle* CSuperTitle::GetCurrent() { return g_pCurrentTitle; }

CSuperTitle* CSuperTitle::FindFloatingBar(HWND splitView) {
  auto it = FloatingBars().find(splitView);
  return it == FloatingBars().end() ? nullptr : it->second;
}

CSuperTitleButton* CSuperTitle::GetButton(UINT id) const {
  CSuperTitleButton* button = nullptr;
  return m_buttons.Lookup(id, button) ? button : nullptr;
}

// An id already present is left as it is. A button enters the map only after its window was
// created, so GetButton never returns one whose creation failed. The size given here is
// provisional; PositionOver sets the real place.
void CSuperTitle::AddButton(UINT id, LPCSTR text) {
  if (GetButton(id)) return;
  auto* button = new CSuperTitleButton;
  if (!button->Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 42, 18), this, id)) {
    delete button;
    return;
  }
  if (CFont* font = TitleFont()) button->SetFont(font);
  m_buttons.SetAt(id, button);
}

BOOL CSuperTitle::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (IsFloating()) {
    AddButton(IDC_TITLE_WINDOW, "窗口");
    AddButton(IDC_TITLE_CHART, "图表");
    AddButton(IDC_TITLE_MENU, "菜单");
    // The tool bar takes the place of its template control; it stays hidden until a page is given.
    CRect place(0, 3, 6, 14);
    // The marker's rectangle is taken first, then the marker is destroyed, because the tool bar
    // takes over the same control id and a lookup could otherwise find the marker. The preset
    // rectangle serves when the template has no marker.
    if (CWnd* marker = GetDlgItem(IDC_TITLE_TOOLBAR)) {
      marker->GetWindowRect(&place);
      ScreenToClient(&place);
      marker->DestroyWindow();
    }
    if (m_toolBar.Create(nullptr, this, IDC_TITLE_TOOLBAR, WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY)) {
      // One row of buttons across the bar, without the overflow button of docked bars.
      m_toolBar.SetBarStyle(CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
      m_toolBar.m_bPanelLayout = true;
      m_toolBar.MoveWindow(&place);
    }
    return TRUE;
  }
  CClientDC dc(this);
  CFont* old = dc.SelectObject(TitleFont());
  // Docked bars are two text lines high in the title font: letters 12 pixels high give a 24-pixel
  // bar. The template's height is overridden, its width kept.
  const int height = dc.GetTextExtent("A").cy * 2;
  dc.SelectObject(old);
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The title area only marks where the title goes; painted, it would cover the title.
  if (CWnd* area = GetDlgItem(IDC_TITLE_AREA)) area->ShowWindow(SW_HIDE);
  m_tipControls.RemoveAll();
  m_tipControls.Add(IDC_TITLE_TIP1);
  m_tipControls.Add(IDC_TITLE_TIP3);
  m_tipControls.Add(IDC_TITLE_TIP2);
  return TRUE;
}

// CFont::FromHandle may return a temporary wrapper that MFC deletes at idle time, so use the
// result at once and don't store it.
CFont* CSuperTitle::TitleFont() {
  return GetTitleLook().font ? CFont::FromHandle(GetTitleLook().font) : GetFont();
}

// A docked bar adds its height to the running total, so a total of 30 and a bar of 24 give 54. A
// floating bar lies over the view and adds nothing. runningHeight may be null; rect may not.
void CSuperTitle::GetTitleRect(RECT* rect, int* runningHeight) {
  GetClientRect(rect);
  if (m_wFlags & TITLE_FLOATING)
    rect->bottom = rect->top + 22;
  else if (runningHeight)
    *runningHeight += rect->bottom - rect->top;
}

namespace {

// The report strip's three texts keep their places while they fit; a longer one (the range of
// several markets) pushes the next along, and none runs under the buttons: it is cut there.
void LayOutReportTips(CSuperTitle* bar) {
  CWnd* buttons = bar->GetDlgItem(10220);
  CRect limit;
  bar->GetClientRect(&limit);
  if (buttons) {
    CRect place;
    buttons->GetWindowRect(&place);
    bar->ScreenToClient(&place);
    limit.right = place.left;
  }
  CClientDC dc(bar);
  // Starts at the client's left edge, so even the first text keeps one gap away from the border.
  int end = limit.left;  // where the last text's letters end
  for (int i = 0; i < 3; ++i) {
    const DialogItem& item = kReportTitleItems[i];
    CWnd* tip = bar->GetDlgItem(item.id);
    if (!tip) continue;
    CRect home(item.x, item.y, item.x + item.cx, item.y + item.cy);
    bar->MapDialogRect(&home);
    CString text;
    tip->GetWindowText(text);
    CFont* old = dc.SelectObject(tip->GetFont());
    const int width = text.IsEmpty() ? 0 : dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    const int gap = home.Height() / 2;
    // Take a home place of 100 to 200, a gap of 8 and a previous text ending at 120: left becomes
    // max(100, 128) = 128. A text 50 wide needs 178, so right stays at 200. If left is pushed to
    // the limit, right falls below it, and the width passed on is held at 0.
    const int left = std::min<int>(std::max<int>(home.left, end + gap), limit.right);
    const int right = std::min<int>(std::max<int>(home.right, left + width), limit.right - gap);
    tip->SetWindowPos(nullptr, left, home.top, std::max(0, right - left), home.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // Uses the full text width, not the cut control's edge, so the next text is pushed by what the
    // letters really need.
    end = left + width;
  }
}

}  // namespace

void CSuperTitle::SetItemText(UINT id, LPCSTR text) {
  CWnd* item = GetDlgItem(id);
  if (!item) return;
  item->SetWindowText(text);
  // Only the report template has button 10220, so its presence tells that the tips must be laid
  // out again. The whole bar is then repainted to clear the places the moved texts left.
  if ((id == IDC_TITLE_TIP1 || id == IDC_TITLE_TIP2 || id == IDC_TITLE_TIP3) && GetDlgItem(10220)) {
    LayOutReportTips(this);
    Invalidate();
  }
}

void CSuperTitle::SetTitle(LPCSTR text, const CodeInfo* code) {
  // Only a stock of this code: the default stock would title the bar with another name.
  CStockInfo* stock = code ? FindStockInfo(code, 0) : nullptr;
  if (stock)
    m_strTitle.Format("%s[%s]-%s", (LPCSTR)stock->GetName(), (LPCSTR)GetCodeText(code), text);
  else
    m_strTitle = text;
  Invalidate();
}

int CSuperTitle::ShowItem(UINT id, int showCommand) {
  CWnd* item = GetDlgItem(id);
  if (!item) return 0;
  item->ShowWindow(showCommand);
  return 1;
}

void CSuperTitle::SetItemWidth(UINT id, int width) {
  CWnd* item = GetDlgItem(id);
  if (!item) return;
  CRect rect;
  item->GetWindowRect(&rect);
  // The rectangle is in screen coordinates, but only its height is used and SWP_NOMOVE keeps the
  // position, so no conversion is needed.
  item->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSuperTitle::ShowExclusive(int page) {
  CSuperTitle* current = g_pCurrentTitle;
  if (current && ::IsWindow(current->m_hWnd) && current->IsWindowVisible()) current->CWnd::ShowWindow(SW_HIDE);
  g_pCurrentTitle = this;
  if (!m_toolBar.m_hWnd) return;
  if (page == -1) {
    m_toolBar.ShowWindow(SW_HIDE);
    // Forgetting the page makes the next ShowExclusive load and show it again, even if it is the
    // same one as before.
    m_nToolbarPage = -1;
    return;
  }
  if (page == m_nToolbarPage) return;
  // The tool bar must be shown before PositionOver below, which gives room only to a tool bar with
  // the visible style. Only the tool bar is shown here; a floating bar's own window comes up in
  // TrackMouse.
  if (!m_toolBar.IsWindowVisible()) m_toolBar.ShowWindow(SW_SHOW);
  m_toolBar.LoadPage(page);
  m_nToolbarPage = page;
  PositionOver(nullptr, m_pOwner);
}

// Works in two passes: with a zone it moves the bar, then calls itself without one to lay out the
// buttons in the new client area. A bar without the floating flag is left alone.
void CSuperTitle::PositionOver(const RECT* zone, CWnd* view) {
  if (!IsFloating() || !m_hWnd) return;
  if (!view) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(cursor) && IsWindowVisible()) CWnd::ShowWindow(SW_HIDE);
    return;
  }
  CSize tools(0, 0);
  // Tests the style bit, because IsWindowVisible would also be false whenever the bar around the
  // tool bar is hidden, and the bar is normally measured just before it is shown.
  if (m_toolBar.m_hWnd && (m_toolBar.GetStyle() & WS_VISIBLE)) tools = m_toolBar.CalcFixedLayout(FALSE, TRUE);
  const int toolWidth = tools.cx;
  if (FloatingTitlesOn() && zone) {
    // The zone is in screen coordinates; the bar is a child of its owner.
    // Buttons taller than the bar (texts in a large font) make it as tall as they need.
    const int height = std::max<int>(kFloatHeight, tools.cy + 2);
    // The 167 pixels hold the three buttons and the two boxes. For a zone from 0 to 800 and tools
    // 300 wide, left is 800 - 300 - 167 = 333, so the bar is 467 wide. A narrow zone stops left at
    // the zone's own edge.
    CRect place(std::max(zone->left, zone->right - toolWidth - 167), zone->top, zone->right, zone->top + height);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&place);
    SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    PositionOver(nullptr, view);
    return;
  }
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(0, 1);
  // Each button is 42 wide with 2 between, and the 35 pixels at the right stay free for the two
  // 16-pixel boxes. In a 467-wide bar, the menu button starts at 390, chart at 346 and window at
  // 302.
  CRect menu(client.right - 77, client.top, client.right - 35, client.bottom);
  CRect chart = menu;
  chart.OffsetRect(-44, 0);
  CRect window = chart;
  window.OffsetRect(-44, 0);
  if (CSuperTitleButton* b = GetButton(IDC_TITLE_MENU)) b->MoveWindow(&menu);
  if (CSuperTitleButton* b = GetButton(IDC_TITLE_CHART)) b->MoveWindow(&chart);
  if (CSuperTitleButton* b = GetButton(IDC_TITLE_WINDOW)) b->MoveWindow(&window);
  if (toolWidth > 0) {
    // In the 467-wide bar this gives 300, exactly the tool width. In a bar only 400 wide it gives
    // 233, so the tool bar starts at 0 and is cut to 233 instead of running under the buttons.
    const int right = window.left - 2;
    m_toolBar.MoveWindow(std::max(0, right - toolWidth), client.top, std::min(toolWidth, right), client.Height());
  }
}

void CSuperTitle::TrackMouse(POINT screen) {
  HWND under = ::WindowFromPoint(screen);
  CSuperTitle* bar = nullptr;
  // Climbs from the window under the cursor, so a point over any child of the view, including the
  // bar itself, finds the bar.
  for (HWND w = under; w && !bar; w = ::GetParent(w)) bar = FindFloatingBar(w);
  // A cursor that jumps straight to a window without a floating bar ends here and hides nothing;
  // PositionOver without a view covers that case.
  if (!bar) return;
  g_pCurrentTitle = bar;
  if (!bar->m_hOwner || !::IsWindow(bar->m_hOwner) || !bar->m_hWnd) return;
  // GetParent also climbs from a popup to its owner window. This drops such windows, so a popup
  // over the view neither shows nor hides the bar.
  if (under != bar->m_hOwner && !::IsChild(bar->m_hOwner, under)) return;
  CRect owner;
  ::GetWindowRect(bar->m_hOwner, &owner);
  // The bar appears only when the cursor is in the top 4 pixels of the owner, and goes once the
  // cursor is outside the bar's full rectangle.
  CRect hot(owner.left, owner.top, owner.right, owner.top + 4);
  CRect self;
  bar->GetWindowRect(&self);
  if (hot.PtInRect(screen) && !bar->IsWindowVisible()) {
    CWnd* frame = CWnd::FromHandle(bar->m_hOwner)->GetParentFrame();
    CFrameWnd* active = GetActivePageFrameWnd();
    // Only a view in the active page frame raises its bar, because the bar's commands are sent to
    // that frame.
    if (active && frame == active) {
      bar->PositionOver(&owner, bar->m_pOwner);
      bar->BringWindowToTop();
      // SW_SHOWNA shows the bar without activating it, so merely moving the mouse does not take
      // activation from the page.
      bar->CWnd::ShowWindow(SW_SHOWNA);
    }
  } else if (!self.PtInRect(screen) && bar->IsWindowVisible()) {
    bar->CWnd::ShowWindow(SW_HIDE);
  }
}

CSplitViewLink* CSuperTitle::OwnerSplitView() const {
  // The handle is tested before the cast because m_pOwner may point to a view that is gone. The
  // result is also null when the owner is not a split view, and callers must expect that.
  return m_hOwner && ::IsWindow(m_hOwner) ? dynamic_cast<CSplitViewLink*>(m_pOwner) : nullptr;
}

void CSuperTitle::TogglePin(int query) {
  // While the split view carries out the command, GetCurrent returns null, so code it calls does
  // not act on a bar that is changing state.
  g_pCurrentTitle = nullptr;
  if (FloatingTitlesOn()) CWnd::ShowWindow(SW_HIDE);
  if (CSplitViewLink* split = OwnerSplitView()) {
    split->OnSplitCommand(29987, 0, 0);
    split->RefreshSplit();
    // The new state is asked from the split view rather than flipped here, so bar and view agree.
    // Exactly one of the two flags ends up set and the other bits stay: 0x0010 becomes 0x0020 when
    // the view reports the bar pinned.
    m_wFlags = (WORD)((m_wFlags & ~(TITLE_FLOATING | TITLE_PINNED)) |
                      (split->IsTitlePinned(query) ? TITLE_PINNED : TITLE_FLOATING));
  }
  g_pCurrentTitle = this;
  Invalidate();
}

void CSuperTitle::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if ((m_wFlags & (TITLE_FLOATING | TITLE_PINNED)) && point.y < client.top + kAreaHeight) {
    // Close is tested first, since its pixels also satisfy the wider pin test below. In a 300-wide
    // bar, x = 290 hides the bar and x = 270 toggles the pin.
    if (point.x >= client.right - kAreaWidth) {
      CWnd::ShowWindow(SW_HIDE);
      return;
    }
    if (point.x >= client.right - 2 * kAreaWidth) {
      TogglePin(0);
      return;
    }
  }
  Default();
}

void CSuperTitle::OnLButtonDblClk(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if ((m_wFlags & (TITLE_FLOATING | TITLE_PINNED)) && point.y < client.top + kAreaHeight &&
      point.x >= client.right - 2 * kAreaWidth && GetActivePageFrameWnd()) {
    TogglePin(1);
    return;
  }
  Default();
}

void CSuperTitle::OnDestroy() {
  if (m_hOwner) {
    auto it = FloatingBars().find(m_hOwner);
    // The entry is erased only if it is still this bar's, as another bar may have registered for
    // the same window since.
    if (it != FloatingBars().end() && it->second == this) FloatingBars().erase(it);
  }
  m_tipControls.RemoveAll();
  CTevBaseDialog::OnDestroy();
}

CPoint CSuperTitle::PointBelowTool(UINT id) {
  CPoint at;
  ::GetCursorPos(&at);
  // Without a tool bar or such a button the cursor position is returned, so the menu still opens
  // near the click.
  const int index = m_toolBar.m_hWnd ? m_toolBar.CommandToIndex(id) : -1;
  if (index < 0) return at;
  CRect button;
  m_toolBar.GetButtonRect(index, &button);
  m_toolBar.ClientToScreen(&button);
  return CPoint(button.left, button.bottom);
}

CPoint CSuperTitle::PointBelowButton(UINT id) {
  CPoint at;
  ::GetCursorPos(&at);
  if (CSuperTitleButton* button = GetButton(id)) {
    CRect rect;
    button->GetWindowRect(&rect);
    at = CPoint(rect.left, rect.bottom);
  }
  return at;
}

BOOL CSuperTitle::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!IsFloating() && !(m_wFlags & TITLE_PINNED)) return CTevBaseDialog::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam);
  CFrameWnd* frame = GetActivePageFrameWnd();
  if (CPageFrameLink* link = GetPageFrameLink(frame))
    if (CSplitViewLink* split = OwnerSplitView()) {
      CView* content = split->GetContentView();
      if (!content) content = dynamic_cast<CView*>(m_pOwner);
      // The command must reach the view this bar belongs to, so that view is made current before
      // anything is sent. The split's content view is preferred, with the owner itself as the
      // fallback.
      if (content) link->SetCurrentView(content);
    }
  // The bar is hidden before its menu opens. A hidden window keeps its rectangle, so
  // PointBelowTool still finds the place under the button.
  CWnd::ShowWindow(SW_HIDE);
  // The bar's three own buttons go to the base class, which routes them through the message map to
  // OnButtonCommand.
  if (!frame || (id >= IDC_TITLE_WINDOW && id <= IDC_TITLE_MENU)) return CTevBaseDialog::OnCommand(wParam, lParam);
  CMenu menu;
  auto single = [&](UINT item, LPCSTR text, CPoint at, BOOL update) {
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, item, text);
    // The frame's update handlers run first, so the item is grayed when the frame has no handler
    // for it. Callers passing FALSE leave the item enabled.
    if (update) UpdateMenuItemsUI(&menu, frame, TRUE);
    ShowMenuAt(&menu, at, frame);
  };
  auto resource = [&](UINT resourceId, CPoint at) {
    RegisterPageMenus();
    // A menu resource is a menu bar, so its first submenu is the popup to show. The menus must be
    // registered before this load.
    if (menu.LoadMenu(resourceId)) ShowMenuAt(menu.GetSubMenu(0), at, frame);
  };
  switch (id) {
    case 33138: single(28826, "设置常用指标...", PointBelowTool(id), TRUE); return TRUE;
    case 33139: resource(24703, PointBelowTool(id)); return TRUE;
    case 33140: resource(24702, PointBelowTool(id)); return TRUE;
    case 33145: resource(26033, PointBelowTool(id)); return TRUE;
    case 33146: single(29883, "设置...", PointBelowTool(id), FALSE); return TRUE;
    case 33147: resource(24701, PointBelowTool(id)); return TRUE;
    case 33154: single(30048, "无", PointBelowTool(id), FALSE); return TRUE;
    case 33155:
      if (auto show = GetPageLayerServices().showIndicatorGroupMenu) {
        const CPoint at = PointBelowTool(id);
        show(at.x, at.y, frame);
      }
      return TRUE;
    default:
      // A nonzero result means the frame handled the command; otherwise the base class gets its
      // turn.
      if (frame->SendMessage(WM_COMMAND, wParam, lParam)) return TRUE;
      return CTevBaseDialog::OnCommand(wParam, lParam);
  }
}

void CSuperTitle::OnButtonCommand(UINT id) {
  CSplitViewLink* split = OwnerSplitView();
  if (!split) return;
  m_pOwner->SetFocus();
  if (!GetButton(id)) return;
  const CPoint at = PointBelowButton(id);
  // The page frame should receive the menu's commands; the owner view stands in when no frame is
  // active.
  CWnd* owner = GetActivePageFrameWnd();
  if (!owner) owner = m_pOwner;
  CMenu menu;
  switch (id) {
    case IDC_TITLE_WINDOW:
      split->ShowContentMenu(at);
      break;
    case IDC_TITLE_CHART:
    case IDC_TITLE_MENU:
      // The grid's insertion menu belongs to the grid layer; the page's own menu stands.
      RegisterPageMenus();
      if (menu.LoadMenu(26012)) ShowMenuAt(menu.GetSubMenu(0), at, owner);
      break;
  }
}

void CSuperTitle::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetTitleLook().background);
  if (m_wFlags & (TITLE_FLOATING | TITLE_PINNED)) {
    // The pin and close boxes at the right of the top strip.
    CPen pen(PS_SOLID, 1, GetTitleLook().text);
    CPen* old = dc.SelectObject(&pen);
    // With a bar 22 high, min(22, 18) = 18 and (18 - 8) / 2 = 5, so the 8-pixel signs are centred
    // in the clickable strip rather than in the whole bar.
    const int top = client.top + (std::min<int>(client.Height(), kAreaHeight) - 8) / 2;
    const int close = client.right - kAreaWidth + 4, pin = client.right - 2 * kAreaWidth + 4;
    dc.MoveTo(close, top);
    dc.LineTo(close + 8, top + 8);
    dc.MoveTo(close + 7, top);
    // LineTo leaves out its end point, so ending at close - 1 draws the pixels from close + 7 down
    // to close, mirroring the first stroke.
    dc.LineTo(close - 1, top + 8);
    if (m_wFlags & TITLE_PINNED) {
      dc.Rectangle(pin + 1, top + 1, pin + 7, top + 7);
    } else {
      dc.MoveTo(pin, top + 4);
      dc.LineTo(pin + 8, top + 4);
      dc.Rectangle(pin + 3, top + 1, pin + 8, top + 7);
    }
    // The pen must leave the device context before it is destroyed at the end of this block.
    dc.SelectObject(old);
    return;
  }
  if (m_strTitle.IsEmpty()) return;
  CRect title = client;
  if (!(m_wFlags & TITLE_DOCKED_LEFT))
    if (CWnd* area = GetDlgItem(IDC_TITLE_AREA)) {
      CRect place;
      area->GetWindowRect(&place);
      ScreenToClient(&place);
      // The title is centred from the marker's left edge to the bar's right edge, or to the
      // marker's right edge when TITLE_LIMITED is set. The marker is hidden but still has its
      // rectangle. Bars with TITLE_DOCKED_LEFT use the full width.
      title.left = place.left;
      if (m_wFlags & TITLE_LIMITED) title.right = place.right;
    }
  CFont* old = dc.SelectObject(TitleFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetTitleLook().text);
  dc.DrawText(m_strTitle, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
}

HBRUSH CSuperTitle::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC) return CTevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetTextColor(GetTitleLook().text);
  pDC->SetBkMode(TRANSPARENT);
  // Windows uses the returned brush after this call ends, so it has to be a member and not a local
  // one.
  return (HBRUSH)m_background.GetSafeHandle();
}

void CSuperTitle::OnMouseMove(UINT, CPoint) {
  Default();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

BOOL CSuperTitle::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The parent is offered each command first through a private message; a nonzero answer means it
  // took the command and routing stops.
  if (CWnd* parent = GetParent())
    if (nCode == CN_COMMAND && parent->SendMessage(WM_USER + 10, nID, 0)) return TRUE;
  // The floating tool bar asks here whether its buttons act: the bar's own menus always do, the rest
  // as the page frame that will receive them says (a button without a handler would be grayed).
  if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra && (m_wFlags & (TITLE_FLOATING | TITLE_PINNED)) && !pHandlerInfo) {
    // These ids must match the menu cases in OnCommand. One missing here would depend on a handler
    // in the frame and could be grayed although the bar can open its menu.
    static const UINT kOwnMenus[] = {33138, 33139, 33140, 33145, 33146, 33147, 33154, 33155};
    if (std::find(std::begin(kOwnMenus), std::end(kOwnMenus), nID) != std::end(kOwnMenus)) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    if (CFrameWnd* frame = GetActivePageFrameWnd(); frame && frame->OnCmdMsg(nID, nCode, pExtra, nullptr)) return TRUE;
  }
  return CTevBaseDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CSuperTitle::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_KEYLAST) {
    CFrameWnd* frame = GetActivePageFrameWnd();
    CPageFrameLink* link = GetPageFrameLink(frame);
    // The key goes to the view by a direct send after the view has been given the focus. Returning
    // TRUE stops normal dispatch, so the bar does not handle the same key as well. Without such a
    // view the dialog's usual key handling applies.
    if (CView* view = link ? link->GetCutPageView() : nullptr) {
      frame->SetActiveView(view, TRUE);
      view->SetFocus();
      view->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

void UpdateMenuItemsUI(CMenu* menu, CCmdTarget* target, BOOL recursive) {
  if (!menu || !target) return;
  const int count = menu->GetMenuItemCount();
  // Without recursion only the last item is visited. For an empty menu that start is -1, which the
  // check below skips.
  for (int i = recursive ? 0 : count - 1; i < count; i++) {
    if (i < 0) continue;
    // Submenus are handled before the id is read, because a submenu item has no command id of its
    // own.
    CMenu* sub = menu->GetSubMenu(i);
    if (sub) {
      if (recursive) UpdateMenuItemsUI(sub, target, TRUE);
      continue;
    }
    const UINT id = menu->GetMenuItemID(i);
    // Separators report id 0 and have no state to update.
    if (id == 0) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = (UINT)i;
    state.m_pMenu = menu;
    state.m_nIndexMax = (UINT)count;
    state.DoUpdate(target, TRUE);
  }
}
