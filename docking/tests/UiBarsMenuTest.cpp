// The bars context menu of a frame (also behind the status bar and the chevron), the caption
// buttons of the menu bar, the colour button's report, and bitmaps stored as bitmap files.
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuTestSupport.h"
#include "docking/PaintManager.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupColorMenuWnd.h"
#include "docking/UiStatusControlBar.h"
#include "docking/UiToolControlBar.h"

namespace {

using menutest::Pump;

// The frame can live on the stack or as a fixture member, so it must end its own window. The
// destructor detaches the command profile first, while m_hWnd is still valid, and then destroys
// the window.
class BarsFrame : public CFrameWnd {
public:
  explicit BarsFrame(DWORD dwStyle = WS_OVERLAPPEDWINDOW) {
    Create(nullptr, "frame", dwStyle | WS_VISIBLE, CRect(0, 0, 600, 400));
    GetCommandManager()->EnsureProfile("BarsMenuTest", m_hWnd);
  }
  ~BarsFrame() override {
    GetCommandManager()->DetachWindow(m_hWnd);
    DestroyWindow();
  }
  // CFrameWnd would delete the object here. The empty override keeps a stack or member frame from
  // being freed by its own window's end.
  void PostNcDestroy() override {}
};

// The member order matters. The clock is installed before the frame and the bars are made, and
// since members are destroyed in reverse order, the bar objects go first, then the frame, then the
// clock.
struct BarsMenuFixture : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  BarsFrame frame;
  CUiToolControlBar tools, quotes, untitled;
  CUiControlBar tree;

  void SetUp() override {
    // The frame needs its dock bars before DockControlBar below can place a bar in the top one.
    CUiControlBar::FrameEnableDocking(&frame);
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC;
    ASSERT_TRUE(tools.Create("工具栏", &frame, 0x7301, style));
    ASSERT_TRUE(tree.Create("资讯树", &frame, 0x7302, style));
    ASSERT_TRUE(quotes.Create("报价栏", &frame, 0x7303, style));
    ASSERT_TRUE(untitled.Create("", &frame, 0x7304, style));
    // The list holds base pointers because tree is a plain CUiControlBar while the other three are
    // CUiToolControlBar.
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&tools, &tree, &quotes, &untitled}) {
      bar->EnableDocking(CBRS_ALIGN_ANY);
      frame.DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    }
    frame.RecalcLayout();
  }
  // Open menus are closed and the message queue drained while the bars still exist. The bars'
  // windows then go before the frame, whose own window lasts until its destructor runs.
  void TearDown() override {
    CUiPopupMenuWnd::CloseOpenMenus();
    Pump();
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&tools, &tree, &quotes, &untitled}) bar->DestroyWindow();
  }
  // The item commands of a menu, 0 for a separator.
  static std::vector<int> Items(CUiPopupMenuWnd* menu) {
    std::vector<int> ids;
    for (int i = 0; i < menu->GetItemCount(); ++i)
      ids.push_back(menu->GetItem(i).IsSeparator() ? 0 : menu->GetItemCommand(i));
    return ids;
  }
};

TEST_F(BarsMenuFixture, ListsTitledBarsInTwoGroupsWithoutStrayOrDoubleSeparators) {
  auto* menu = new CUiPopupMenuWnd;
  ASSERT_TRUE(menu->CreateEmpty(frame.m_hWnd));
  ASSERT_TRUE(FillBarsPopupMenu(&frame, menu, 1, &tools, WM_RBUTTONUP));
  std::vector<int> ids = Items(menu);
  ASSERT_FALSE(ids.empty());
  EXPECT_NE(ids.front(), 0);
  EXPECT_NE(ids.back(), 0);
  int separators = 0;
  // A zero after another zero is a double separator. A list such as {0x7301, 0, 0, 0x7302} passes
  // at index 1 and fails at index 2, where the entry before is 0 as well.
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != 0) continue;
    ++separators;
    EXPECT_NE(ids[i - 1], 0);
  }
  // The untitled bar is missing, and the resizable tree stands apart from the two toolbars.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x7304), 0);
  for (int id : {0x7301, 0x7302, 0x7303}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
  // One separator is the least that can divide the toolbars from the tree. A second is accepted,
  // so that further items may form a group of their own.
  EXPECT_GE(separators, 1);
  EXPECT_LE(separators, 2);
  // The items show the bars' titles.
  int at = (int)(std::find(ids.begin(), ids.end(), 0x7302) - ids.begin());
  EXPECT_EQ(menu->GetItemText(at), "资讯树");
  // This menu was filled but never tracked, so the test still owns it and deletes it.
  delete menu;
}

