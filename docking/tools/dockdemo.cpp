// Shows the docking framework's controls and painting in each of its three styles, for a person to
// look at and click (QV_DISPLAY=sdl shows a real window): flat buttons, a split button, a colour
// button, a flat combo box, the status bar, and samples of menu items, bar captions and tabs drawn
// by the installed paint manager. The buttons at the top switch the style; the first argument
// ("classic", "xp" or "office") chooses the style to start with; a second argument names a PNG file
// that receives a picture of the screen instead of running.
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/Desktop.h"
#include "docking/CommandManager.h"
#include "docking/PaintManagerXP.h"
#include "docking/UiButton.h"
#include "docking/UiComboBox.h"
#include "docking/UiCommandIcon.h"
#include "docking/UiStatusControlBar.h"
#include "mfc/Afx.h"
#include "win32/StringTable.h"
#include "BarsDemo.h"
#include "ToolBarsDemo.h"
#include "MenuDemo.h"

namespace {

// Values count up from each given start, so kIdStyleOffice is 1003 and kIdCombo is 1106. The split
// button's menu also uses kIdMenuFirst + 1 and + 2, so 1202 and 1203 must stay free.
enum : UINT {
  kIdStyleClassic = 1001, kIdStyleXp, kIdStyleOffice, kIdNew = 1101, kIdOpen, kIdSave, kIdQuote, kIdColor,
  kIdCombo, kIdMenuFirst = 1201,
};

// A 16 x 16 icon of one shape in one colour.
HICON ShapeIcon(int shape, uint32_t argb) {
  // Zero is a fully transparent pixel, so whatever the switch leaves off shows the background. A
  // shape outside 0 to 3 gives an empty icon.
  std::vector<uint32_t> px(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool on = false;
      switch (shape) {
        // A page from x 3 to 12 and y 2 to 13; the odd rows 5, 7, 9 and 11 are left out between x
        // 5 and 10 and look like lines of text.
        case 0: on = x >= 3 && x < 13 && y >= 2 && y < 14 && !(x > 4 && x < 11 && y > 4 && y < 12 && y % 2); break;
        // A triangle that widens downwards: row 3 covers x 7 and 8, row 12 covers x 2 to 13.
        case 1: on = y >= 3 && y < 13 && x >= 2 + (13 - y) / 2 && x < 14 - (13 - y) / 2; break;
        // A disc of radius 6. The centre 7.5 lies between the middle pixels, which keeps it
        // symmetric in an even-sized icon.
        case 2: on = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36; break;
        // A solid band over a block whose columns 3, 6, 9 and 12 are left out.
        case 3: on = x >= 2 && x < 14 && ((y >= 3 && y < 6) || (y >= 8 && y < 13 && x % 3 != 0)); break;
      }
      if (on) px[y * 16 + x] = argb;
    }
  return platform::IconFromArgb(16, 16, px.data());
}

// The frame's central window. Its real controls are child windows, while the tool bar strip, menu,
// captions and tabs are only painted, so they don't react to clicks.
class CDemoPanel : public CWnd {
public:
  BOOL CreatePanel(CWnd* parent) {
    // The id AFX_IDW_PANE_FIRST makes the frame's layout give this window the room the bars leave,
    // so the 100 x 100 size is temporary; main also finds the panel by it. WS_CLIPCHILDREN keeps
    // Paint from drawing over the buttons.
    if (!CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                  0, 0, 100, 100, parent->m_hWnd, (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST))
      return FALSE;
    const struct {
      UINT id;
      const char* text;
      int x;
    } styles[] = {{kIdStyleClassic, "经典", 10}, {kIdStyleXp, "XP", 90}, {kIdStyleOffice, "Office 2003", 170}};
    for (auto& s : styles) {
      auto* b = new CUiButton;
      // The last button is 100 wide instead of 72 for its longer text: the three span x 10 to 82,
      // 90 to 162 and 170 to 270.
      b->Create(s.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(s.x, 10, s.x + (s.id == kIdStyleOffice ? 100 : 72), 34),
                this, s.id);
      m_buttons.push_back(b);
    }
    const struct {
      UINT id;
      const char* text;
      int shape;
      uint32_t argb;
    } tools[] = {{kIdNew, "新建", 0, 0xFF2060C0}, {kIdOpen, "打开", 1, 0xFF20A040}, {kIdSave, "保存", 3, 0xFFC04020}};
    // Starts to the right of the gripper, which Paint draws from x 10 to 20. Three steps of 64
    // take x from 24 to 216.
    int x = 24;
    for (auto& t : tools) {
      auto* b = new CUiButton;
      b->Create(t.text, WS_CHILD | WS_VISIBLE, CRect(x, 52, x + 62, 76), this, t.id);
      b->SetFlatLook(true);
      b->SetIcons(ShapeIcon(t.shape, t.argb));
      b->SetTipText(t.text);
      m_buttons.push_back(b);
      x += 64;
    }
    x += 8;  // the separator
    // With x now 224 the separator is painted from 218, in the gap between the last tool, which
    // ends at 214, and the quote button.
    m_separatorX = x - 6;
    auto* quote = new CUiButton;
    quote->Create("行情", WS_CHILD | WS_VISIBLE, CRect(x, 52, x + 74, 76), this, kIdQuote);
    quote->SetFlatLook(true);
    quote->SetIcons(ShapeIcon(2, 0xFFD08000));
    quote->SetSplitDropDown(true);
    quote->m_menu.CreateMenu();
    // The popup hangs under a single item of the button's menu and belongs to that menu once
    // appended. Its ids 1201 to 1203 are the range the message map sends to OnQuoteCommand; the
    // tab in a text sets off the shortcut.
    HMENU drop = ::CreatePopupMenu();
    ::AppendMenu(drop, MF_STRING, kIdMenuFirst, "沪深A股\tF1");
    ::AppendMenu(drop, MF_STRING, kIdMenuFirst + 1, "自选板块\tF6");
    ::AppendMenu(drop, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(drop, MF_STRING, kIdMenuFirst + 2, "条件选股");
    ::AppendMenu(quote->m_menu.GetSafeHmenu(), MF_POPUP, (UINT_PTR)drop, "行情");
    m_buttons.push_back(quote);
    x += 78;
    auto* color = new CUiColorButton;
    color->Create("", WS_CHILD | WS_VISIBLE, CRect(x, 52, x + 40, 76), this, kIdColor);
    color->SetFlatLook(true);
    color->m_clrCurrent = RGB(200, 0, 0);
    m_buttons.push_back(color);
    x += 46;
    // For a drop-down combo box the height includes the opened list, hence a bottom of 200 for a
    // field that looks one row high.
    m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(x, 53, x + 140, 200), this, kIdCombo);
    m_combo.SetFont(&GetPaintManager()->m_FontNormal);
    for (const char* s : {"600000 浦发银行", "600036 招商银行", "000001 平安银行", "000002 万科A"}) m_combo.AddString(s);
    m_combo.SetCurSel(0);
    // Here x is 348, so the chevron is painted at 496, 8 pixels after the combo box ends at 488.
    m_chevronX = x + 148;
    // Needs the panel's window handle, so it can't come before CreateEx.
    menudemo::Register(m_hWnd, ShapeIcon);
    return TRUE;
  }
  // The panel owns its buttons through plain pointers; the combo box is a member and needs no
  // delete.
  ~CDemoPanel() override {
    for (CUiButton* b : m_buttons) delete b;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        CPaintDC dc(this);
        Paint(dc);
        return 0;
      }
      // Claims the background is erased, because Paint fills the whole client area itself; erasing
      // first would only flicker.
      case WM_ERASEBKGND: return 1;
      // Breaks instead of returning, so the command still reaches the base class and, through it,
      // the message map with the quote commands.
      case WM_COMMAND: OnCommand(LOWORD(wParam)); break;
      case WM_RBUTTONUP: {  // the framework's context menu; with Shift the colour menu
        // The casts to short keep the sign, since mouse coordinates can be negative.
        POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
        ClientToScreen(&pt);
        if (wParam & MK_SHIFT)
          menudemo::OpenColorMenu(m_hWnd, pt, RGB(0, 0, 255));
        else
          menudemo::OpenMenu(m_hWnd, pt);
        return 0;
      }
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

private:
  // The quote commands of the split button's menu: the status bar tells what was chosen.
  void OnQuoteCommand(UINT id) {
    // Indexed by id - kIdMenuFirst. The message map lets through 1201 to 1203, so the index stays
    // within 0 to 2; a new menu item needs a name here and a wider range there.
    static const char* const names[] = {"沪深A股", "自选板块", "条件选股"};
    if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(names[id - kIdMenuFirst]);
  }

