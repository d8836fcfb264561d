// Toolbars and the menu bar: their buttons, the chevron's list, mouse clicks and drop-downs, and the
// menu bar's keyboard access, driven through the window messages the layer delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Canvas.h"
#include "MenuTestSupport.h"
#include "docking/PaintManager.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiToolControlBar.h"

namespace {

using menutest::Log;
using menutest::Pump;

// A plain window holding a toolbar (the bar lives outside any frame) and receiving its commands.
class ToolHost : public CWnd {
public:
  // The window has to exist before the profile is ensured, because the command manager ties the
  // profile to its handle.
  ToolHost() {
    CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 350), nullptr,
             0);
    GetCommandManager()->EnsureProfile(kProfile, m_hWnd);
  }
  // Detaching comes first because DestroyWindow clears m_hWnd, and the command manager needs the
  // handle that it was given.
  ~ToolHost() override {
    GetCommandManager()->DetachWindow(m_hWnd);
    DestroyWindow();
  }
  // MenuFrame and AddCommand use this name too, so the commands set up by a fixture land in the
  // profile of its window.
  static constexpr const char* kProfile = "BarTest";
  // Ids in the order of arrival. The tests check the size as well, so a command sent twice would
  // show up.
  std::vector<UINT> commands;

protected:
  // The message map sends only the ids 101 to 106 here; a command outside that range is not
  // recorded.
  void OnCmd(UINT nID) { commands.push_back(nID); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolHost, CWnd)
  ON_COMMAND_RANGE(101, 106, OnCmd)
END_MESSAGE_MAP()

void AddCommand(UINT id, LPCSTR text, LPCSTR tip = "") {
  CUiCommandItem tmpl(id);
  tmpl.m_sMenuText = text;
  tmpl.m_sToolbarText = text;
  tmpl.m_sTipText = tip;
  GetCommandManager()->SetupCommand(ToolHost::kProfile, tmpl, true);
}

