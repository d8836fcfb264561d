/*
 * Gives a frame a menu bar and two toolbars whose commands are kept by the command manager.
 * AddMenuAndToolBar puts a plain Win32 menu on the frame, registers its commands, registers the
 * toolbar's commands from a table, then fills and docks the bars. AddDrawToolBar comes after it,
 * as it reuses commands registered there and takes its position from a toolbar already in place.
 * The bar objects are the caller's, passed in by reference.
 */
#pragma once
// The demo's menu bar and quote toolbar: the frame's menu taken over by the framework's menu bar,
// and a toolbar with icon and text buttons, a period button with a drop-down, a colour button and
// more buttons than fit, so that its chevron lists the rest.
#include "docking/CommandManager.h"
#include "docking/UiDockBar.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiToolControlBar.h"

namespace toolbarsdemo {

// Names without a value count on from the one before, so the menu commands run from 0x7201 to
// 0x720C and the toolbar commands from 0x7220 to 0x722F. The first group can grow to 0x721F before
// the two collide.
enum : UINT {
  kIdOpenPage = 0x7201, kIdSavePage, kIdPrint, kIdExit, kIdShowStatus, kIdFullScreen, kIdKLine, kIdTrend, kIdF10,
  kIdFormula, kIdSelect, kIdAbout,
  kIdQuote = 0x7220, kIdKLineBtn, kIdTrendBtn, kIdPeriod, kIdDay, kIdWeek, kIdMonth, kIdMin5, kIdColor, kIdDraw,
  kIdZoomIn, kIdZoomOut, kIdNews, kIdAlarm, kIdSector, kIdCalc,
  kIdMenuBar = 0xE81A, kIdToolBar = 0xE800, kIdDrawBar = 0xE801,
};

// The caller owns the returned menu until SetMenu gives it to a window; popups attached with
// MF_POPUP are destroyed along with it. The text after a tab only displays a shortcut and does not
// make the key work.
inline HMENU BuildMainMenu() {
  HMENU menu = ::CreateMenu();
  HMENU file = ::CreatePopupMenu();
  ::AppendMenu(file, MF_STRING, kIdOpenPage, "打开页面(&O)...\tCtrl+O");
  ::AppendMenu(file, MF_STRING, kIdSavePage, "保存页面(&S)\tCtrl+S");
  ::AppendMenu(file, MF_STRING, kIdPrint, "打印(&P)...");
  ::AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(file, MF_STRING, kIdExit, "退出(&X)");
  HMENU view = ::CreatePopupMenu();
  ::AppendMenu(view, MF_STRING, kIdShowStatus, "状态栏(&S)");
  ::AppendMenu(view, MF_STRING, kIdFullScreen, "全屏显示(&F)");
  HMENU analysis = ::CreatePopupMenu();
  ::AppendMenu(analysis, MF_STRING, kIdKLine, "K线图(&K)\tF8");
  ::AppendMenu(analysis, MF_STRING, kIdTrend, "分时走势(&T)\tF5");
  ::AppendMenu(analysis, MF_STRING, kIdF10, "个股资料(&I)\tF10");
  HMENU tools = ::CreatePopupMenu();
  ::AppendMenu(tools, MF_STRING, kIdFormula, "公式管理(&F)");
  ::AppendMenu(tools, MF_STRING, kIdSelect, "条件选股(&S)");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)file, "文件(&F)");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)view, "查看(&V)");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)analysis, "分析(&A)");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)tools, "工具(&T)");
  ::AppendMenu(menu, MF_STRING, kIdAbout, "关于(&H)");
  return menu;
}

// Commands of the toolbar: texts, tips and icons in the frame's profile.
inline void RegisterToolCommands(HWND hFrame, HICON (*icon)(int, uint32_t)) {
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(hFrame);
  // A shape of -1 means no icon, and the colour beside it is then unused. The day, week, month and
  // 5-minute commands need none here, as they appear only in the period button's drop-down.
  const struct {
    UINT id;
    const char* text;
    const char* tip;
    int shape;
    uint32_t argb;
  } cmds[] = {
      {kIdQuote, "行情", "行情报价", 3, 0xFF2060C0},   {kIdKLineBtn, "K线", "K线图", 0, 0xFFC03030},
      {kIdTrendBtn, "分时", "分时走势", 1, 0xFF208040}, {kIdPeriod, "周期", "选择K线周期", 2, 0xFF8040A0},
      {kIdDay, "日线", "", -1, 0},                       {kIdWeek, "周线", "", -1, 0},
      {kIdMonth, "月线", "", -1, 0},                     {kIdMin5, "5分钟", "", -1, 0},
      {kIdColor, "颜色", "画线颜色", -1, 0},            {kIdDraw, "画线", "画线工具", 1, 0xFF606060},
      {kIdZoomIn, "放大", "放大", 2, 0xFF3070B0},       {kIdZoomOut, "缩小", "缩小", 2, 0xFFB07030},
      {kIdNews, "资讯", "资讯地雷", 3, 0xFFB03080},     {kIdAlarm, "预警", "行情预警", 0, 0xFFD09020},
      {kIdSector, "板块", "板块分析", 3, 0xFF30A0A0},   {kIdCalc, "计算器", "投资计算器", 0, 0xFF507030},
  };
  for (const auto& c : cmds) {
    CUiCommandItem tmpl(c.id);
    tmpl.m_sMenuText = c.text;
    tmpl.m_sToolbarText = c.text;
    tmpl.m_sTipText = c.tip;
    tmpl.m_sStatusText = c.tip;
    cm->SetupCommand(profile, tmpl, true);
    if (c.shape >= 0 && icon) cm->SetCommandIcon(profile, c.id, icon(c.shape, c.argb), false);
  }
}

