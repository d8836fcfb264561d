/*
 * Runs the floating bar of drawing buttons as a single modeless dialog. ToggleDrawToolBar creates
 * it on first use and afterwards hides or shows the same window; g_pDrawToolBar is the shared link
 * to it, cleared through the slot pointer when the window is destroyed. A button press travels
 * from OnCommand to the active page's frame, as the bar runs no command itself. A timer runs while
 * the bar is shown and hides it once the active page is of another kind. RegisterDrawingResources
 * must run before the first toggle, since it supplies the dialog template.
 */
#include "charts/drawtools/DrawToolBar.h"

#include <vector>

#include "chartbase/DrawnLines.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/UikitBitmaps.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"
#include "win32/StringTable.h"

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchElapse = 500;
constexpr UINT kStripId = 100;
constexpr int kButtonsPerRow = 4;

CDrawToolBar* g_pDrawToolBar = nullptr;

// The 61 by 82 dialog units are a starting size; OnInitDialog fits the window round the strip once
// that exists.
const platform::DialogTemplate kTemplates[] = {
    {IDD_DRAW_TOOL_BAR, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 61, 82, "画线工具条", nullptr, 0, "宋体", 9,
     WS_EX_TOOLWINDOW},
};

const platform::StringEntry kStrings[] = {
    {30082, "阻速线\n阻速线"},         {30083, "上下甘线\n上下甘线"},     {30084, "线段\n线段"},
    {30085, "直线\n直线"},             {30086, "平行线\n平行线"},         {30087, "黄金分割线\n黄金分割"},
    {30088, "波段线\n波段线"},         {30089, "百分比线\n百分比线"},     {30090, "线性回归\n线性回归"},
    {30091, "线性回归带\n线性回归带"}, {30092, "回归通道\n回归通道"},     {30093, "周期线\n周期线"},
    {30094, "费波拉契线"},             {30098, "文本\n文本"},             {30095, "矩形\n矩形"},
    {30096, "圆弧\n圆弧"},             {30097, "半圆弧\n半圆弧"},         {30099, "上箭头\n上箭头"},
    {30100, "下箭头\n下箭头"},         {30102, "删除所有画线\n删除所有画线"}, {30101, "画线列表\\画线列表"},
};

const platform::MenuEntry kLineMenu[] = {
    {MF_POPUP, 0, ""},
    {MF_STRING, ID_DRAWLINE_PROPERTIES, "属性"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_DRAWLINE_DELETE, "删除"},
    {MF_STRING, ID_DRAWLINE_DELETE_ALL, "全部删除"},
    {MF_END, 0, nullptr},
};

// A 16 x 16 picture of each tool on the grey the strip shows through.
COLORREF ToolPixel(int tool, int x, int y) {
  const COLORREF face = RGB(192, 192, 192), ink = RGB(0, 0, 128), red = RGB(200, 0, 0);
  auto on = [&](int ax, int ay, int bx, int by) {
    // Within half a pixel of the segment from (ax, ay) to (bx, by).
    const int dx = bx - ax, dy = by - ay;
    // t is how far along the segment the pixel's projection falls, 0 at one end and 1 at the
    // other. A segment of a single point would divide by zero, so it is tested by equality.
    const int len2 = dx * dx + dy * dy;
    if (len2 == 0) return x == ax && y == ay;
    const double t = ((x - ax) * dx + (y - ay) * dy) / (double)len2;
    if (t < 0 || t > 1) return false;
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= 0.5;
  };
  switch (DRAW_TOOL_BAR_COMMANDS[tool]) {
    case 30082: return on(1, 14, 14, 1) || on(1, 14, 14, 5) || on(1, 14, 14, 9) ? ink : face;
    case 30083: return on(1, 1, 14, 1) || on(14, 1, 14, 14) || on(1, 1, 14, 14) || on(1, 1, 7, 14) || on(1, 1, 14, 7) ? ink : face;
    case 30084: return on(2, 13, 13, 2) ? ink : face;
    case 30085: return on(0, 15, 15, 0) ? ink : face;
    case 30086: return on(1, 10, 10, 1) || on(5, 14, 14, 5) ? ink : face;
    case 30087: return y == 2 || y == 6 || y == 9 || y == 13 ? (y == 9 ? red : ink) : face;
    case 30088: return y == 3 || y == 8 || y == 12 ? ink : face;
    case 30089: return y % 3 == 1 ? ink : face;
    case 30090: return on(1, 12, 14, 4) ? red : (x % 3 == 0 && (y == 12 - x / 2 || y == 9 - x / 3) ? ink : face);
    case 30091: return on(1, 12, 14, 4) ? red : on(1, 8, 14, 0) || on(1, 15, 14, 7) ? ink : face;
    case 30092: return on(1, 12, 14, 4) ? red : on(1, 8, 15, 0) || on(1, 15, 15, 7) ? ink : face;
    case 30093: return x % 4 == 1 ? ink : face;
    case 30094: return x == 1 || x == 2 || x == 3 || x == 5 || x == 8 || x == 13 ? ink : face;
    case 30098: return (y == 3 && x >= 3 && x <= 12) || (x == 7 && y >= 3 && y <= 13) || (x == 8 && y >= 3 && y <= 13) ? ink : face;
    case 30095: return ((x == 2 || x == 13) && y >= 3 && y <= 12) || ((y == 3 || y == 12) && x >= 2 && x <= 13) ? ink : face;
    case 30096: {
      const double u = (x - 8) / 7.0, v = (y - 13) / 11.0;
      return y <= 13 && std::abs(u * u + v * v - 1) < 0.15 ? ink : face;
    }
    case 30097: {
      // Two arcs round (1, 1), compared by squared radius: 36 to 48 is a radius of 6 to about 6.9,
      // and 121 to 143 one of 11 to just under 12.
      const int r2 = (x - 1) * (x - 1) + (y - 1) * (y - 1);
      return (r2 >= 36 && r2 <= 48) || (r2 >= 121 && r2 <= 143) || on(1, 1, 14, 14) ? ink : face;
    }
    case 30099: return (y >= 8 && x >= 6 && x <= 9) || (y < 8 && y >= 1 && std::abs(x - 7) <= y - 1) ? red : face;
    case 30100: return (y <= 7 && x >= 6 && x <= 9) || (y > 7 && y <= 14 && std::abs(x - 7) <= 14 - y) ? RGB(0, 128, 0) : face;
    case 30102: return on(2, 2, 13, 13) || on(2, 13, 13, 2) ? red : face;
    default: return face;
  }
}

