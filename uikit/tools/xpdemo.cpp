// Shows the XP look for a person to look at (QV_DISPLAY=sdl shows it in a real window): a frame
// with an owner-drawn XP menu, the XP tool bar, flat buttons, the XP status bar and the small
// controls of the kit. Not run by the tests.
#include <cstdio>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/FlatButton.h"
#include "uikit/QvCoolOutBarCtrl.h"
#include "uikit/TevShadeButton.h"
#include "uikit/TevTabWnd.h"
#include "uikit/TextProgressCtrl.h"
#include "uikit/XPDraw.h"
#include "uikit/XPMenuLook.h"
#include "uikit/XPToolBar.h"

namespace {

// Builds a frame window full of sample controls and runs a message loop until that frame is
// destroyed. Build makes the frame, menu, tool bar and status bar first, then places the other
// controls at fixed client positions. While a menu is open, the frame's handlers hand its
// measuring, drawing and key handling to CXPMenuLook. The command ids from ID_OPEN (40001) to
// ID_INDICATORS (40011) must stay one unbroken run, because the message map catches them as a
// range; the pane ids start at 40100 to keep clear of it. OnDestroy posts the quit message that
// ends the loop in main.
enum : UINT {
  ID_OPEN = 40001,
  ID_SAVE,
  ID_PRINT,
  ID_DAY,
  ID_WEEK,
  ID_MONTH,
  ID_LOCK,
  ID_EXIT,
  ID_DRAW,
  ID_ZOOM,
  ID_INDICATORS,
  ID_PANE_TIME = 40100,
  ID_PANE_LINK,
};

// Sixteen-pixel pictures drawn in code: a coloured square with a darker border and a white mark.
HBITMAP MakeStrip(int count) {
  static const COLORREF colours[] = {RGB(40, 110, 200), RGB(200, 60, 50), RGB(50, 160, 70), RGB(220, 160, 30),
                                     RGB(130, 70, 170), RGB(30, 150, 160), RGB(120, 120, 120)};
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would lose the colours.
  HBITMAP strip = CreateCompatibleBitmap(screen, 16 * count, 16);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, 16 * count, 16};
  // Magenta marks the transparent pixels; it must match the mask colour Build passes when it adds
  // the strip to the image list.
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, key);
  DeleteObject(key);
  for (int i = 0; i < count; ++i) {
    COLORREF c = colours[i % 7];
    HBRUSH b = CreateSolidBrush(c);
    HPEN p = CreatePen(PS_SOLID, 1, AdjustColorHLS(c, -40, 0));
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
    // Odd pictures are discs and even ones squares, each inside its own 16-pixel cell: picture 1
    // is an ellipse from x = 17 to 31.
    if (i % 2)
      Ellipse(dc, i * 16 + 1, 1, i * 16 + 15, 15);
    else
      Rectangle(dc, i * 16 + 2, 2, i * 16 + 14, 14);
    // The old brush and pen go back first, since GDI objects should not be deleted while selected
    // into a DC.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(p);
    RECT mark{i * 16 + 6, 6, i * 16 + 10, 10};
    FillRect(dc, &mark, (HBRUSH)GetStockObject(WHITE_BRUSH));
  }
  // Takes the strip out of the DC so that it can be selected elsewhere. The caller owns the
  // returned bitmap and must delete it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return strip;
}

// The report tab bars give the strip their own colours; the demo does the same.
class CDemoTabs : public CTevTabWnd {
public:
  COLORREF GetTabsBackColor() override { return ::GetSysColor(COLOR_BTNFACE); }
  COLORREF GetTabBorderColor() override { return ::GetSysColor(COLOR_BTNSHADOW); }
};

// Must be created with new, because CFrameWnd deletes itself once its window is gone. Its members
// therefore outlive the child windows that use them, which matters for m_images, shared by the
// tool bar and the out bar.
class CDemoFrame : public CFrameWnd {
public:
  CXPToolBar m_bar;
  CStatusBarXP m_status;
  CImageList m_images;
  CFlatButton m_trend{28778}, m_osc{28779}, m_volume{28780};
  CMenu m_menu, m_dropDown;
  CDemoTabs m_flatTabs, m_tabs3d;
  CTextProgressCtrl m_progress;
  CFloatProgressCtrl m_gradient;
  CTevShadeButton m_shade;
  CQvCoolOutBarCtrl m_outBar;