// Members are destroyed in reverse order: the bar goes before the host that is its parent, and the
// clock goes last because useClock refers to it. A new member that depends on another has to be
// declared after it.
struct ToolBarFixture : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  ToolHost host;
  CUiToolControlBar bar;

  void SetUp() override {
    for (UINT id = 101; id <= 106; ++id) {
      CString text;
      text.Format("Cmd%u", id);
      AddCommand(id, text, text);
    }
    ASSERT_TRUE(bar.Create("Tools", &host, 500, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    // Outside a frame the bar takes its alignment from its own style bits.
    bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS;
    // At 600 pixels none of the button sets used here overflows; tests that want an overflow make
    // the bar narrower themselves.
    bar.MoveWindow(0, 0, 600, 26);
  }
  // Closes a menu that a failed assertion may have left open while the bar and the host still
  // exist, and then lets the messages posted by the closing run out.
  void TearDown() override {
    CUiPopupMenuWnd::CloseOpenMenus();
    Pump();
  }
  // Plays a full click in the bar's client coordinates. The move comes first so that the bar knows
  // which button is under the mouse, and the pump at the end lets posted work arrive before a test
  // looks at the recorded commands.
  void Click(CPoint pt) {
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
  }
  // The rectangle comes from the layout, so RepositionButtons has to run first. The index counts
  // separators as well.
  CPoint CentreOf(int index) { return bar.GetButton(index)->GetRect().CenterPoint(); }
};

TEST_F(ToolBarFixture, ButtonListKeepsTheChevronLastAndRefusesBadIndexes) {
  // An id of 0 makes a separator. The three ids give four buttons because the bar adds its chevron
  // at the end.
  const UINT ids[] = {101, 0, 102};
  ASSERT_TRUE(bar.SetButtons(ids, 3));
  ASSERT_EQ(bar.GetButtonCount(), 4);
  EXPECT_TRUE(bar.GetButton(1)->IsSeparator());
  EXPECT_TRUE(bar.IsExpandButton(3));
  EXPECT_EQ(bar.CommandToIndex(102), 2);
  // The chevron belongs to the bar and cannot be removed like an ordinary button.
  EXPECT_FALSE(bar.RemoveButton(3));
  // Index -1 means at the end, but still in front of the chevron: 103 takes index 3 and the
  // chevron moves on to 4.
  EXPECT_TRUE(bar.InsertButton(-1, 103u));
  EXPECT_EQ(bar.GetButtonID(3), 103u);
  EXPECT_TRUE(bar.IsExpandButton(4));
  EXPECT_FALSE(bar.InsertButton(bar.GetButtonCount() + 1, 104u));
  auto* b = new CUiBarButton(&bar, 104, 0);
  EXPECT_TRUE(bar.InsertButton(0, b));
  // The same object cannot stand in the bar twice, so the second insertion of b is refused
  // although its index is in range.
  EXPECT_FALSE(bar.InsertButton(1, b));
  // An empty list takes the chevron away too, which leaves the count at 0 and GetExpandButton at
  // null.
  EXPECT_TRUE(bar.SetButtons(nullptr, 0));
  EXPECT_EQ(bar.GetButtonCount(), 0);
  EXPECT_EQ(bar.GetExpandButton(), nullptr);
}

TEST_F(ToolBarFixture, ANarrowBarListsTheButtonsThatDoNotFitInItsChevronWithGroupsKept) {
  // Six commands in three groups, with separators at the indexes 2 and 5.
  const UINT ids[] = {101, 102, 0, 103, 104, 0, 105, 106};
  ASSERT_TRUE(bar.SetButtons(ids, 8));
  bar.MoveWindow(0, 0, 150, 26);
  bar.RepositionButtons();
  CUiBarContentExpandButton* chevron = bar.GetExpandButton();
  ASSERT_NE(chevron, nullptr);
  EXPECT_TRUE(chevron->IsVisible());
  CRect client;
  bar.GetClientRect(&client);
  // The chevron stands flush with the bar's right border, whatever the buttons before it take up.
  EXPECT_EQ(chevron->GetRect().right, client.right - bar.m_cxRightBorder);
  // Every button either shows inside the bar before the chevron or is listed.
  int listed = 0, separators = 0;
  for (int i = 0; i < chevron->m_arrHidden.GetSize(); ++i) {
    if (chevron->m_arrHidden[i]->IsSeparator())
      ++separators;
    else
      ++listed;
  }
  int shown = 0;
  // The last button is the chevron itself, so the loop stops one short of the count.
  for (int i = 0; i < bar.GetButtonCount() - 1; ++i) {
    CUiBarButton* b = bar.GetButton(i);
    if (b->IsSeparator() || !b->IsVisible()) continue;
    ++shown;
    EXPECT_LE(b->GetRect().right, chevron->GetRect().left) << i;
  }
  // The sum proves that no command is lost and none is both shown and listed: 101 to 106 make six.
  EXPECT_EQ(shown + listed, 6);
  // At least three commands have to overflow. The last group has only two, so if the overflow runs
  // from the end of the bar the list reaches into the group before it and needs a separator
  // between them.
  EXPECT_GT(listed, 2);
  EXPECT_GE(separators, 1);
  // Groups are kept apart inside the list only; a separator at either end would divide nothing.
  EXPECT_FALSE(chevron->m_arrHidden[0]->IsSeparator());
  EXPECT_FALSE(chevron->m_arrHidden[chevron->m_arrHidden.GetSize() - 1]->IsSeparator());
  // A wide bar lists nothing.
  bar.MoveWindow(0, 0, 600, 26);
  bar.RepositionButtons();
  // The chevron object is the same as before, and the new layout has emptied its list.
  EXPECT_EQ(chevron->m_arrHidden.GetSize(), 0);
}

TEST_F(ToolBarFixture, SeparatorsNeverLeadOrDouble) {
  const UINT ids[] = {0, 101, 0, 0, 102};
  ASSERT_TRUE(bar.SetButtons(ids, 5));
  bar.RepositionButtons();
  // Separators are hidden and not removed, so the indexes still match the ids passed in: 0 is the
  // leading one, and 2 and 3 are the pair, of which only the first shows.
  EXPECT_FALSE(bar.GetButton(0)->IsVisible());
  EXPECT_TRUE(bar.GetButton(2)->IsVisible());
  EXPECT_FALSE(bar.GetButton(3)->IsVisible());
}

TEST_F(ToolBarFixture, AClickSendsTheCommandAndAReleaseElsewhereDoesNot) {
  const UINT ids[] = {101, 102};
  ASSERT_TRUE(bar.SetButtons(ids, 2));
  bar.RepositionButtons();
  Click(CentreOf(1));
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], 102u);
  CPoint pt = CentreOf(0);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  EXPECT_TRUE(bar.GetButton(0)->GetStyle() & TBBS_PRESSED);
  // The bar is 26 pixels high, so y = 200 is far below it. A release there ends the press without
  // sending the command.
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, 200));
  Pump();
  EXPECT_EQ(host.commands.size(), 1u);
  // The whole style must be back at 0, so neither the pressed bit nor another state may linger.
  EXPECT_EQ(bar.GetButton(0)->GetStyle(), 0u);
}