TEST_F(BarsMenuFixture, AnApplicationThatBuildsTheMenuItselfGetsNoBarList) {
  // Builder takes the frame's messages for the length of the call and answers the construct
  // message itself. Everything else goes on to CWnd::WindowProc.
  struct Builder : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == CUiBarMessages::g_nMsgConstructPopupMenu) {
        auto* data = (CUiPopupMenuEventData*)wParam;
        // The item is inserted, and the menu claimed by returning 1, only when the low bit of the
        // stage is clear. A stage with that bit set gets 0 and leaves the menu untouched, so such
        // a call can't add the item again.
        if (!(data->m_nStage & 1)) {
          data->m_pMenu->InsertOwnItem(0x7399, -1, "自定义", "", (HICON) nullptr, false);
          return 1;
        }
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  };
  Builder builder;
  builder.SubclassWindow(frame.m_hWnd);
  auto* menu = new CUiPopupMenuWnd;
  ASSERT_TRUE(menu->CreateEmpty(frame.m_hWnd));
  FillBarsPopupMenu(&frame, menu, 1, &tools, WM_RBUTTONUP);
  // The subclassing ends before builder goes out of scope, or the window would go on sending
  // messages to a dead object.
  builder.UnsubclassWindow();
  // Comparing the whole list shows both that no bar was added and that the own item went in
  // exactly once.
  EXPECT_EQ(Items(menu), std::vector<int>{0x7399});
  delete menu;
}

TEST_F(BarsMenuFixture, TheStatusBarsContextMenuIsTheBarsMenu) {
  CUiStatusControlBar status;
  ASSERT_TRUE(status.Create(&frame));
  CRect rc;
  status.GetWindowRect(&rc);
  // WM_CONTEXTMENU carries screen coordinates, so the point is taken from the window rectangle and
  // not from the client area.
  status.SendMessage(WM_CONTEXTMENU, (WPARAM)status.m_hWnd, MAKELPARAM(rc.left + 10, rc.top + 5));
  Pump();
  CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu();
  ASSERT_NE(menu, nullptr);
  // 0x7302 is the tree bar docked by the fixture, not anything of the status bar, so finding it
  // shows that this is the frame's bars menu.
  EXPECT_GE(menu->FindCommandItem(0x7302), 0);
  CUiPopupMenuWnd::CloseOpenMenus();
  Pump();
  status.DestroyWindow();
}

TEST_F(BarsMenuFixture, TheChevronMenuEndsWithTheShowHideSubmenuOfTheFramesBars) {
  const UINT ids[] = {0x7301};
  // The command is set up in the frame's profile before SetButtons refers to it by its id.
  GetCommandManager()->SetupCommand("BarsMenuTest", CUiCommandItem(0x7301), false);
  ASSERT_TRUE(tools.SetButtons(ids, 1));
  tools.RepositionButtons();
  CUiBarContentExpandButton* chevron = tools.GetExpandButton();
  ASSERT_NE(chevron, nullptr);
  ASSERT_EQ(chevron->OpenDropDown(CPoint(0, 0), false), 0);
  CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu();
  ASSERT_NE(menu, nullptr);
  int last = menu->GetItemCount() - 1;
  ASSERT_GE(last, 0);
  // If the bar's button is hidden, two items come ahead of the submenu, 3 in all. If nothing is
  // hidden, the submenu is the only item. The test accepts either layout. The menu stays open at
  // the end and is closed by TearDown.
  EXPECT_EQ(menu->GetItemCount(), chevron->m_arrHidden.GetSize() ? 3 : 1);
  EXPECT_EQ(menu->GetItemText(last), "显示/隐藏");
  ASSERT_NE(menu->GetSubMenu(last), nullptr);
  EXPECT_GE(menu->GetSubMenu(last)->FindCommandItem(0x7303), 0);
}