  // Switches the style for the three style buttons. Any other id leaves style null and changes
  // nothing.
  void OnCommand(UINT id) {
    CRuntimeClass* style = id == kIdStyleClassic ? RUNTIME_CLASS(CUiPaintManager)
                           : id == kIdStyleXp    ? RUNTIME_CLASS(CUiPaintManagerXP)
                           : id == kIdStyleOffice ? RUNTIME_CLASS(CUiPaintManagerOffice2003)
                                                  : nullptr;
    if (!style) return;
    // The new manager must be installed before the redraw, which covers the whole top-level
    // window, its children and their non-client frames, so that no part keeps the old look.
    GetPaintManagerHolder().SetPaintManagerClass(style);
    GetTopLevelParent()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }

  void Paint(CDC& dc) {
    // Fetched anew for each paint, because OnCommand may have replaced the manager since the last
    // one.
    CUiPaintManager* pm = GetPaintManager();
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, pm->GetColor(COLOR_BTNFACE));
    pm->DrawDockBarClientArea(dc, client, nullptr, 0);
    // A tool bar strip with its gripper, separator and chevron.
    CRect bar(10, 46, m_chevronX + 16, 82);
    // The strip reaches 16 pixels past m_chevronX, to 512, and so encloses the chevron's 14
    // pixels.
    pm->DrawBarClientArea(dc, bar, nullptr, 0);
    GripperDrawInfo grip(nullptr, bar, CRect(bar.left, bar.top, bar.left + 10, bar.bottom), false, false, true,
                         false, "");
    pm->DrawGripper(dc, grip);
    pm->DrawBarSeparator(dc, CRect(m_separatorX, 50, m_separatorX + 8, 78), true, true, nullptr, 0);
    pm->DrawToolbarChevron(dc, CRect(m_chevronX, 48, m_chevronX + 14, 80), true, false, true, false, false, nullptr, 0,
                           false);
    // The rectangle comes in with no height; PaintMenuSample works out the bottom from its rows.
    PaintMenuSample(dc, pm, CRect(10, 100, 250, 100));
    PaintCaptions(dc, pm, CRect(270, 100, 500, 300));
    PaintTabs(dc, pm, CRect(520, 100, 750, 300));
    pm->ReleaseCachedDCs();
  }