TEST_F(ToolBarFixture, ACheckBoxButtonTogglesAndAnIndeterminateOneBecomesChecked) {
  const UINT ids[] = {101};
  ASSERT_TRUE(bar.SetButtons(ids, 1));
  bar.RepositionButtons();
  // The style starts as indeterminate. The first click turns that into checked and drops the
  // indeterminate bit, and the second click clears the check.
  bar.SetButtonStyle(0, TBBS_CHECKBOX | TBBS_INDETERMINATE);
  Click(CentreOf(0));
  EXPECT_EQ(bar.GetButtonStyle(0) & (TBBS_CHECKED | TBBS_INDETERMINATE), (UINT)TBBS_CHECKED);
  Click(CentreOf(0));
  EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_CHECKED, 0u);
}

TEST_F(ToolBarFixture, ADropDownOpensAFrameworkMenuAndHandsItToTheNextButtonUnderTheMouse) {
  const UINT ids[] = {101, 102, 103};
  ASSERT_TRUE(bar.SetButtons(ids, 3));
  // Only the buttons 0 and 1 get a menu. Button 2 stays plain for the last step, where it must not
  // take the menu over.
  for (int i = 0; i < 2; ++i) {
    HMENU m = ::CreatePopupMenu();
    ::AppendMenu(m, MF_STRING, 105, "Cmd105");
    ::AppendMenu(m, MF_STRING, 106, "Cmd106");
    bar.SetButtonMenu(i, m, false, true);
  }
  bar.RepositionButtons();
  CPoint pt = CentreOf(0);
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  // The drop-down opens on the press; no release is sent. The state is checked only after the
  // pump.
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  Pump();
  ASSERT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_TRUE(CUiToolControlBar::g_bMenuTracking);
  EXPECT_EQ(bar.m_nMenuTrackingIndex, 0);
  EXPECT_TRUE(bar.GetButton(0)->GetStyle() & TBBS_PRESSED);
  CUiPopupMenuWnd* first = CUiPopupMenuWnd::GetTrackedMenu();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetItemCommand(0), 105);

  pt = CentreOf(1);
  // While a menu is tracked a mere move over another drop-down button is enough. The index goes to
  // 1 and button 0 loses its pressed look.
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  Pump();
  EXPECT_EQ(bar.m_nMenuTrackingIndex, 1);
  EXPECT_FALSE(bar.GetButton(0)->GetStyle() & TBBS_PRESSED);
  // A plain button under the mouse does not take the menu.
  pt = CentreOf(2);
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  Pump();
  EXPECT_EQ(bar.m_nMenuTrackingIndex, 1);

  CUiPopupMenuWnd::CloseOpenMenus();
  Pump();
  // The tracking flag is static and thus shared by the bars, so it has to be cleared along with
  // the bar's own index, which goes back to -1.
  EXPECT_FALSE(CUiToolControlBar::g_bMenuTracking);
  EXPECT_EQ(bar.m_nMenuTrackingIndex, -1);
  EXPECT_FALSE(bar.GetButton(1)->GetStyle() & TBBS_PRESSED);
}