// ---- the caption buttons of the menu bar ----

// A visible MDI frame with a command profile of the given name; its window's end deletes it.
CMDIFrameWnd* NewMdiFrame(const char* profile) {
  // The frame must be on the heap, because CFrameWnd deletes itself when its window ends. A caller
  // therefore detaches the profile first and doesn't touch the pointer after DestroyWindow.
  auto* frame = new CMDIFrameWnd;
  if (!frame->Create(nullptr, "mdi", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300))) {
    delete frame;
    return nullptr;
  }
  GetCommandManager()->EnsureProfile(profile, frame->m_hWnd);
  return frame;
}

// Each case creates a main window with other boxes and checks the flags, the total width and the
// place of the close square. The third case greys Close and adds the help style, so its two
// squares are maximize and help.
TEST(UiBarMdiRightButton, SquaresFollowTheMainWindowsBoxesAndSystemMenu) {
  struct Case {
    DWORD style, exStyle;
    bool grayClose;
    BYTE flags;
    int squares;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, false,
       CUiBarMdiRightButton::CloseEnabled | CUiBarMdiRightButton::HasMaximizeBox | CUiBarMdiRightButton::HasMinimizeBox,
       3},
      {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, 0, false,
       CUiBarMdiRightButton::CloseEnabled | CUiBarMdiRightButton::HasMaximizeBox, 2},
      {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, WS_EX_CONTEXTHELP, true,
       CUiBarMdiRightButton::HasMaximizeBox | CUiBarMdiRightButton::HasHelp, 2},
  };
  for (const Case& c : cases) {
    auto* pFrame = new CMDIFrameWnd;  // deleted by its window's end
    CMDIFrameWnd& frame = *pFrame;
    ASSERT_TRUE(frame.Create(nullptr, "mdi", c.style, CRect(0, 0, 500, 300)));
    if (c.exStyle) frame.ModifyStyleEx(0, c.exStyle);
    // GetSystemMenu with FALSE gives this window's own copy of the menu, so the greyed Close
    // doesn't carry over to other windows.
    if (c.grayClose) ::EnableMenuItem(::GetSystemMenu(frame.m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    CUiMenuControlBar bar;
    ASSERT_TRUE(bar.Create("Menu", &frame, 0xE81A, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    CUiBarMdiRightButton button(&bar, 1);
    CUiBarMdiRightButton::Layout layout;
    bar.CalcMdiButtonsLayout(layout, &button, true);
    // Valid is masked out because the table lists only the flags for the squares themselves.
    EXPECT_EQ(layout.m_nFlags & ~CUiBarMdiRightButton::Valid, c.flags) << c.style;
    // Each square takes its glyph plus 2, and 2 more are added once. With a glyph width of 10,
    // three squares would give 2 + 3 * 12 = 38.
    EXPECT_EQ(layout.m_cxTotal, 2 + c.squares * (layout.m_cxGlyph + 2)) << c.style;
    // The button gets a rectangle of exactly the measured width, and PlaceSquares then fills in
    // the squares' rectangles. The hit test below depends on that order.
    button.m_rc = CRect(100, 0, 100 + layout.m_cxTotal, 20);
    button.PlaceSquares(layout);
    if (c.flags & CUiBarMdiRightButton::CloseEnabled) {
      TOOLINFO ti{};
      CPoint inClose = layout.m_rcClose.CenterPoint();
      EXPECT_EQ(button.OnToolHitTest(inClose, &ti), (INT_PTR)CUiBarMdiRightButton::kTipClose);
      EXPECT_EQ(CRect(ti.rect), layout.m_rcClose);
      // OnToolHitTest hands over the tip text as allocated memory, which its caller frees.
      free(ti.lpszText);
    } else {
      EXPECT_TRUE(layout.m_rcClose.IsRectEmpty());
    }
    // The bar is on the stack and its window is a child of the frame, so it goes first. After the
    // frame's DestroyWindow the reference frame is no longer valid.
    bar.DestroyWindow();
    frame.DestroyWindow();
  }
}

TEST(UiMenuControlBar, InAnMdiFrameTheDocumentMenuReplacesTheDefaultAndTheCaptionButtonsComeLast) {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  CMDIFrameWnd* frame = NewMdiFrame("MdiTest");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->m_hWndMDIClient, nullptr);
  CUiMenuControlBar bar;
  ASSERT_TRUE(bar.Create("Menu", frame, 0xE81A, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  EXPECT_TRUE(bar.m_nMenuBarOptions & CUiMenuControlBar::MdiFrame);

  HMENU doc = ::CreateMenu();
  HMENU sub = ::CreatePopupMenu();
  ::AppendMenu(sub, MF_STRING, 0x7501, "窗口一");
  ::AppendMenu(doc, MF_POPUP, (UINT_PTR)sub, "窗口(&W)");
  // WM_MDISETMENU returns the menu that was set before, which is none the first time. The bar
  // switches its current menu at once but only posts the rebuild of its buttons, so the buttons
  // may be checked only after Pump has cleared RebuildPosted.
  LRESULT old = ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)doc, 0);
  EXPECT_EQ(old, 0);
  EXPECT_EQ(bar.GetCurrentMenu(), doc);
  EXPECT_TRUE(bar.m_nMenuBarOptions & CUiMenuControlBar::RebuildPosted);
  Pump();
  EXPECT_FALSE(bar.m_nMenuBarOptions & CUiMenuControlBar::RebuildPosted);
  ASSERT_EQ(bar.GetButtonCount(), 2);  // the document menu's item and the caption squares
  EXPECT_EQ(bar.GetButton(0)->GetText(), "窗口(&W)");
  EXPECT_TRUE(bar.GetButton(1)->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton)));
  EXPECT_NE(bar.m_nMdiButtonsCmdId, 0u);

  HMENU doc2 = ::CreateMenu();
  // The second call returns doc, which shows that the first one was remembered. Once doc2 has
  // taken its place, doc is the test's to destroy.
  EXPECT_EQ((HMENU)::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)doc2, 0), doc);
  EXPECT_EQ(bar.GetCurrentMenu(), doc2);
  ::DestroyMenu(doc);
  Pump();
  bar.DestroyWindow();
  GetCommandManager()->DetachWindow(frame->m_hWnd);
  frame->DestroyWindow();
}