  void PaintMenuSample(CDC& dc, CUiPaintManager* pm, CRect rc) {
    // One row for each look: with icon, checked, with submenu, separator, disabled, and two rarely
    // used ones side by side so that their joined edges show.
    const struct {
      const char* text;
      const char* accel;
      bool checked, enabled, selected, popup, rarely, separator;
      int icon;
    } items[] = {
        {"打开页面(&O)...", "Ctrl+O", false, true, false, false, false, false, 1},
        {"显示状态栏(&S)", "", true, true, false, false, false, false, -1},
        {"最近打开(&R)", "", false, true, true, true, false, false, -1},
        {"", "", false, true, false, false, false, true, -1},
        {"保存页面(&A)", "Ctrl+S", false, false, false, false, false, false, 3},
        {"系统测试", "", false, true, false, false, true, false, -1},
        {"公式管理", "", false, true, false, false, true, false, -1},
    };
    const int row = 22, iconColumn = 26, border = pm->GetMenuBorderMetrics();
    int count = sizeof items / sizeof items[0];
    // Counts seven rows of 22 and takes off 14 because the separator is 8 high: 140, plus both
    // borders and the expand row. The 14 holds for exactly one separator in the table.
    rc.bottom = rc.top + 2 * border + count * row - 14 + pm->GetMenuCheckCellSize();
    dc.FillSolidRect(&rc, pm->GetMenuFillColor());
    pm->DrawMenuBorder(dc, rc, nullptr, 0);
    int y = rc.top + border;
    for (int i = 0; i < count; ++i) {
      const auto& it = items[i];
      CRect r(rc.left + border, y, rc.right - border, y + (it.separator ? 8 : row));
      if (it.separator) {
        pm->DrawMenuSeparator(dc, r, iconColumn, false, 0, 0);
      } else {
        // The draw info takes the icon's address, so the icon must live until DrawMenuItem
        // returns.
        CUiCommandIcon icon;
        if (it.icon >= 0) icon.AssignIcon(ShapeIcon(it.icon, 0xFF3070B0), false);
        // The two neighbour flags tell whether the rows before and after are rarely used too; the
        // index tests keep the first and last row inside the table.
        MenuItemDrawInfo info(this, r, iconColumn, it.text, it.accel, it.icon >= 0 ? &icon : nullptr, it.popup,
                              it.selected, it.checked, false, false, it.enabled, it.rarely,
                              i > 0 && items[i - 1].rarely, i + 1 < count && items[i + 1].rarely, (UINT)-1);
        pm->DrawMenuItem(dc, info);
      }
      // The next row starts where this one ended, so rows of different height stay joined.
      y = r.bottom;
    }
    // After the loop y is 140 below the first row's top, so this row ends exactly at the lower
    // border.
    pm->DrawMenuExpandRow(dc, CRect(rc.left + border, y, rc.right - border, y + pm->GetMenuCheckCellSize()), false, 0,
                          this, 0);
  }