TEST_F(ToolBarFixture, ButtonsPaintTheirPressedFaceAndTheChevronPaintsItsGlyph) {
  const UINT ids[] = {101, 102};
  ASSERT_TRUE(bar.SetButtons(ids, 2));
  // The narrow width brings the chevron into play while button 0 still fits, so both can be
  // checked in one painting.
  bar.MoveWindow(0, 0, 100, 26);
  bar.RepositionButtons();
  ASSERT_TRUE(bar.GetButton(0)->IsVisible());
  bar.SetButtonStyle(0, TBBS_CHECKBOX | TBBS_CHECKED);
  // The canvas starts in a colour of its own, and DoPaint is called directly, so the pixels do not
  // depend on what is on the screen.
  Canvas canvas(120, 30, RGB(1, 2, 3));
  bar.DoPaint(&canvas.dc());
  CRect pressed = bar.GetButton(0)->GetRect();
  // Leaves three pixels off on each side, so the button's border cannot satisfy the check.
  pressed.DeflateRect(3, 3);
  // The checked face is not the bar's face; the chevron draws a dark glyph.
  COLORREF face = GetPaintManager()->GetColor(kClrFace);
  EXPECT_TRUE(canvas.HasOtherThan(pressed, face));
  CRect chevron = bar.GetExpandButton()->GetRect();
  // A pixel just inside the corner serves as the chevron's background; a pixel of another colour
  // in the rectangle counts as the glyph.
  EXPECT_TRUE(canvas.HasOtherThan(chevron, canvas.At(chevron.left + 1, chevron.top + 1)));
}

TEST(UiPanelControlBar, AnEmptyPanelIsItsMarginsPlacesItsChildInsideThemAndHasNoChevron) {
  ToolHost host;
  CUiPanelControlBar panel;
  ASSERT_TRUE(panel.Create("Panel", &host, 501, WS_CHILD | WS_VISIBLE));
  // With no child the size is the margins alone, 5 pixels on each side. That is why an 80 by 20
  // child below gives 90 by 30 and is placed at (5, 5).
  EXPECT_EQ(panel.GetPanelSize(0), CSize(10, 10));
  const UINT ids[] = {101};
  AddCommand(101, "Cmd101");
  ASSERT_TRUE(panel.SetButtons(ids, 1));
  // Unlike a toolbar, a panel adds no chevron even when it has a button.
  EXPECT_EQ(panel.GetExpandButton(), nullptr);
  panel.SetButtons(nullptr, 0);
  CWnd child;
  child.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &panel, 1);
  EXPECT_EQ(panel.GetPanelSize(1), CSize(90, 30));
  panel.MoveWindow(0, 0, 120, 40);
  panel.RepositionChild(false);
  CRect rc;
  child.GetWindowRect(&rc);
  panel.ScreenToClient(&rc);
  EXPECT_EQ(rc.TopLeft(), CPoint(5, 5));
  child.DestroyWindow();
  panel.DestroyWindow();
}

// ---- the menu bar ----

class MenuFrame : public CFrameWnd {
public:
  MenuFrame() {
    Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300));
    GetCommandManager()->EnsureProfile(ToolHost::kProfile, m_hWnd);
  }
  // The handle is given back to the command manager before the window is destroyed, as in
  // ToolHost.
  ~MenuFrame() override {
    GetCommandManager()->DetachWindow(m_hWnd);
    DestroyWindow();
  }
  // CFrameWnd deletes itself in PostNcDestroy. This frame is a member of the fixture, so that must
  // not happen.
  void PostNcDestroy() override {}
  // Records the id and returns TRUE, which ends the routing here. The low word is the command id;
  // the high word is a notification code or an accelerator mark.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  std::vector<UINT> commands;
};