TEST(UiBarMdiRightButton, AnSdiFrameGetsNoCaptionButtons) {
  BarsFrame frame;
  CUiMenuControlBar bar;
  ASSERT_TRUE(bar.Create("Menu", &frame, 0xE81A, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  HMENU menu = ::CreateMenu();
  ::AppendMenu(menu, MF_STRING, 0, "-");
  // Attach hands the menu handle to the bar's CMenu member, so the test doesn't destroy it.
  bar.m_menuDefault.Attach(menu);
  EXPECT_TRUE(bar.RebuildFromMenu(false));
  for (int i = 0; i < bar.GetButtonCount(); ++i) EXPECT_FALSE(bar.GetButton(i)->IsMdiButton());
  // This button is never inserted into the bar. It is measured directly, and on a frame that isn't
  // an MDI frame it shrinks to 1 by 1 whatever size is offered.
  CUiBarMdiRightButton lone(&bar, 1);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  EXPECT_EQ(lone.Measure(dc, CSize(23, 18), true), CSize(1, 1));
  bar.DestroyWindow();
}

// A letter in a drop-down of the menu bar, as in the frame's 窗口 menu, with or without Shift: the
// mnemonic of one item runs it, of several only moves the highlight to the next of them, wrapping round.
TEST(UiMenuControlBar, ALetterInAnOpenDropDownRunsItsOnlyItemOrMovesToTheNext) {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  struct Frame : BarsFrame {
    std::vector<UINT> commands;
    // Enabling the items here matters, since MFC disables a command that has no handler. A command
    // counts as run only when extra and info are both null, because a call with info merely asks
    // who would handle it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
      if (id < 0x7601 || id > 0x7606) return BarsFrame::OnCmdMsg(id, code, extra, info);
      if (code == (int)CN_UPDATE_COMMAND_UI) static_cast<CCmdUI*>(extra)->Enable(TRUE);
      else if (code == CN_COMMAND && !extra && !info) commands.push_back(id);
      return TRUE;
    }
  } frame;
  CUiMenuControlBar bar;
  ASSERT_TRUE(bar.Create("Menu", &frame, 0xE81A, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  HMENU menu = ::CreateMenu(), sub = ::CreatePopupMenu();
  ::AppendMenu(sub, MF_STRING, 0x7601, "拆分页面(&P)");
  ::AppendMenu(sub, MF_STRING, 0x7602, "新建页面(&N)...");
  ::AppendMenu(sub, MF_STRING, 0x7603, "打开/删除页面(&O)...");
  ::AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(sub, MF_STRING, 0x7604, "主工具条(&T)");
  ::AppendMenu(sub, MF_STRING, 0x7605, "状态条(&S)");
  ::AppendMenu(sub, MF_STRING, 0x7606, "保存页面(&S)");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)sub, "窗口(&W)");
  bar.m_menuDefault.Attach(menu);
  ASSERT_TRUE(bar.RebuildFromMenu(true));
  ASSERT_GE(bar.GetButtonCount(), 1);
  // The manual clock moves only when told to. Eight steps of 31 ms give 248 ms, with the queue
  // pumped after each step so that timers falling due on the way are handled in turn.
  auto settle = [&] {
    for (int i = 0; i < 8; ++i) {
      clock.Advance(31);
      Pump();
    }
  };
  // The click goes to the centre of the first button. The cursor is set in screen coordinates and
  // the messages carry client coordinates, so both must name the same spot for code that reads
  // either one.
  auto open = [&] {
    const CPoint at = bar.GetButton(0)->GetRect().CenterPoint();
    CPoint screen = at;
    bar.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    settle();
    return CUiPopupMenuWnd::GetTrackedMenu();
  };
  auto key = [&](UINT vk) {
    clock.Advance(25);
    platform::desktop::PressKey(vk);
    settle();
  };
  // The highlighted item of the open drop-down; a closed one has none.
  auto current = [] {
    CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu();
    if (!CUiPopupMenuWnd::IsAnyMenuOpen() || !menu || menu->GetCurrentIndex() < 0) return CString("(none)");
    return menu->GetItemText(menu->GetCurrentIndex());
  };
  ASSERT_NE(open(), nullptr);
  // Two items have the mnemonic S, so the first press highlights the earlier one, the second press
  // the later one, and the third wraps back to the first. No command may have run by then.
  key('S');
  EXPECT_EQ(current(), "状态条(&S)");
  key('S');
  EXPECT_EQ(current(), "保存页面(&S)");
  key('S');
  EXPECT_EQ(current(), "状态条(&S)");
  EXPECT_TRUE(frame.commands.empty());
  // The capital letter, as Shift gives it, is the same mnemonic.
  platform::desktop::KeyDown(VK_SHIFT);
  // O belongs to one item only, so the press runs 0x7603 and closes the drop-down. Shift is held
  // down around the whole key press.
  key('O');
  platform::desktop::KeyUp(VK_SHIFT);
  settle();
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_EQ(frame.commands, std::vector<UINT>{0x7603});

  ASSERT_NE(open(), nullptr);
  key('N');
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  // The list still holds the command from the first opening, so N adds 0x7602 behind 0x7603.
  EXPECT_EQ(frame.commands, (std::vector<UINT>{0x7603, 0x7602}));
  CUiPopupMenuWnd::CloseOpenMenus();
  Pump();
  bar.DestroyWindow();
}

// ---- the colour button ----

TEST(UiBarColorButton, AClickReportsItsColourAndCookieInsteadOfACommand) {
  // Target is the bar's parent and records the colour reports as (wParam, lParam) pairs. It also
  // counts WM_COMMAND, so that a click reported both ways would show up.
  struct Target : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == CUiPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally) got.push_back({wParam, lParam});
      if (message == WM_COMMAND) ++commands;
      return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> got;
    int commands = 0;
  } target;
  target.CreateEx(0, AfxRegisterWndClass(0), "t", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 100), nullptr, 0);
  GetCommandManager()->EnsureProfile("ColorTest", target.m_hWnd);
  CUiCommandItem tmpl(0x7401);
  GetCommandManager()->SetupCommand("ColorTest", tmpl, true);
  CUiToolControlBar bar;
  ASSERT_TRUE(bar.Create("Colors", &target, 500, WS_CHILD | WS_VISIBLE));
  auto* b = new CUiBarColorButton(&bar, 0x7401, 0, RGB(10, 20, 30), RGB(0, 0, 0), 77, true, true, nullptr, nullptr, 2);
  ASSERT_TRUE(bar.InsertButton(-1, b, false));
  EXPECT_NE(b->GetIcon(), nullptr);  // the letter icon is stored as the command's icon
  // A split colour button: its body reports the colour, its arrow opens the palette.
  b->SetSplit(true);
  // The rectangle is set by hand, so the test knows where the button lies. The point (2, 2) is in
  // the left corner of the 40 by 22 area, which is the body and not the arrow.
  b->SetRect(CRect(0, 0, 40, 22));
  b->OnClick(CPoint(2, 2), true);
  // The press and the release together make one click, and exactly one report is expected from the
  // pair.
  b->OnClick(CPoint(2, 2), false);
  Pump();
  ASSERT_EQ(target.got.size(), 1u);
  EXPECT_EQ(target.got[0].first, (WPARAM)RGB(10, 20, 30));
  EXPECT_EQ(target.got[0].second, (LPARAM)77);
  EXPECT_EQ(target.commands, 0);
  b->SetColor(RGB(1, 1, 1), true);  // true writes the second colour
  // The flags of the two methods run opposite ways: SetColor with true changes the colour that
  // GetColor returns for false, and the first colour stays as it was.
  EXPECT_EQ(b->GetColor(true), RGB(10, 20, 30));
  EXPECT_EQ(b->GetColor(false), RGB(1, 1, 1));
  bar.DestroyWindow();
  GetCommandManager()->DetachWindow(target.m_hWnd);
  target.DestroyWindow();
}

