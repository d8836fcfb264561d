// Popup menus: built from Win32 menus and commands, which items show, mnemonics, navigation, and
// a tracked menu delivering the chosen command.
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuTestSupport.h"
#include "docking/PaintManager.h"
#include "mfc/RecentFileList.h"

namespace {

using menutest::MenuFixture;

// Tests popup menus first as plain models and then as tracked menus on the screen. The model tests
// fill a menu from a Win32 menu or item by item and check which items show, their texts and sizes,
// and the navigation. The tracking tests send keys, clicks and clock steps, and read the delivered
// commands from the shared log. A command has to be registered with AddCommand before InsertItem
// accepts it, and the tests finish the opening animation before they send input.
enum : UINT { ID_MENU_OPEN = 32001, ID_SAVE = 32002, ID_PRINT = 32003, ID_PAGE = 32004, ID_UNKNOWN = 32099 };

// An id of 0 makes a separator and its text is ignored, so nullptr will do there. The caller
// destroys the returned menu, and DestroyMenu takes the sub-menus attached to it along.
HMENU MakeMenu(std::initializer_list<std::pair<UINT, const char*>> entries) {
  HMENU h = ::CreatePopupMenu();
  for (const auto& [id, text] : entries) {
    if (id == 0)
      ::AppendMenu(h, MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenu(h, MF_STRING, id, text);
  }
  return h;
}

struct PopupMenuModel : MenuFixture {};

TEST_F(PopupMenuModel, WinMenuSeparatorsCollapseAndUnknownCommandsBecomeSeparators) {
  AddCommand(ID_MENU_OPEN, "&Open");
  AddCommand(ID_SAVE, "&Save");
  // Seven entries become five items: the two separators in the middle merge, and so do the unknown
  // entry and the separator after it.
  HMENU h = MakeMenu({{0, nullptr}, {ID_MENU_OPEN, "&Open\tCtrl+O"}, {0, nullptr}, {0, nullptr}, {ID_SAVE, "&Save"},
                      {ID_UNKNOWN, "Nobody"}, {0, nullptr}});
  CUiPopupMenuWnd menu;
  // BuildItems takes no target, unlike BuildFromMenu, so the menu must be given one first.
  menu.m_hCmdTarget = target;
  ASSERT_TRUE(menu.BuildItems(h, true));
  ::DestroyMenu(h);
  // sep, Open, sep, Save, (unknown -> sep, merged with the last sep)
  ASSERT_EQ(menu.GetItemCount(), 5);
  EXPECT_EQ(menu.GetItemCommand(1), (int)ID_MENU_OPEN);
  EXPECT_EQ(menu.GetItemText(1), "&Open");
  EXPECT_EQ(menu.GetItemAccelText(1), "Ctrl+O");
  EXPECT_EQ(menu.GetItemCommand(4), -1);  // the unknown entry, now a separator
  EXPECT_TRUE(menu.GetItem(4).IsSeparator());
  EXPECT_FALSE(menu.IsItemShown(0));  // leading separator
  EXPECT_TRUE(menu.IsItemShown(2));
  EXPECT_FALSE(menu.IsItemShown(4));  // trailing separator
  // Separators carry the command -1, and a search that starts at -1 begins with item 0. The
  // leading separator is found although it is not shown.
  EXPECT_EQ(menu.FindCommandItem(-1, -1), 0);
  EXPECT_EQ(menu.FindCommandItem(ID_SAVE, -1), 3);
}

// Command rows measured again when their states are brought up to date (their accelerator texts
// may change) keep the menu's common icon column, at every level: without it they drew without the
// gutter and their texts stood left of the sub-menu rows' texts.
TEST_F(PopupMenuModel, RowsMeasuredAgainKeepTheCommonIconColumnAtEveryLevel) {
  AddCommand(ID_MENU_OPEN, "&Open");
  AddCommand(ID_SAVE, "&Save");
  HMENU inner = MakeMenu({{ID_SAVE, "&Save"}, {ID_MENU_OPEN, "&Open"}});
  HMENU h = MakeMenu({{ID_MENU_OPEN, "&Open\tEsc"}, {0, nullptr}});
  ::AppendMenu(h, MF_POPUP, (UINT_PTR)inner, "Inner");
  CUiPopupMenuWnd menu;
  menu.m_hCmdTarget = target;
  ASSERT_TRUE(menu.BuildItems(h, true));
  ::DestroyMenu(h);
  menu.UpdateCommandStates();
  CUiPopupMenuWnd* sub = menu.GetSubMenu(2);
  ASSERT_NE(sub, nullptr);
  // Item 2 is the sub-menu row, which carries no command, so its column is the reference for the
  // command rows.
  const int column = menu.GetItem(2).m_nIconAreaWidth;
  EXPECT_GE(column, 22);
  EXPECT_EQ(menu.GetItem(0).m_nIconAreaWidth, column);
  for (int i = 0; i < sub->GetItemCount(); ++i) EXPECT_EQ(sub->GetItem(i).m_nIconAreaWidth, column) << i;
}

TEST_F(PopupMenuModel, RarelyUsedCommandsHideUntilTheMenuExpands) {
  AddCommand(ID_MENU_OPEN, "Open");
  AddCommand(ID_SAVE, "Save", "", false);  // not basic, never used: rarely used
  AddCommand(ID_PRINT, "Print", "", false);
  HMENU h = MakeMenu({{ID_MENU_OPEN, "Open"}, {0, nullptr}, {ID_SAVE, "Save"}, {ID_PRINT, "Print"}});
  CUiPopupMenuWnd menu;
  ASSERT_TRUE(menu.BuildFromMenu(target, h, false, true));
  ::DestroyMenu(h);
  EXPECT_TRUE(menu.IsItemShown(0));
  EXPECT_FALSE(menu.IsItemShown(1));  // followed only by rarely used commands
  EXPECT_FALSE(menu.IsItemShown(2));
  EXPECT_TRUE(menu.GetMenuFlags() & CUiPopupMenuWnd::MenuHasHidden);
  // Setting the flag alone changes no item; SyncItems has to run again to work out which items
  // show and whether any stays hidden.
  menu.m_bMenuFlags |= CUiPopupMenuWnd::MenuExpanded;
  menu.SyncItems();
  for (int i = 0; i < menu.GetItemCount(); ++i) EXPECT_TRUE(menu.IsItemShown(i)) << i;
  EXPECT_FALSE(menu.GetMenuFlags() & CUiPopupMenuWnd::MenuHasHidden);

  // A sub-menu of rarely used commands only hides its own item too.
  CUiPopupMenuWnd top;
  ASSERT_TRUE(top.CreateEmpty(target));
  ASSERT_TRUE(top.InsertItem(ID_MENU_OPEN));
  ASSERT_TRUE(top.InsertItem(-1, -1, "More"));
  ASSERT_TRUE(top.GetSubMenu(1)->InsertItem(ID_SAVE));
  top.SyncItems();
  EXPECT_FALSE(top.IsItemShown(1));
  EXPECT_TRUE(top.GetMenuFlags() & CUiPopupMenuWnd::MenuHasHidden);
}

struct MnemonicCase {
  const char* text;
  BYTE mnemonic;
};

TEST_F(PopupMenuModel, MnemonicsMeasuresAndInsertionLimits) {
  // The mnemonic is the character after the ampersand in upper case, so "pr&int" gives I. With
  // nothing after the ampersand it is 0, and a doubled ampersand gives the ampersand itself.
  const MnemonicCase cases[] = {{"&Open", 'O'}, {"pr&int", 'I'}, {"End&", 0}, {"A&&B", '&'}, {"plain", 0}};
  for (const MnemonicCase& c : cases) {
    PopupMenuItem it;
    it.m_nCmdID = 1;
    it.SetText(c.text);
    it.ExtractMnemonic();
    EXPECT_EQ(it.m_cMnemonic, c.mnemonic) << c.text;
  }
  AddCommand(ID_MENU_OPEN, "&0 zero");
  AddCommand(ID_SAVE, "Save");
  CUiPopupMenuWnd menu;
  ASSERT_TRUE(menu.CreateEmpty(target));
  // A menu can be created only once; the second call must fail and leave the first in use.
  EXPECT_FALSE(menu.CreateEmpty(target));
  ASSERT_TRUE(menu.InsertItem(ID_MENU_OPEN));
  EXPECT_EQ(menu.FindMnemonic('0', -1), -1);  // "0" never selects
  EXPECT_FALSE(menu.InsertItem(ID_UNKNOWN));
  EXPECT_FALSE(menu.InsertItem(ID_SAVE, 2));  // count + 1
  ASSERT_TRUE(menu.InsertItem(ID_SAVE, 1));   // count: appends
  EXPECT_EQ(menu.GetItemCommand(1), (int)ID_SAVE);
  // InsertOwnItem brings its own text, so it takes ID_PRINT although this test adds no such
  // command. The new item goes in front of Save.
  ASSERT_TRUE(menu.InsertOwnItem(ID_PRINT, 1, "", "", (const CUiCommandIcon*)nullptr));
  // An empty command text without icon: 37 + the common icon column, 23 high.
  EXPECT_EQ(menu.GetItemCommand(1), (int)ID_PRINT);
  EXPECT_EQ(menu.GetItem(1).m_nIconAreaWidth, 22);
  EXPECT_EQ(menu.GetItem(1).m_nWidth, 37 + 22);
  EXPECT_EQ(menu.GetItem(1).m_nHeight, 23);
  bool thrown = false;
  // The menu holds three items by now, so index 5 is out of range and must throw.
  try {
    menu.GetItem(5);
  } catch (CException* e) {  // the class library's exceptions are deleted where they are caught
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(PopupMenuModel, SettingTheTargetReachesDirectSubMenusOnly) {
  AddCommand(ID_MENU_OPEN, "Open");
  CUiPopupMenuWnd top;
  ASSERT_TRUE(top.CreateEmpty(target));
  ASSERT_TRUE(top.InsertItem(ID_MENU_OPEN));
  ASSERT_TRUE(top.InsertItem(-1, -1, "Sub"));
  CUiPopupMenuWnd* sub = top.GetSubMenu(1);
  ASSERT_TRUE(sub->InsertItem(ID_MENU_OPEN));
  ASSERT_TRUE(sub->InsertItem(-1, -1, "Deeper"));
  CUiPopupMenuWnd* deeper = sub->GetSubMenu(1);
  ASSERT_TRUE(deeper->InsertItem(ID_MENU_OPEN));
  // The test only compares this handle, so it need not belong to a real window.
  HWND other = (HWND)0x1234;
  top.SetCommandTarget(other, false);
  EXPECT_EQ(top.GetItem(0).m_hTarget, other);
  EXPECT_EQ(sub->GetItem(0).m_hTarget, other);
  EXPECT_EQ(deeper->GetItem(0).m_hTarget, target);
}

struct NavCase {
  int current;
  int kind;
  int expected;
};

TEST_F(PopupMenuModel, NavigationWrapsAroundTheSelectableItems) {
  for (UINT id : {ID_MENU_OPEN, ID_SAVE, ID_PRINT}) AddCommand(id, "x");
  CUiPopupMenuWnd menu;
  ASSERT_TRUE(menu.CreateEmpty(target));
  menu.InsertItem(ID_MENU_OPEN);
  menu.InsertItem(0);
  menu.InsertItem(ID_SAVE);
  menu.InsertItem(ID_PRINT);
  menu.GetItem(3).m_bState &= ~PopupMenuItem::StateEnabled;  // disabled: skipped
  // Only items 0 and 2 can be selected. Kind 2 steps forward, so from 2 it passes the disabled
  // item 3 and wraps to 0; kind 3 steps back, so from 0 it wraps to 2. Kind 4 finds item 0 when
  // nothing is current, but gives -1 from item 0.
  const NavCase cases[] = {
      {-1, 2, 0}, {0, 2, 2}, {2, 2, 0}, {0, 3, 2}, {2, 3, 0}, {-1, 4, 0}, {0, 4, -1}, {0, 5, -1}, {2, 1, 2},
  };
  for (const NavCase& c : cases) {
    menu.m_nCurIndex = c.current;
    EXPECT_EQ(menu.FindNextItem(c.kind), c.expected) << c.current << " kind " << c.kind;
  }
}

TEST_F(PopupMenuModel, RecentFilesKeepTheirAmpersandsAndNumbersAsMnemonics) {
  CRecentFileList list(0, "Recent File List", "File%d", 12);
  // Add puts the newest name at the front, so adding from 12 down to 1 leaves p1 first and R&D.qte
  // second.
  for (int i = 12; i >= 1; --i) {
    CString name;
    name.Format("Z:\\pages\\p%d.qte", i);
    if (i == 2) name = "Z:\\pages\\R&D.qte";
    list.Add(name);
  }
  AfxSetRecentFileList(&list);
  AddCommand(ID_MENU_OPEN, "Open");
  HMENU h = MakeMenu({{ID_MENU_OPEN, "Open"}, {0xE110, "Recent"}});
  CUiPopupMenuWnd menu;
  // The result is checked only after the clean-up. A failing ASSERT leaves the test at once, and
  // the global pointer would then still refer to a list on this stack.
  const bool built = menu.BuildFromMenu(target, h, false, true);
  AfxSetRecentFileList(nullptr);
  ::DestroyMenu(h);
  ASSERT_TRUE(built);
  // The one entry 0xE110 grows into an item for each file and a closing separator. Open is item 0,
  // so file n stands at index n.
  ASSERT_EQ(menu.GetItemCount(), 1 + 12 + 1);
  // The ampersand in the name is doubled so that it shows as text; the single one marks the
  // number.
  EXPECT_EQ(menu.GetItemText(2), "&2 Z:\\pages\\R&&D.qte");
  EXPECT_EQ(menu.GetItem(2).m_cMnemonic, '2');
  // From 10 on the ampersand stands before the last digit. File 10 gets the mnemonic 0, and file
  // 12 gets 2, the same as file 2.
  EXPECT_EQ(menu.GetItemText(10), "1&0 Z:\\pages\\p10.qte");
  EXPECT_EQ(menu.GetItem(10).m_cMnemonic, '0');
  EXPECT_EQ(menu.GetItem(12).m_cMnemonic, '2');
  EXPECT_TRUE(menu.GetItem(13).IsSeparator());
  // The ids count up from 0xE110, so 0xE111 is the second file. Its status text keeps the name
  // with a single ampersand.
  CUiCommandItem* pCmd = GetCommandManager()->FindCommand(kProfile, 0xE111);
  ASSERT_NE(pCmd, nullptr);
  EXPECT_EQ(pCmd->m_sStatusText, "Recent file 2 (\"Z:\\pages\\R&D.qte\")");
}

// ---- tracking

// The test target has no command handlers: the menus keep the states the tests give them.
constexpr UINT kTrack = CUiPopupMenuWnd::TrackNoCmdUpdate;

struct PopupMenuTracking : MenuFixture {
  // Open, Save, the separator and Print take the indexes 0 to 3, which the tests below rely on.
  // The tests make a new menu for each Track call and do not track a closed one again.
  CUiPopupMenuWnd* MakeFileMenu() {
    AddCommand(ID_MENU_OPEN, "&Open", "Opens a page");
    AddCommand(ID_SAVE, "&Save");
    AddCommand(ID_PRINT, "&Print");
    auto* menu = new CUiPopupMenuWnd;
    menu->CreateEmpty(target);
    menu->InsertItem(ID_MENU_OPEN);
    menu->InsertItem(ID_SAVE);
    menu->InsertItem(0);
    menu->InsertItem(ID_PRINT);
    return menu;
  }
};

TEST_F(PopupMenuTracking, KeysMoveTheHighlightAndEnterDeliversTheCommand) {
  CUiPopupMenuWnd* menu = MakeFileMenu();
  ASSERT_TRUE(menu->Track(kTrack, 200, 200));
  EXPECT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  FinishAnimations();
  Key(VK_DOWN);
  EXPECT_EQ(menu->GetCurrentIndex(), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);  // over the separator
  EXPECT_EQ(menu->GetCurrentIndex(), 3);
  Key(VK_DOWN);  // wraps
  EXPECT_EQ(menu->GetCurrentIndex(), 0);
  Key(VK_RETURN);
  FinishAnimations();
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_EQ(Commands(), std::vector<UINT>{ID_MENU_OPEN});
  // The announcement comes before the command.
  const auto& log = menutest::Log();
  auto announce = std::find_if(log.begin(), log.end(), [](auto& r) { return r.msg == GetAllMenuMessage(); });
  auto command = std::find_if(log.begin(), log.end(), [](auto& r) { return r.msg == WM_COMMAND; });
  // If the announcement is missing, announce is the end of the log and this check fails too.
  EXPECT_LT(announce, command);
}

TEST_F(PopupMenuTracking, AUniqueMnemonicActivatesAndEscapeClosesWithoutCommand) {
  CUiPopupMenuWnd* menu = MakeFileMenu();
  UINT result = 77;
  // Track returns while the menu is still open. It resets the result from 77 to 0 at once, and the
  // chosen id is written later, so the variable must outlive the menu.
  ASSERT_TRUE(menu->Track(kTrack, 200, 200, nullptr, 0, nullptr, &result));
  EXPECT_EQ(result, 0u);
  FinishAnimations();
  Key('P');
  FinishAnimations();
  EXPECT_EQ(result, ID_PRINT);
  EXPECT_EQ(Commands(), std::vector<UINT>{ID_PRINT});

  menu = MakeFileMenu();
  ASSERT_TRUE(menu->Track(kTrack, 200, 200));
  FinishAnimations();
  Key(VK_ESCAPE);
  FinishAnimations();
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  // The log was not cleared, so the one command is still the Print of the first menu.
  EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(PopupMenuTracking, AClickOnAnItemDeliversAndAClickOutsideDismisses) {
  CUiPopupMenuWnd* menu = MakeFileMenu();
  ASSERT_TRUE(menu->Track(kTrack, 200, 200));
  FinishAnimations();
  const CRect save = menu->GetItemRect(1);
  CPoint at = save.CenterPoint();
  // Item rectangles are in the menu's client coordinates, while Click takes screen coordinates.
  menu->ClientToScreen(&at);
  platform::desktop::Click(at.x, at.y);
  menutest::Pump();
  FinishAnimations();
  EXPECT_EQ(Commands(), std::vector<UINT>{ID_SAVE});

  menu = MakeFileMenu();
  ASSERT_TRUE(menu->Track(kTrack, 200, 200));
  FinishAnimations();
  platform::desktop::Click(150, 450);  // the target window, below the menu
  menutest::Pump();
  FinishAnimations();
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(PopupMenuTracking, SubMenuOpensAfterTheDelayAndRightArrowOpensAtOnce) {
  AddCommand(ID_MENU_OPEN, "&Open");
  AddCommand(ID_PAGE, "Pa&ge");
  auto* menu = new CUiPopupMenuWnd;
  menu->CreateEmpty(target);
  menu->InsertItem(ID_MENU_OPEN);
  menu->InsertItem(-1, -1, "&More");
  menu->GetSubMenu(1)->InsertItem(ID_PAGE);
  ASSERT_TRUE(menu->Track(kTrack, 200, 200));
  FinishAnimations();
  CUiPopupMenuWnd* sub = menu->GetSubMenu(1);
  CPoint at = menu->GetItemRect(1).CenterPoint();
  menu->ClientToScreen(&at);
  platform::desktop::MouseMove(at.x, at.y);
  menutest::Pump();
  EXPECT_EQ(menu->GetCurrentIndex(), 1);
  // Hovering makes the row current at once but must not show the sub-menu yet; it may have no
  // window or a hidden one.
  EXPECT_TRUE(sub->m_hWnd == nullptr || !::IsWindowVisible(sub->m_hWnd));
  // The test clock is moved past the delay instead of waiting, and the pump then lets the menu act
  // on it.
  clock.Advance(510);
  menutest::Pump();
  ASSERT_NE(sub->m_hWnd, nullptr);
  EXPECT_TRUE(::IsWindowVisible(sub->m_hWnd));
  FinishAnimations();
  Key(VK_DOWN);  // the sub-menu opened by hovering is active, nothing current yet
  Key(VK_RETURN);
  FinishAnimations();
  EXPECT_EQ(Commands(), std::vector<UINT>{ID_PAGE});
}

TEST_F(PopupMenuTracking, PlacementStaysInsideTheWorkArea) {
  const SIZE screen = platform::desktop::ScreenSize();
  struct Case {
    POINT at;
    bool opensUp;
    bool opensLeft;
  } cases[] = {{{200, 200}, false, false}, {{200, screen.cy - 5}, true, false}, {{screen.cx - 5, 200}, false, true}};
  // The second point is 5 pixels above the bottom of the screen and the third 5 pixels from its
  // right edge. The menu does not fit there in its usual direction and has to open up or to the
  // left.
  for (const Case& c : cases) {
    CUiPopupMenuWnd* menu = MakeFileMenu();
    ASSERT_TRUE(menu->Track(kTrack, c.at.x, c.at.y));
    CRect rc;
    menu->GetWindowRect(&rc);
    const MonitorAreas areas = CUiPaintManager::GetMonitorAreas(c.at);
    // IntersectRect returns false when nothing overlaps, so this catches a menu placed wholly
    // outside the work area, which the two limits after it would miss.
    EXPECT_TRUE(CRect().IntersectRect(&rc, &areas.m_rcWork));
    EXPECT_LE(rc.bottom, areas.m_rcWork.bottom);
    EXPECT_LE(rc.right, areas.m_rcWork.right);
    if (c.opensUp) {
      // The 40 pixels show that the menu really opened upwards and was not just nudged by the few
      // pixels it lacked.
      EXPECT_LE(rc.top, c.at.y - 40);
    }
    if (!c.opensUp) {
      EXPECT_EQ(rc.top, c.at.y);
    }
    if (c.opensLeft) {
      EXPECT_LT(rc.left, c.at.x - 40);
    }
    // Each menu is closed and its messages pumped before the next one is tracked, so the cases do
    // not affect each other.
    CUiPopupMenuWnd::CloseOpenMenus();
    menutest::Pump();
  }
}

TEST_F(PopupMenuTracking, NoTrackingModeOnlyShowsTheMenu) {
  CUiPopupMenuWnd* menu = MakeFileMenu();
  ASSERT_TRUE(menu->Track(CUiPopupMenuWnd::TrackNoTracking, 200, 200));
  // The menu is visible but does not count as open, because it is not being tracked.
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_TRUE(::IsWindowVisible(menu->m_hWnd));
  EXPECT_FALSE(::GetWindowLong(menu->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(menu->IsAnimationFinished());
  // The caller passed only TrackNoTracking; Track adds the flag for no shadows itself.
  EXPECT_EQ(menu->GetTrackFlags() & CUiPopupMenuWnd::TrackNoShadows, (UINT)CUiPopupMenuWnd::TrackNoShadows);
  // A menu that is only shown stays with the test, which has to delete it.
  delete menu;
}

}  // namespace