std::vector<BYTE> ToolImages() {
  // The twenty pictures lie side by side in one bitmap 320 pixels wide. Column 37 is tool 2,
  // column 5 of its picture.
  return PackedDib(16 * 20, 16, [](int x, int y) { return ToolPixel(x / 16, x % 16, y); });
}

}  // namespace

// The position in this array ties a button to its picture, because ToolPixel looks the command up
// by the same index. Text sits before the rectangle, so the order is not that of the ids. A change
// in length must also reach the 20 in ToolImages and in CreateToolButtons.
const UINT DRAW_TOOL_BAR_COMMANDS[20] = {30082, 30083, 30084, 30085, 30086, 30087, 30088, 30089, 30090, 30091,
                                         30092, 30093, 30094, 30098, 30095, 30096, 30097, 30099, 30100, 30102};

IMPLEMENT_DYNAMIC(CDrawToolBar, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDrawToolBar, CTevBaseDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrawToolBar::CDrawToolBar(CDrawToolBar** slot, CWnd* parent)
    : CTevBaseDialog(IDD_DRAW_TOOL_BAR, parent), m_ppSlot(slot), m_hTarget(parent ? parent->m_hWnd : nullptr) {}

CDrawToolBar::~CDrawToolBar() {
  // The slot may already be empty or hold a newer bar, so it is cleared only while it still points
  // here.
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
  delete m_pToolStrip;
}

BOOL CDrawToolBar::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CreateToolButtons();
  if (m_pToolStrip && ::IsWindow(m_pToolStrip->m_hWnd)) {
    CRect strip, window;
    m_pToolStrip->GetWindowRect(&strip);
    GetWindowRect(&window);
    // Both rectangles are in screen coordinates, so the differences give the full window size,
    // caption included: a window at x = 100 with a strip ending at 192 becomes 94 wide.
    SetWindowPos(nullptr, 0, 0, strip.right + 2 - window.left, strip.bottom + 1 - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

void CDrawToolBar::CreateToolButtons() {
  if (m_pToolStrip) return;
  CRect client;
  GetClientRect(&client);
  auto* strip = new CTopTitleToolBarCtrl;
  // Four buttons a row, as the bar's width holds them: five rows.
  if (!strip->Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_WRAPABLE | TBSTYLE_TOOLTIPS, client, this, kStripId,
                     IDB_DRAW_TOOL_IMAGES, CSize(16 + 7, 16 + 6), CSize(16, 16), DRAW_TOOL_BAR_COMMANDS, 20,
                     kButtonsPerRow)) {
    // m_pToolStrip stays null, so OnInitDialog skips the fit and the bar opens without buttons.
    delete strip;
    return;
  }
  m_pToolStrip = strip;
}

BOOL CDrawToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // LOWORD drops the notification code, and the zero lParam below makes the forwarded message look
  // like a menu command instead of one from a control.
  const UINT id = LOWORD(wParam);
  // The bar handles none of its buttons: the page's view arms the tool or runs the command.
  if (id >= ID_DRAWLINE_SPEED - 1 && id <= ID_DRAWLINE_RELOAD) {
    // The active page's frame hands them to its view, so the bar serves whichever page is active.
    if (CQvChildFrame* frame = GetActivePageFrame())
      frame->SendMessage(WM_COMMAND, id, 0);
    else if (m_hTarget && ::IsWindow(m_hTarget))
      ::SendMessage(m_hTarget, WM_COMMAND, id, 0);
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDrawToolBar::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == 'X' && ::GetKeyState(VK_CONTROL) < 0) {
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(WM_COMMAND, ID_VIEW_DRAW_TOOL_BAR, 0);
    // Ctrl is no longer reported as held once the bar has gone.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_RCONTROL] = 0;
    ::SetKeyboardState(keys);
    return TRUE;
  }
  // Other key presses skip the base class, so its dialog key handling does not see them.
  if (msg->message == WM_KEYDOWN) return FALSE;
  return CTevBaseDialog::PreTranslateMessage(msg);
}

void CDrawToolBar::OnTimer(UINT_PTR id) {
  if (id != kWatchTimer) {
    CTevBaseDialog::OnTimer(id);
    return;
  }
  // A hidden bar needs no watching; ToggleDrawToolBar starts the timer again when it shows the
  // bar.
  if (!IsWindowVisible()) {
    KillTimer(kWatchTimer);
    return;
  }
  CQvChildFrame* frame = GetActivePageFrame();
  auto* view = frame ? dynamic_cast<CPageCommandView*>(frame->GetCutPageView()) : nullptr;
  // With no page view to judge by, the bar stays and the next tick looks again.
  if (!view) return;
  const int kind = view->GetPageKind();
  if (kind == 4 || kind == 5) return;
  CWnd::ShowWindow(SW_HIDE);
  KillTimer(kWatchTimer);
}

// A modeless dialog must not end through EndDialog. DestroyWindow leads to OnDestroy, which clears
// the slot, and then to PostNcDestroy, which deletes the object; the bar must therefore come from
// new, as in ToggleDrawToolBar.
void CDrawToolBar::OnCancel() { DestroyWindow(); }

void CDrawToolBar::OnDestroy() {
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
  CTevBaseDialog::OnDestroy();
}

void CDrawToolBar::PostNcDestroy() { delete this; }

CDrawToolBar* GetDrawToolBar() { return g_pDrawToolBar; }

int IsDrawToolBarVisible() {
  if (!g_pDrawToolBar || !::IsWindow(g_pDrawToolBar->m_hWnd)) return -1;
  return g_pDrawToolBar->IsWindowVisible() ? 1 : 0;
}

void ToggleDrawToolBar(CFrameWnd* pageFrame) {
  if (g_pDrawToolBar && ::IsWindow(g_pDrawToolBar->m_hWnd)) {
    if (g_pDrawToolBar->IsWindowVisible()) {
      g_pDrawToolBar->CWnd::ShowWindow(SW_HIDE);
      return;
    }
    g_pDrawToolBar->CWnd::ShowWindow(SW_SHOWNOACTIVATE);
    g_pDrawToolBar->SetTimer(kWatchTimer, kWatchElapse, nullptr);
    return;
  }
  if (!pageFrame || !::IsWindow(pageFrame->m_hWnd)) return;
  auto* frame = dynamic_cast<CQvChildFrame*>(pageFrame);
  // The data view is preferred as owner; its window becomes m_hTarget, the fallback OnCommand uses
  // when no page frame is active.
  CWnd* host = frame && frame->GetDataView() ? (CWnd*)frame->GetDataView() : (CWnd*)pageFrame;
  auto* bar = new CDrawToolBar(&g_pDrawToolBar, host);
  g_pDrawToolBar = bar;
  if (!bar->Create(IDD_DRAW_TOOL_BAR, host)) {
    g_pDrawToolBar = nullptr;
    delete bar;
    return;
  }
  // Top right of the window, at the page frame's client origin on the screen.
  CRect client, window;
  host->GetClientRect(&client);
  CPoint origin(0, 0);
  pageFrame->ClientToScreen(&origin);
  bar->GetWindowRect(&window);
  // With an origin of 200, a client width of 800 and a bar 100 wide, the left edge lands at 896,
  // four pixels short of the right side.
  bar->SetWindowPos(nullptr, origin.x + client.right - window.Width() - 4, origin.y + client.top + 20, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  bar->CWnd::ShowWindow(SW_SHOWNOACTIVATE);
  bar->SetTimer(kWatchTimer, kWatchElapse, nullptr);
}

void RegisterDrawingResources() {
  platform::RegisterDialogTemplates(kTemplates);
  platform::RegisterStrings(kStrings);
  platform::RegisterMenu(DRAWN_LINE_MENU, kLineMenu);
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDB_DRAW_TOOL_IMAGES), RT_BITMAP) == nullptr) {
    // Static because RegisterResource gets a bare pointer into the buffer, so the bytes must
    // outlive this call. A bitmap already in the executable's resources takes precedence over
    // these pictures.
    static const std::vector<BYTE> images = ToolImages();
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDB_DRAW_TOOL_IMAGES), images.data(), images.size());
  }
}