  // Stacks three samples in the 200 pixels of rc: a docked bar at 0 to 80, a second one in the
  // other caption state at 90 to 170, and a floating caption at 180 to 200.
  void PaintCaptions(CDC& dc, CUiPaintManager* pm, const CRect& rc) {
    CRect active(rc.left, rc.top, rc.right, rc.top + 80);
    // The inner rectangle starts 22 below the top, leaving room for the caption drawn at 1 to 19.
    DockingFrameDrawInfo frame(nullptr, active, CRect(active.left + 3, active.top + 22, active.right - 3,
                                                      active.bottom - 3),
                               false, true);
    pm->DrawDockingFrame(dc, frame);
    // Drops any clip region on the dc; one left from the frame drawing would cut off the caption
    // and its button, which lie outside the inner rectangle.
    dc.SelectClipRgn(nullptr);
    GripperDrawInfo cap(nullptr, active, CRect(active.left + 1, active.top + 1, active.right - 1, active.top + 19),
                        true, false, false, true, "资讯 - 沪深要闻");
    pm->DrawGripper(dc, cap);
    CaptionButtonDrawInfo close(nullptr, CRect(active.right - 18, active.top + 4, active.right - 6, active.top + 16),
                                1, false, false, true, true, true, false);
    pm->DrawCaptionButton(dc, close);
    CRect inactive(rc.left, rc.top + 90, rc.right, rc.top + 170);
    DockingFrameDrawInfo frame2(nullptr, inactive,
                                CRect(inactive.left + 3, inactive.top + 22, inactive.right - 3, inactive.bottom - 3),
                                false, true);
    pm->DrawDockingFrame(dc, frame2);
    dc.SelectClipRgn(nullptr);
    GripperDrawInfo cap2(nullptr, inactive,
                         CRect(inactive.left + 1, inactive.top + 1, inactive.right - 1, inactive.top + 19), false,
                         false, false, true, "个股资料");
    pm->DrawGripper(dc, cap2);
    CaptionButtonDrawInfo pin(nullptr,
                              CRect(inactive.right - 18, inactive.top + 4, inactive.right - 6, inactive.top + 16), 10,
                              true, false, true, true, false, false);
    pm->DrawCaptionButton(dc, pin);
    CRect fl(rc.left, rc.top + 180, rc.right, rc.top + 200);
    GripperDrawInfo floating(nullptr, fl, fl, true, true, false, false, "浮动工具栏");
    pm->DrawGripper(dc, floating);
  }