  // A plain page that paints its name, and goes with its window.
  struct CPage : CWnd {
    // Runs as the window's last step, so a page must come from new and nothing else may delete it.
    void PostNcDestroy() override { delete this; }
  };
  // Each page is a child of the tab window, so it is destroyed along with it and then frees
  // itself. The tab window must already be created, or the pages would have no parent.
  void AddPages(CTevTabWnd& tabs, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      CPage* page = new CPage;
      page->CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), name, WS_CHILD | WS_VISIBLE, 0, 0, 10,
                     10, tabs.GetSafeHwnd(), nullptr);
      tabs.AddTab(page, name);
    }
  }

  // Returns FALSE if the frame, tool bar or status bar cannot be created; main then exits with 1.
  BOOL Build() {
    if (!Create(nullptr, "XP 外观演示", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, CRect(20, 20, 700, 480))) return FALSE;
    CXPMenuLook::SetXPLook(this, true);

    m_menu.CreateMenu();
    CMenu file, period, sub;
    file.CreatePopupMenu();
    file.AppendMenu(MF_STRING, ID_OPEN, "打开页面(&O)...\tCtrl+O");
    file.AppendMenu(MF_STRING, ID_SAVE, "保存页面(&S)\tCtrl+S");
    file.AppendMenu(MF_STRING | MF_GRAYED, ID_PRINT, "打印(&P)...\tCtrl+P");
    file.AppendMenu(MF_SEPARATOR, 0, nullptr);
    file.AppendMenu(MF_STRING | MF_CHECKED, ID_LOCK, "锁定页面(&L)");
    file.AppendMenu(MF_STRING | MF_CHECKED, ID_DRAW, "画线工具(&D)\tAlt+D");
    file.AppendMenu(MF_SEPARATOR, 0, nullptr);
    file.AppendMenu(MF_STRING, ID_EXIT, "退出系统(&X)");
    period.CreatePopupMenu();
    period.AppendMenu(MF_STRING, ID_DAY, "日线(&D)\tF8");
    period.AppendMenu(MF_STRING | MF_CHECKED | MFT_RADIOCHECK, ID_WEEK, "周线(&W)");
    period.AppendMenu(MF_STRING, ID_MONTH, "月线(&M)");
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, ID_ZOOM, "放大(&Z)\t+");
    // Detach passes the handle to the parent menu, which destroys its submenus. Without it the
    // local CMenu would destroy the popup at the end of Build.
    period.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), "更多周期(&R)");
    m_menu.AppendMenu(MF_POPUP, (UINT_PTR)file.Detach(), "文件(&F)");
    m_menu.AppendMenu(MF_POPUP, (UINT_PTR)period.Detach(), "周期(&P)");
    SetMenu(&m_menu);

    if (!m_bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS)) return FALSE;
    m_bar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 7, 1);
    HBITMAP strip = MakeStrip(7);
    // The image list copies the pixels, so the strip can be deleted straight away.
    m_images.Add(CBitmap::FromHandle(strip), RGB(255, 0, 255));
    DeleteObject(strip);
    m_bar.GetToolBarCtrl().SetImageList(&m_images);
    TBBUTTON buttons[] = {
        {0, ID_OPEN, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {1, ID_SAVE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {2, ID_PRINT, 0, TBSTYLE_BUTTON, {}, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {3, ID_LOCK, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0},
        {4, ID_DRAW, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {5, ID_INDICATORS, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, 0, 0},
        {6, ID_ZOOM, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    };
    // The count must match the array: seven buttons and two separators. The first field of a
    // button is its picture in the strip, so it must stay below 7.
    m_bar.GetToolBarCtrl().AddButtons(9, buttons);
    m_dropDown.CreatePopupMenu();
    // These items reuse the ids of the period menu, so choosing them prints 40004 and 40005 just
    // as the day and week items do.
    m_dropDown.AppendMenu(MF_STRING, ID_DAY, "MACD 指标");
    m_dropDown.AppendMenu(MF_STRING, ID_WEEK, "KDJ 指标");
    m_bar.SetDropDownMenu(ID_INDICATORS, m_dropDown.GetSafeHmenu());
    // OnDestroy clears this global again, so it does not point to a bar whose frame has gone.
    g_pMainToolBar = &m_bar;

    static const UINT panes[] = {ID_SEPARATOR, ID_PANE_LINK, ID_PANE_TIME};
    if (!m_status.Create(this)) return FALSE;
    // Creates the three panes, so it must come before the calls that set their widths and text by
    // index.
    m_status.SetIndicators(panes, 3);
    m_status.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, 100);
    m_status.SetPaneInfo(1, ID_PANE_LINK, SBPS_NOBORDERS, 120);
    m_status.SetPaneInfo(2, ID_PANE_TIME, SBPS_NOBORDERS, 90);
    m_status.SetPaneText(0, "就绪");
    m_status.SetPaneText(1, "行情主站已连接");
    m_status.SetPaneText(2, "14:32:05");
    RecalcLayout();

    const DWORD style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    m_trend.Create("趋势指标", style, CRect(20, 70, 120, 94), this, 28778);
    m_osc.Create("超买超卖", style, CRect(130, 70, 230, 94), this, 28779);
    m_volume.Create("成交量", style, CRect(240, 70, 340, 94), this, 28780);
    m_volume.EnableWindow(FALSE);

    m_flatTabs.Create(CTevTabWnd::kStyleFlatSharedScroll, CRect(20, 110, 500, 230), this, 500);
    AddPages(m_flatTabs, {"沪深A股", "上证指数", "深证成指", "自选股", "板块指数"});
    m_flatTabs.SetActiveTab(1);
    m_tabs3d.Create(CTevTabWnd::kStyle3D, CRect(20, 240, 330, 330), this, 501, TRUE);
    AddPages(m_tabs3d, {"分时走势", "K线图", "财务数据", "个股资料", "成交明细"});
    m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(350, 245, 500, 265), this, 502);
    m_progress.SetPos(37);
    m_gradient.Create(WS_CHILD | WS_VISIBLE, CRect(350, 275, 500, 295), this, 503);
    m_gradient.SetPos(0.62f);
    // A plain push button as the dialog manager makes them, then skinned.
    HWND plain = ::CreateWindow(WC_BUTTON, "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 350, 305, 80, 24, m_hWnd,
                                (HMENU)504, nullptr, nullptr);
    ::SendMessage(plain, WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), 0);
    // Skinning needs an existing window, so the button is created first. m_shade is a member
    // because it must live as long as the window it is attached to.
    m_shade.SubclassSkin(plain);

    m_outBar.Create(WS_VISIBLE, CRect(515, 40, 660, 330), this, 505, 0x1FC | CQvCoolOutBarCtrl::fSmallIcon);
    m_outBar.m_crBackground = RGB(58, 110, 165);
    m_outBar.m_crText = RGB(255, 255, 255);
    // The same 16-pixel list serves both views, so the large view has no bigger pictures.
    m_outBar.SetImageList(&m_images, CQvCoolOutBarCtrl::ilSmall);
    m_outBar.SetImageList(&m_images, CQvCoolOutBarCtrl::ilLarge);
    static const char* const folders[] = {"常用功能", "行情报价", "资讯中心"};
    static const char* const items[] = {"大盘分析", "个股走势", "板块排行", "自选股", "财务数据", "成交明细", "系统设置"};
    for (const char* f : folders) {
      int folder = m_outBar.AddFolder(f, 0);
      // Item i shows picture i, so the seven names use up the seven pictures of the strip; a
      // longer list would need a longer strip as well.
      for (int i = 0; i < 7; ++i) m_outBar.InsertItem(folder, -1, items[i], i, 0);
    }
    m_outBar.SetSelFolder(1);
    return TRUE;
  }

protected:
  DECLARE_MESSAGE_MAP()
  void OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu) {
    // The base class goes first because it runs the update handlers, such as OnUpdateDemo;
    // UpdateMenuItems then sees the items in their current state.
    CFrameWnd::OnInitMenuPopup(pPopup, nIndex, bSysMenu);
    CXPMenuLook::UpdateMenuItems(this, AfxHmenuOf(pPopup), CXPMenuLook::IsXPLook(this), false);
  }
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) { CXPMenuLook::MeasureItem(mis); }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    // A FALSE result means CXPMenuLook did not draw the item, so the frame's default handling gets
    // it.
    if (!CXPMenuLook::DrawItem(dis, m_hWnd)) CFrameWnd::OnDrawItem(id, dis);
  }
  LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
    // Windows cannot find the "&" letters of owner-drawn items by itself, so their access keys are
    // resolved here; ordinary menus keep the default search.
    if (CXPMenuLook::IsOwnerDrawMenu(AfxHmenuOf(menu))) return CXPMenuLook::OnMenuChar(AfxHmenuOf(menu), ch, flags);
    return Default();
  }
  void OnExit() { DestroyWindow(); }
  void OnDestroy() {
    g_pMainToolBar = nullptr;
    Default();
    // Makes GetMessage return 0, which ends the loop in main.
    PostQuitMessage(0);
  }
  void OnUpdateDemo(UINT id, CCmdUI* pCmdUI) { pCmdUI->Enable(id != ID_PRINT); }
  // Flushed at once so that the number appears while the program runs, even when the output goes
  // to a pipe.
  void OnDemoCommand(UINT id) { std::printf("command %u\n", id), std::fflush(stdout); }
};

// ID_EXIT (40008) also lies inside the command range. The map is searched from the top, so its own
// entry must stay above the range entry, or choosing exit would only print the number.
BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_MENUCHAR()
  ON_WM_DESTROY()
  ON_COMMAND(ID_EXIT, OnExit)
  ON_COMMAND_RANGE(ID_OPEN, ID_INDICATORS, OnDemoCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_OPEN, ID_INDICATORS, OnUpdateDemo)
END_MESSAGE_MAP()

}  // namespace

int main() {
  platform::desktop::SetScreenSize(720, 500);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "xpdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  // The pointer is not deleted here: the frame frees itself when its window is destroyed, so it
  // must not be used after the loop.
  CDemoFrame* frame = new CDemoFrame;
  if (!frame->Build()) return 1;
  MSG msg;
  // The test for more than 0 stops on the quit message (0) and also on an error (-1), which a
  // plain truth test would take for a message.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