inline void AddMenuAndToolBar(CFrameWnd* pFrame, CUiMenuControlBar& menuBar, CUiToolControlBar& toolBar,
                              HICON (*icon)(int, uint32_t)) {
  CUiControlBar::FrameEnableDocking(pFrame);
  ::SetMenu(pFrame->m_hWnd, BuildMainMenu());
  // Reads the menu back from the frame, so SetMenu has to come first; before it, GetMenu would not
  // return this menu.
  GetCommandManager()->RegisterMenu(GetCommandManager()->FindProfileName(pFrame->m_hWnd), ::GetMenu(pFrame->m_hWnd),
                                    false, true, true);
  menuBar.Create("菜单栏", pFrame, kIdMenuBar,
                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  menuBar.EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(&menuBar, AFX_IDW_DOCKBAR_TOP);

  RegisterToolCommands(pFrame->m_hWnd, icon);
  toolBar.Create("报价工具栏", pFrame, kIdToolBar,
                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  // Zeros stand for separators: twelve commands and three zeros make the 15 entries that the
  // sizeof division passes on.
  const UINT ids[] = {kIdQuote,  kIdKLineBtn, kIdTrendBtn, 0,        kIdPeriod, kIdColor, kIdDraw, 0,
                      kIdZoomIn, kIdZoomOut,  0,           kIdNews,  kIdAlarm,  kIdSector, kIdCalc};
  toolBar.SetButtons(ids, sizeof ids / sizeof ids[0]);
  HMENU periods = ::CreatePopupMenu();
  ::AppendMenu(periods, MF_STRING, kIdDay, "日线");
  ::AppendMenu(periods, MF_STRING, kIdWeek, "周线");
  ::AppendMenu(periods, MF_STRING, kIdMonth, "月线");
  ::AppendMenu(periods, MF_STRING, kIdMin5, "5分钟");
  toolBar.SetButtonMenu(toolBar.CommandToIndex(kIdPeriod), periods, false, true, false);
  // The index is read while the plain button is still there to be found. Inserting at the same
  // index keeps the colour button between the period and drawing buttons.
  int colorIndex = toolBar.CommandToIndex(kIdColor);
  toolBar.RemoveButton(colorIndex, false);
  auto* color = new CUiBarColorButton(&toolBar, kIdColor, 0, RGB(220, 30, 30), RGB(0, 0, 0), 0, true, true, nullptr,
                                      nullptr, 2);
  color->SetSplit(true);
  toolBar.InsertButton(colorIndex, color, false);
  toolBar.EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(&toolBar, AFX_IDW_DOCKBAR_TOP);
  pFrame->RecalcLayout();
}

// A second, short toolbar in the quote toolbar's row, so that toolbars can be slid past each other.
inline void AddDrawToolBar(CFrameWnd* pFrame, CUiToolControlBar& drawBar, CUiToolControlBar& beside) {
  drawBar.Create("画线工具栏", pFrame, kIdDrawBar,
                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  const UINT ids[] = {kIdDraw, kIdColor, 0, kIdAlarm};
  drawBar.SetButtons(ids, sizeof ids / sizeof ids[0]);
  drawBar.EnableDocking(CBRS_ALIGN_ANY);
  // Lays the frame out first, so that the rectangle read from beside is where that bar now stands.
  pFrame->RecalcLayout();
  CRect rc;
  beside.GetWindowRect(rc);
  CSize size = drawBar.CalcFixedLayout(FALSE, TRUE);
  // Screen coordinates, 4 pixels right of beside and level with its top. If beside ends at x 500
  // with its top at 60, a size of 120 by 26 gives (504, 60, 624, 86).
  CRect to(rc.right + 4, rc.top, rc.right + 4 + size.cx, rc.top + size.cy);
  // The cast gives null if the top pane is of another class, and the new bar is then not docked.
  if (auto* pTop = DYNAMIC_DOWNCAST(CUiDockBar, pFrame->GetControlBar(AFX_IDW_DOCKBAR_TOP))) {
    pFrame->DockControlBar(&drawBar, AFX_IDW_DOCKBAR_TOP);
    pTop->DockControlBar(&drawBar, &to, true);
  }
  pFrame->RecalcLayout();
}

}  // namespace toolbarsdemo