  void PaintTabs(CDC& dc, CUiPaintManager* pm, const CRect& rc) {
    CRect area(rc.left, rc.top, rc.right, rc.top + 60);
    CRect line(area.left, area.top + 4, area.right, area.top + 30);
    pm->DrawTabClientArea(dc, area, 0, line, 2, false, 0, 0);
    const char* names[] = {"分时", "K线", "明细"};
    for (int i = 0; i < 3; ++i) {
      // Tabs are 58 wide in steps of 60, which leaves 2 pixels between them: with area.left at 520
      // the first spans 526 to 584, the second 586 to 644.
      CRect tab(area.left + 6 + i * 60, line.top + 2, area.left + 64 + i * 60, line.bottom - 2);
      pm->DrawTabItem(dc, 0, true, true, i == 1, true, i == 0, false, false, tab, 0, 0, &pm->m_FontNormal, names[i],
                      nullptr, 0, 0);
    }
    pm->DrawTabAreaFrame(dc, area, 0, 0);
    ComboFrameDrawInfo combo(nullptr, CRect(rc.left, rc.top + 80, rc.left + 150, rc.top + 102), true, false, true);
    pm->DrawComboBoxFrame(dc, combo);
    ControlFieldDrawInfo field(nullptr, CRect(rc.left, rc.top + 112, rc.left + 150, rc.top + 134),
                               CRect(rc.left + 2, rc.top + 114, rc.left + 148, rc.top + 132), "代码或拼音", false, true,
                               false, true);
    pm->DrawControlField(dc, field);
    for (int i = 0; i < 3; ++i) {
      // Three buttons of 70 in steps of 76 end at 222, inside the 230 pixels of rc.
      CRect b(rc.left + i * 76, rc.top + 150, rc.left + i * 76 + 70, rc.top + 174);
      PushButtonDrawInfo info(nullptr, true, b, i == 0 ? "确定" : i == 1 ? "取消" : "应用", nullptr, false, i == 1, false,
                              false, i != 2, true, false, i == 0, 5, nullptr, false, 0, false);
      pm->DrawPushButton(dc, info);
    }
  }

  DECLARE_MESSAGE_MAP()
  std::vector<CUiButton*> m_buttons;
  CUiComboBox m_combo;
  // Set by CreatePanel and read by Paint, so the painted strip lines up with the real buttons.
  int m_separatorX = 0, m_chevronX = 0;
};

BEGIN_MESSAGE_MAP(CDemoPanel, CWnd)
  ON_COMMAND_RANGE(kIdMenuFirst, kIdMenuFirst + 2, OnQuoteCommand)
END_MESSAGE_MAP()

class CDemoFrame : public CFrameWnd {
public:
  // The demo bars get the first try at a command; TRUE ends the routing before the frame's own
  // message map is asked.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (barsdemo::OnBarCommand(this, nID, nCode, pExtra)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  BOOL CreateFrame() {
    if (!Create(nullptr, "停靠框架示例", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 640))) return FALSE;
    // The profile is tied to this window's handle, by which OnDemoCommand later finds its name
    // again.
    GetCommandManager()->EnsureProfile("Merowlind", m_hWnd);
    m_panel.CreatePanel(this);
    m_status.Create(this);
    const UINT panes[] = {0, 1, 2};
    m_status.SetIndicators(panes, 3);
    // Panes 1 and 2 get a width of 130; pane 0 carries the messages.
    m_status.SetPaneInfo(1, 1, SBPS_NORMAL, 130);
    m_status.SetPaneInfo(2, 2, SBPS_NORMAL, 130);
    m_status.SetPaneText(0, "就绪");
    m_status.SetPaneText(1, "上证 3012.56");
    m_status.SetPaneText(2, "深证 10123.40");
    toolbarsdemo::AddMenuAndToolBar(this, m_menuBar, m_toolBar, ShapeIcon);
    toolbarsdemo::AddDrawToolBar(this, m_drawBar, m_toolBar);
    barsdemo::AddBars(this);
    // Runs after the bars are added, so the panel gets the room that is really left.
    RecalcLayout();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Ends the message loop in main once the frame goes.
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  // The menu bar sees every message first, for its keyboard access.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (m_menuBar.GetSafeHwnd() && m_menuBar.PreTranslateFrameMessage(pMsg)) return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
  }
  CUiMenuControlBar m_menuBar;
  CUiToolControlBar m_toolBar;
  CUiToolControlBar m_drawBar;