// Puts a menu bar on a frame with the titles File, View and Help, at the indexes 0 to 2. The first
// two open drop-downs and Help is a plain command. The bar is declared after the frame and is
// therefore destroyed before it.
struct MenuBarFixture : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  MenuFrame frame;
  CUiMenuControlBar bar;

  void SetUp() override {
    HMENU menu = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, 201, "&Open");
    ::AppendMenu(file, MF_STRING, 202, "&Save");
    HMENU view = ::CreatePopupMenu();
    ::AppendMenu(view, MF_STRING, 203, "&Grid");
    ::AppendMenu(menu, MF_POPUP, (UINT_PTR)file, "&File");
    ::AppendMenu(menu, MF_POPUP, (UINT_PTR)view, "&View");
    ::AppendMenu(menu, MF_STRING, 204, "&Help");
    for (UINT id = 201; id <= 204; ++id) AddCommand(id, "");
    ::SetMenu(frame.m_hWnd, menu);
    // The frame must already have its menu at this point, because the bar takes it over and builds
    // its buttons from it.
    ASSERT_TRUE(bar.Create("Menu", &frame, 0xE81A, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    bar.MoveWindow(0, 0, 500, 22);
    bar.RepositionButtons();
  }
  void TearDown() override {
    CUiPopupMenuWnd::CloseOpenMenus();
    Pump();
  }
  // Hands a key message straight to the bar's filter for frame messages, so no keyboard focus is
  // needed. KF_ALTDOWN moved up by 16 bits is bit 29 of lParam, the mark for a held Alt key.
  // Releasing Alt passes false because the key is up by then.
  void Key(UINT msg, UINT vk, bool alt) {
    MSG m{frame.m_hWnd, msg, vk, alt ? (LPARAM)(KF_ALTDOWN << 16) : 0, 0, {0, 0}};
    bar.PreTranslateFrameMessage(&m);
    Pump();
  }
};

TEST_F(MenuBarFixture, TakesTheFramesMenuOverAsButtons) {
  // The frame no longer has a menu of its own, so the titles are not shown twice.
  EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr);
  ASSERT_NE(bar.GetCurrentMenu(), nullptr);
  ASSERT_EQ(bar.GetButtonCount(), 3);  // no chevron on a menu bar
  EXPECT_NE(bar.GetButton(0)->GetMenu(), nullptr);
  EXPECT_EQ(bar.GetButton(0)->GetText(), "&File");
  EXPECT_EQ(bar.GetButtonID(2), 204u);
  EXPECT_EQ(bar.GetButton(2)->GetMenu(), nullptr);
}

TEST_F(MenuBarFixture, AloneAltHighlightsTheFirstItemAndArrowsWrap) {
  Key(WM_SYSKEYDOWN, VK_MENU, true);
  // Only a press and release of Alt with nothing in between starts the highlight, and the release
  // is what triggers it.
  Key(WM_SYSKEYUP, VK_MENU, false);
  EXPECT_TRUE(bar.m_nFlatState & CUiMenuControlBar::FlatTracking);
  EXPECT_EQ(bar.m_nFlatHotIndex, 0);
  EXPECT_TRUE(bar.GetButton(0)->GetStyle() & TBBS_PRESSED);
  // Left from index 0 wraps to 2, the last title, and right from there wraps back to 0. The
  // pressed look moves along with the index.
  Key(WM_KEYDOWN, VK_LEFT, false);
  EXPECT_EQ(bar.m_nFlatHotIndex, 2);
  Key(WM_KEYDOWN, VK_RIGHT, false);
  EXPECT_EQ(bar.m_nFlatHotIndex, 0);
  EXPECT_FALSE(bar.GetButton(2)->GetStyle() & TBBS_PRESSED);
  Key(WM_KEYDOWN, VK_ESCAPE, false);
  EXPECT_FALSE(bar.m_nFlatState & CUiMenuControlBar::FlatTracking);
  EXPECT_FALSE(bar.GetButton(0)->GetStyle() & TBBS_PRESSED);
}