// ---- bitmaps as bitmap files ----

std::string ReadAllBytes(CMemFile& file) {
  std::string bytes((size_t)file.GetLength(), '\0');
  // Storing leaves the file position at the end, so without the seek nothing would be read.
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// Runs a loader over the bytes and reports success as a bool. An MFC exception counts as a refusal
// just like a false result, and is freed with Delete as MFC requires.
template <class Load>
bool LoadBytes(const std::string& bytes, Load load) {
  // This CMemFile works on the string's own buffer and doesn't copy or free it, so bytes must
  // outlive the archive.
  CMemFile file((BYTE*)bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  try {
    return load(ar);
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

HBITMAP SampleBitmap() {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 5;
  bi.bmiHeader.biHeight = 3;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP hbm = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = (DWORD*)bits;
  // The 15 pixels alternate by index between two colours, 8 of one and 7 of the other. The colour
  // count in the test below relies on there being exactly two. The caller deletes the bitmap.
  for (int i = 0; i < 15; ++i) px[i] = i % 2 ? 0x00FF0000 : 0x000000FF;
  return hbm;
}

TEST(PaintBitmaps, ABitmapSurvivesAStoreAndALoadAndDamagedDataIsRefused) {
  HBITMAP source = SampleBitmap();
  CMemFile mem;
  {
    // The archive buffers its output, so it is closed before the bytes are read back from mem.
    CArchive ar(&mem, CArchive::store);
    ASSERT_TRUE(CUiPaintManager::SerializeBitmap(ar, &source));
    ar.Close();
  }
  std::string bytes = ReadAllBytes(mem);
  // A bitmap file starts with a 14-byte file header and a 40-byte info header, 54 bytes together,
  // so pixel data must follow.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  HBITMAP loaded = nullptr;
  ASSERT_TRUE(LoadBytes(bytes, [&](CArchive& ar) { return CUiPaintManager::SerializeBitmap(ar, &loaded); }));
  BITMAP bm{};
  ASSERT_TRUE(::GetObject(loaded, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  CArray<COLORREF, COLORREF> colors;
  // The return value isn't the number of different colours: it is above 8 here, while the list
  // ends up with just the two colours of the sample.
  EXPECT_GT(CUiPaintManager::CollectBitmapColors(loaded, colors, true), 8);
  EXPECT_EQ(colors.GetSize(), 2);
  ::DeleteObject(loaded);

  // Cut short, a size past the data, and a header smaller than a DIB header.
  std::string cut = bytes.substr(0, bytes.size() - 7);
  std::string huge = bytes;
  DWORD big = 0x7FFFFFF0;
  // Offset 2 holds the file size in the file header, so this file claims far more data than it
  // has.
  memcpy(&huge[2], &big, 4);
  std::string tiny = bytes;
  DWORD small = 12;
  // Offset 14 is where the info header begins, with its own size as the first field. The value 12
  // is below the 40 bytes of a BITMAPINFOHEADER.
  memcpy(&tiny[14], &small, 4);
  for (const std::string& bad : {cut, huge, tiny}) {
    HBITMAP none = nullptr;
    EXPECT_FALSE(LoadBytes(bad, [&](CArchive& ar) { return CUiPaintManager::SerializeBitmap(ar, &none); }));
    // A refused load must also leave the caller's handle null, so no half-built bitmap gets out.
    EXPECT_EQ(none, nullptr);
  }
  ::DeleteObject(source);
}

}  // namespace

// The window list of an MDI frame names each child: by its window text, or by its frame title
// when the child keeps its window text empty.
TEST(UiPopupMenuWnd, TheWindowListNamesChildrenWithoutWindowTextByTheirTitle) {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  CMDIFrameWnd* frame = NewMdiFrame("MdiListTest");
  ASSERT_NE(frame, nullptr);
  auto* titled = new CMDIChildWnd;  // deleted by their windows' end
  auto* named = new CMDIChildWnd;
  ASSERT_TRUE(titled->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), frame));
  ASSERT_TRUE(named->Create(nullptr, "技术分析", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), frame));
  // The title is set first and the window text is emptied afterwards, so the name in the list can
  // come only from the title.
  titled->SetTitle("[动态显示牌]");
  ::SetWindowText(titled->m_hWnd, "");
  auto* menu = new CUiPopupMenuWnd;
  ASSERT_TRUE(menu->CreateEmpty(frame->m_hWnd));
  ASSERT_TRUE(menu->AppendWindowList(frame));
  std::vector<std::string> texts;
  for (int i = 0; i < menu->GetItemCount(); ++i)
    if (!menu->GetItemText(i).IsEmpty()) texts.push_back((LPCSTR)menu->GetItemText(i));
  // Each name is preceded by its number as the mnemonic. Items without text were skipped above, so
  // only the two children remain.
  EXPECT_EQ(texts, (std::vector<std::string>{"&1 [动态显示牌]", "&2 技术分析"}));
  delete menu;
  GetCommandManager()->DetachWindow(frame->m_hWnd);
  frame->DestroyWindow();
}