private:
  // Shows the chosen command in the status bar. A menu text like "Open(&O)\tCtrl+O" loses its
  // ampersand and everything from the tab on, giving "Open(O)"; an unknown id gives an empty name.
  void OnDemoCommand(UINT nID) {
    CUiCommandItem* item = GetCommandManager()->FindCommand(GetCommandManager()->FindProfileName(m_hWnd), nID);
    CString text = item ? item->m_sMenuText : CString();
    text.Remove('&');
    int tab = text.Find('\t');
    if (tab >= 0) text = text.Left(tab);
    m_status.SetPaneText(0, "命令: " + text);
  }
  DECLARE_MESSAGE_MAP()
  CDemoPanel m_panel;
  CUiStatusControlBar m_status;
};

// Takes the whole run of ids between the two, so a tool bar command must be numbered inside it to
// be reported.
BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
  ON_COMMAND_RANGE(toolbarsdemo::kIdOpenPage, toolbarsdemo::kIdCalc, OnDemoCommand)
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
  platform::desktop::SetScreenSize(1024, 700);
  // Without a window the program goes on, which lets the picture be written on a machine with no
  // display.
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "dockdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  CRuntimeClass* style = RUNTIME_CLASS(CUiPaintManagerOffice2003);
  if (argc > 1 && std::strcmp(argv[1], "classic") == 0) style = RUNTIME_CLASS(CUiPaintManager);
  if (argc > 1 && std::strcmp(argv[1], "xp") == 0) style = RUNTIME_CLASS(CUiPaintManagerXP);
  // Must come before the frame is created, since CreatePanel already takes a font from the current
  // manager.
  GetPaintManagerHolder().SetPaintManagerClass(style);
  static const platform::StringEntry strings[] = {{AFX_IDS_IDLEMESSAGE, "就绪"}};  // the frame's idle prompt
  platform::RegisterStrings(strings);

  auto* frame = new CDemoFrame;  // deleted by its window's end
  if (!frame->CreateFrame()) return 1;
  if (argc > 2) {  // a second argument: write a picture of the screen there and stop
    // Lets the new windows handle their pending messages before a popup is opened over them.
    platform::desktop::Pump();
    if (argc > 3) {  // a third ("menu", "color", "menubar", "period", "chevron"): open that popup first
      HWND panel = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
      CUiToolControlBar& tools = frame->m_toolBar;
      if (std::strcmp(argv[3], "menubar") == 0)
        frame->m_menuBar.CUiToolControlBar::TrackButtonMenu(2, true, false);
      else if (std::strcmp(argv[3], "period") == 0)
        tools.TrackButtonMenu(tools.CommandToIndex(toolbarsdemo::kIdPeriod), false, false);
      else if (std::strcmp(argv[3], "chevron") == 0)
        tools.TrackButtonMenu(tools.GetButtonCount() - 1, false, false);
      else if (std::strcmp(argv[3], "color") == 0)
        menudemo::OpenColorMenu(panel, POINT{300, 160}, RGB(0, 0, 255));
      else
        menudemo::OpenMenu(panel, POINT{300, 160});
      // Twenty rounds of 30 ms give the popup about 0.6 seconds to open and paint, with messages
      // handled in between.
      for (int i = 0; i < 20; ++i) {
        ::Sleep(30);
        platform::desktop::Pump();
      }
    }
    // Taken before DestroyWindow, while the windows are still on the screen. The exit code is 1 if
    // the file could not be saved.
    bool saved = platform::desktop::SaveScreenPng(argv[2]);
    frame->DestroyWindow();
    return saved ? 0 : 1;
  }
  MSG msg;
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    bool taken = false;
    // Offers the message to its window and then to each parent until one takes it. That is how the
    // frame's menu bar sees keys typed into a child; handles without a permanent CWnd are passed
    // over.
    for (HWND h = msg.hwnd; h && !taken; h = ::GetParent(h))
      if (CWnd* w = CWnd::FromHandlePermanent(h)) taken = w->PreTranslateMessage(&msg);
    if (taken) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  platform::desktop::StopSdl();
  return 0;
}