TEST_F(MenuBarFixture, AltWithALetterBetweenPressAndReleaseStartsNoHighlight) {
  Key(WM_SYSKEYDOWN, VK_MENU, true);
  Key(WM_SYSKEYDOWN, 'Q', true);  // no item has Q
  Key(WM_SYSKEYUP, VK_MENU, false);
  EXPECT_FALSE(bar.m_nFlatState & CUiMenuControlBar::FlatTracking);
  // The second way to spoil the gesture: the frame gets the focus between press and release.
  Key(WM_SYSKEYDOWN, VK_MENU, true);
  MSG focus{frame.m_hWnd, WM_SETFOCUS, 0, 0, 0, {0, 0}};
  bar.PreTranslateFrameMessage(&focus);
  Key(WM_SYSKEYUP, VK_MENU, false);
  EXPECT_FALSE(bar.m_nFlatState & CUiMenuControlBar::FlatTracking);
}

TEST_F(MenuBarFixture, AltWithAMnemonicOpensThatDropDownAndEnterOnAPlainItemSendsItsCommand) {
  Key(WM_SYSKEYDOWN, VK_MENU, true);
  // V is the mnemonic of the title &View at index 1, whose first item is the command 203.
  Key(WM_SYSKEYDOWN, 'V', true);
  ASSERT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_EQ(bar.m_nMenuTrackingIndex, 1);
  EXPECT_EQ(CUiPopupMenuWnd::GetTrackedMenu()->GetItemCommand(0), 203);
  CUiPopupMenuWnd::CloseOpenMenus();
  Pump();
  Key(WM_SYSKEYUP, VK_MENU, false);  // the menu is gone: releasing Alt highlights the first item
  ASSERT_EQ(bar.m_nFlatHotIndex, 0);
  Key(WM_KEYDOWN, VK_LEFT, false);  // Help, a command item
  // Left from index 0 has wrapped to Help, which has no drop-down, so Enter sends 204 to the frame
  // exactly once.
  Key(WM_KEYDOWN, VK_RETURN, false);
  ASSERT_EQ(frame.commands.size(), 1u);
  EXPECT_EQ(frame.commands[0], 204u);
}

TEST_F(MenuBarFixture, RightInADropDownOpensTheNextOne) {
  Key(WM_SYSKEYDOWN, VK_MENU, true);
  Key(WM_SYSKEYDOWN, 'F', true);
  ASSERT_EQ(bar.m_nMenuTrackingIndex, 0);
  // The popup's request for its neighbour goes to the frame and not to the bar. The bar has to
  // pick it up there, close the File menu and open the one at index 1.
  frame.SendMessage(CUiPopupMenuWnd::g_nMsgPopupNext, 0, 0);
  Pump();
  EXPECT_EQ(bar.m_nMenuTrackingIndex, 1);
  EXPECT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  frame.SendMessage(CUiPopupMenuWnd::g_nMsgPopupPrev, 0, 0);
  Pump();
  EXPECT_EQ(bar.m_nMenuTrackingIndex, 0);
}

TEST_F(MenuBarFixture, AMenuTheFrameShowsAgainIsTakenAtItsNextMessageWithOneRebuild) {
  HMENU again = ::CreateMenu();
  ::AppendMenu(again, MF_STRING, 204, "&Help");
  ::SetMenu(frame.m_hWnd, again);
  // A message without content is enough to make the bar notice the new menu. SendMessage does not
  // empty the queue, so the rebuild is still pending after both calls and the flag stays set until
  // Pump.
  frame.SendMessage(WM_NULL);
  frame.SendMessage(WM_NULL);
  EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr);
  EXPECT_TRUE(bar.m_nMenuBarOptions & CUiMenuControlBar::RebuildPosted);
  Pump();
  EXPECT_FALSE(bar.m_nMenuBarOptions & CUiMenuControlBar::RebuildPosted);
  ::DestroyMenu(again);
}

// The caption hooks of a docked menu bar: they paint (here a magenta fill) in the free run after
// the last title, never on a title, at any width, and a click on a title stays the title's.
CRect g_hookStrip;
// The hooks are plain function pointers and cannot carry state, so the results go through globals.
int g_hookPaints = 0;
int FillHookStrip(CDC* dc, LPRECT rc, int, int, int) {
  g_hookStrip = *rc;
  ++g_hookPaints;
  dc->FillSolidRect(rc, RGB(255, 0, 255));
  return 0;
}
// Claims every click it is asked about. A 0 for a click on a title can then come only from the
// bar, which did not let the hook have it.
int TakeEveryClick(CUiToolControlBar*, UINT, int, int, LPRECT, UINT) { return 1; }

TEST_F(MenuBarFixture, TheCaptionHooksPaintOnlyInTheFreeRunAfterTheTitles) {
  ASSERT_TRUE(CUiControlBar::FrameEnableDocking(&frame));
  bar.EnableDocking(CBRS_ALIGN_TOP);
  frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  bar.SetHooks(&FillHookStrip, &TakeEveryClick, nullptr, nullptr);
  // The widths go from roomy to cramped, so the free run after the titles shrinks. Whether one is
  // left is measured in each round and not assumed.
  for (int frameWidth : {600, 260, 120}) {
    SCOPED_TRACE(frameWidth);
    frame.MoveWindow(0, 0, frameWidth, 300);
    frame.RecalcLayout();
    ASSERT_FALSE(bar.IsFloating());
    bar.RepositionButtons();
    CRect client;
    bar.GetClientRect(&client);
    Canvas canvas(client.Width(), client.Height(), RGB(1, 2, 3));
    // Reset directly before the painting, so hook calls made during the layout are not counted.
    g_hookPaints = 0;
    bar.DoPaint(&canvas.dc());
    int titlesRight = 0;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
      CUiBarButton* b = bar.GetButton(i);
      if (!b->IsVisible()) continue;
      // Keeps the furthest right edge of the visible titles, which is where the free run begins.
      titlesRight = std::max<int>(titlesRight, b->GetRect().right);
      EXPECT_FALSE(canvas.Has(b->GetRect(), RGB(255, 0, 255))) << i;
      EXPECT_EQ(bar.CallMouseHook1(0, b->GetRect().CenterPoint(), WM_LBUTTONDOWN), 0) << i;
    }
    // With no free run the hook must not be called at all, not even with an empty rectangle, and
    // the click check is skipped because there is no strip to click on.
    if (client.right - titlesRight <= 0) {
      EXPECT_EQ(g_hookPaints, 0);
      continue;
    }
    ASSERT_EQ(g_hookPaints, 1);
    EXPECT_GE(g_hookStrip.left, titlesRight);
    // The strip reaches to the very end of the client area, so together with the check above it
    // lies entirely in the free run.
    EXPECT_EQ(g_hookStrip.right, client.right);
    EXPECT_EQ(bar.CallMouseHook1(0, g_hookStrip.CenterPoint(), WM_LBUTTONDOWN), 1);
  }
  bar.DestroyWindow();  // it leaves its dock bar before the frame goes
}

}  // namespace

namespace {

// An MDI frame whose update handlers edit the drop-down being opened, as menu builders do: the
// placeholder 0x7601 becomes two entries, 0x7603 names who updated it.
class UpdatingFrame : public CMDIFrameWnd {
public:
  // The frame lives on the stack of the test, so it must not delete itself.
  void PostNcDestroy() override {}
  void OnUpdatePlaceholder(CCmdUI* ui) {
    // An update can also come from something other than a menu, and then there is no menu to edit.
    if (!ui->m_pMenu) return;
    ui->m_pMenu->DeleteMenu(0x7601, MF_BYCOMMAND);
    ui->m_pMenu->InsertMenu(ui->m_nIndex, MF_BYPOSITION | MF_STRING, 0x7611, "New1");
    ui->m_pMenu->InsertMenu(ui->m_nIndex + 1, MF_BYPOSITION | MF_STRING, 0x7612, "New2");
    // Worked through: Placeholder stands at index 1 between Fixed and Who. After the edit New1 is
    // at 1 and New2 at 2, so the index becomes 2 and the pass goes on with Who at 3. Left at 1, it
    // would visit New2 again.
    ui->m_nIndex += 1;  // the last inserted entry
    // The pass runs up to this limit, which was taken before the edit. With 3 instead of 4 the
    // pass would stop before Who.
    ui->m_nIndexMax = ui->m_pMenu->GetMenuItemCount();
  }
  void OnUpdateWho(CCmdUI* ui) { ui->SetText("frame"); }
  // Gives these ids a command handler, since by default MFC disables a menu item that has none.
  void OnCommandAny(UINT) {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdatingFrame, CMDIFrameWnd)
  ON_UPDATE_COMMAND_UI(0x7601, OnUpdatePlaceholder)
  ON_UPDATE_COMMAND_UI(0x7603, OnUpdateWho)
  ON_COMMAND_RANGE(0x7600, 0x7620, OnCommandAny)
END_MESSAGE_MAP()

class UpdatingChild : public CMDIChildWnd {
public:
  void PostNcDestroy() override {}
  // Answers the same id as the frame's handler with another text, so the item shows which of the
  // two was asked first.
  void OnUpdateWho(CCmdUI* ui) { ui->SetText("child"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdatingChild, CMDIChildWnd)
  ON_UPDATE_COMMAND_UI(0x7603, OnUpdateWho)
END_MESSAGE_MAP()

// Presses the bar's item as the user does and answers what its drop-down shows.
std::string OpenItem(CUiToolControlBar& bar, int index) {
  const CPoint pt = bar.GetButton(index)->GetRect().CenterPoint();
  CPoint screen = pt;
  bar.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);  // the bar finds the button under the cursor
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  Pump();
  // The texts are copied before the menus are closed, because the popup may not be used
  // afterwards. If no popup opened, the loop does not run and the result stays empty, which fails
  // the comparison in the test.
  CUiPopupMenuWnd* popup = CUiPopupMenuWnd::GetTrackedMenu();
  std::string out;
  for (int i = 0; popup && i < popup->GetItemCount(); ++i) out += (i ? "|" : "") + std::string(popup->GetItemText(i));
  CUiPopupMenuWnd::CloseOpenMenus();
  Pump();
  return out;
}

}  // namespace

TEST(UiMenuControlBar, ADropDownsMenuIsUpdatedThroughTheFrameWithTheActiveChildFirstBeforeItOpens) {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  // The frame is declared outside the inner block, so the bar and the child window are gone before
  // it is destroyed.
  UpdatingFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, "mdi", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
  GetCommandManager()->EnsureProfile("MdiUpdate", frame.m_hWnd);
  HMENU menu = ::CreateMenu();
  HMENU info = ::CreatePopupMenu();
  ::AppendMenu(info, MF_STRING, 0x7600, "Fixed");
  ::AppendMenu(info, MF_STRING, 0x7601, "Placeholder");
  ::AppendMenu(info, MF_STRING, 0x7603, "Who");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)info, "&Info");
  ::SetMenu(frame.m_hWnd, menu);
  {
    CUiMenuControlBar bar;
    ASSERT_TRUE(bar.Create("Menu", &frame, 0xE81A, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    frame.RecalcLayout();  // the bar above the MDI client
    Pump();
    // The handler's edits reach both the popup shown and the bar's menu, and the pass goes on
    // after the inserted entries.
    EXPECT_EQ(OpenItem(bar, 0), "Fixed|New1|New2|frame");
    // Counted on the original menu handle: Fixed, New1, New2 and Who. The edit was made in the
    // bar's own menu and not just in a copy made for display.
    EXPECT_EQ(::GetMenuItemCount(info), 4);

    // With a child active its handler answers first; the placeholder is gone for good.
    UpdatingChild child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100),
                             &frame));
    child.MDIActivate();
    Pump();
    ASSERT_EQ(frame.MDIGetActive(), &child);
    // The placeholder went in the first opening, so its handler has nothing to answer now and New1
    // and New2 appear once, not twice.
    EXPECT_EQ(OpenItem(bar, 0), "Fixed|New1|New2|child");
    child.DestroyWindow();
    Pump();
    bar.DestroyWindow();
  }
  // The handle is still valid here, so the profile is detached before the window goes.
  GetCommandManager()->DetachWindow(frame.m_hWnd);
  frame.DestroyWindow();
}
