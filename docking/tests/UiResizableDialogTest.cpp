// Resizable dialogs: anchored children follow the size, the first size is the minimum, the
// placement text comes back, and the gripper answers the hit test.
#include <gtest/gtest.h>

#include "docking/UiResizableDialog.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiResizablePropertySheet.h"
#include <cstdlib>
#include <cstring>

#include "testing/TempFolder.h"
#include "win32/Dialogs.h"

namespace {

enum { IDD_RESIZE = 7301, IDC_LIST = 101, IDC_NOTE = 102, IDC_CLOSE = 103 };

// Positions and sizes are in dialog units, which creating the dialog turns into pixels. The tests
// therefore compare measured rectangles with each other and never with these numbers.
const platform::DialogItem kItems[] = {
    {"Edit", IDC_LIST, 5, 5, 100, 60, WS_BORDER, ""},
    {"Static", IDC_NOTE, 5, 70, 60, 10, SS_LEFT, "note"},
    {"Button", IDC_CLOSE, 110, 70, 40, 14, BS_PUSHBUTTON, "close"},
};
enum { IDD_SHEET_PAGE = 7302 };
const platform::DialogItem kPageItems[] = {{"Edit", 201, 7, 7, 60, 14, WS_BORDER, "5"}};
// The last member of each entry is its item count and has to match the array beside it. The page
// is a WS_CHILD template because the property sheet hosts it.
const platform::DialogTemplate kTemplates[] = {
    {IDD_SHEET_PAGE, WS_CHILD | DS_CONTROL, 0, 0, 150, 80, "page", kPageItems, 1},
    {IDD_RESIZE, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 10, 10, 160, 90, "resize", kItems,
     (int)std::size(kItems)},
};

// Destroys the top-level windows that a test left behind. The handles are collected first, because
// destroying windows inside the callback would change the set being enumerated. A window that has
// already gone along with its owner only makes DestroyWindow fail.
struct CleanDesktop {
  ~CleanDesktop() {
    std::vector<HWND> all;
    ::EnumWindows([](HWND h, LPARAM p) { ((std::vector<HWND>*)p)->push_back(h); return TRUE; }, (LPARAM)&all);
    for (HWND h : all) ::DestroyWindow(h);
  }
};

// Gives the child's rectangle in the parent's client coordinates, so results taken before and
// after a resize can be compared directly.
CRect ChildRect(CWnd& parent, int id) {
  CRect rc;
  ::GetWindowRect(::GetDlgItem(parent.m_hWnd, id), &rc);
  parent.ScreenToClient(&rc);
  return rc;
}

CSize ClientSize(CWnd& w) {
  CRect rc;
  w.GetClientRect(&rc);
  return rc.Size();
}

// Grows the outer window rectangle and keeps the top left corner, since SWP_NOMOVE makes the two
// zeros count for nothing. The borders keep their thickness, so the client area grows by the same
// dx and dy.
void GrowBy(CWnd& w, int dx, int dy) {
  CRect rc;
  w.GetWindowRect(&rc);
  w.SetWindowPos(nullptr, 0, 0, rc.Width() + dx, rc.Height() + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The member clean is destroyed after the test body has ended, so dialogs that are local to a test
// are gone before the remaining windows are swept up. The templates must be registered before a
// dialog is created, hence SetUp.
struct ResizableDialogTest : ::testing::Test {
  CleanDesktop clean;
  void SetUp() override { platform::RegisterDialogTemplates(kTemplates); }
};

TEST_F(ResizableDialogTest, AnchoredChildrenFollowTheGrowthOfTheClientArea) {
  CUiResizableDialog dlg(IDD_RESIZE);
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  using A = CUiWndAnchorLayer<CDialog>;
  // The first anchor ties the top left corner and the second the bottom right one. With two
  // different anchors the list stretches; with ANCHOR_NONE as the second, the button and the note
  // keep their size and only move.
  ASSERT_TRUE(dlg.SetAnchorById(IDC_LIST, A::ANCHOR_TOP_LEFT, A::ANCHOR_BOTTOM_RIGHT));
  ASSERT_TRUE(dlg.SetAnchorById(IDC_CLOSE, A::ANCHOR_BOTTOM_RIGHT, A::ANCHOR_NONE));
  ASSERT_TRUE(dlg.SetAnchorById(IDC_NOTE, A::ANCHOR_BOTTOM_LEFT, A::ANCHOR_NONE));
  // These rectangles have to be read before the resize, as every expectation below is the old
  // rectangle plus the growth.
  const CRect list0 = ChildRect(dlg, IDC_LIST), close0 = ChildRect(dlg, IDC_CLOSE), note0 = ChildRect(dlg, IDC_NOTE);
  const CSize client0 = ClientSize(dlg);

  GrowBy(dlg, 80, 50);
  const CSize grown = ClientSize(dlg) - client0;
  EXPECT_EQ(grown, CSize(80, 50));
  const CRect list1 = ChildRect(dlg, IDC_LIST), close1 = ChildRect(dlg, IDC_CLOSE), note1 = ChildRect(dlg, IDC_NOTE);
  EXPECT_EQ(list1.TopLeft(), list0.TopLeft());
  EXPECT_EQ(list1.Size(), list0.Size() + grown);
  EXPECT_EQ(close1.Size(), close0.Size());
  // For a growth of 80 by 50 the button moves 80 right and 50 down, while the note, tied to the
  // left edge, moves only 50 down.
  EXPECT_EQ(close1.TopLeft(), close0.TopLeft() + CPoint(grown.cx, grown.cy));
  EXPECT_EQ(note1, CRect(note0.left, note0.top + grown.cy, note0.right, note0.bottom + grown.cy));
}

// Registration and layout round the same way: a centred child does not creep by a pixel.
TEST_F(ResizableDialogTest, ACentredChildStaysPutAtTheSizeItWasAnchoredAt) {
  CUiResizableDialog dlg(IDD_RESIZE);
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  CRect rc;
  dlg.GetWindowRect(&rc);
  const CSize client = ClientSize(dlg);
  // Make the client width odd (333) so that half of it is not a whole number.
  dlg.SetWindowPos(nullptr, 0, 0, rc.Width() + (333 - client.cx), rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(ClientSize(dlg).cx, 333);
  HWND hNote = ::GetDlgItem(dlg.m_hWnd, IDC_NOTE);
  const CRect before = ChildRect(dlg, IDC_NOTE);
  ASSERT_TRUE(dlg.SetAnchor(hNote, 50, 0, -1, -1));
  // A layout at an unchanged size must give back the place the child had when it was anchored.
  dlg.RelayoutChildren(-1, -1);
  EXPECT_EQ(ChildRect(dlg, IDC_NOTE), before);
  GrowBy(dlg, 100, 0);
  // Half of 333 is 166.5 and half of 433 is 216.5. Rounded the same way, the two differ by exactly
  // 50, which is how far the child moves.
  EXPECT_EQ(ChildRect(dlg, IDC_NOTE).left, before.left + 50);
}

TEST_F(ResizableDialogTest, AnchoringNeedsALeftTopPairAChildAndAWindow) {
  CUiResizableDialog dlg(IDD_RESIZE);
  using A = CUiWndAnchorLayer<CDialog>;
  EXPECT_FALSE(dlg.SetAnchorById(IDC_LIST, A::ANCHOR_TOP_LEFT, A::ANCHOR_BOTTOM_RIGHT));  // no window yet
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  EXPECT_FALSE(dlg.SetAnchorById(IDC_LIST, A::ANCHOR_NONE, A::ANCHOR_BOTTOM_RIGHT));
  EXPECT_FALSE(dlg.SetAnchorById(999, A::ANCHOR_TOP_LEFT, A::ANCHOR_BOTTOM_RIGHT));
  // The desktop window is a valid handle but no child of the dialog, so it is refused like the
  // unknown id 999 above.
  EXPECT_FALSE(dlg.SetAnchor(::GetDesktopWindow(), 0, 0, 100, 100));
  // Refused calls must leave no entry behind in the map.
  EXPECT_EQ(dlg.GetAnchorCount(), 0);
  // A destroyed child leaves the map at the next layout.
  ASSERT_TRUE(dlg.SetAnchorById(IDC_NOTE, A::ANCHOR_TOP_LEFT, A::ANCHOR_NONE));
  ::DestroyWindow(::GetDlgItem(dlg.m_hWnd, IDC_NOTE));
  dlg.RelayoutChildren(-1, -1);
  EXPECT_EQ(dlg.GetAnchorCount(), 0);
}

TEST_F(ResizableDialogTest, TheFirstSizeIsTheSmallestTrackingSize) {
  CUiResizableDialog dlg(IDD_RESIZE);
  MINMAXINFO untouched{};
  // The 7 is a marker: a dialog without a window has no minimum to report and must leave the
  // structure as it got it.
  untouched.ptMinTrackSize = POINT{7, 7};
  dlg.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&untouched);  // no window: nothing captured
  EXPECT_EQ(untouched.ptMinTrackSize.x, 7);
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  CRect rc;
  dlg.GetWindowRect(&rc);
  MINMAXINFO mmi{};
  dlg.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  // The minimum is the whole window with its frame, as it stood right after Create, and not the
  // client area.
  EXPECT_EQ(mmi.ptMinTrackSize.x, rc.Width());
  EXPECT_EQ(mmi.ptMinTrackSize.y, rc.Height());
}

TEST_F(ResizableDialogTest, GripperAnswersTheHitTestInTheBottomRightCorner) {
  CUiResizableDialog dlg(IDD_RESIZE);
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  CRect client;
  dlg.GetClientRect(&client);
  dlg.ClientToScreen(&client);
  // WM_NCHITTEST carries screen coordinates, so the client rectangle was converted first. The
  // right and bottom edges lie outside the rectangle, and two pixels back from them is a point
  // well inside the corner.
  const LPARAM corner = MAKELPARAM(client.right - 2, client.bottom - 2);
  EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, corner), HTBOTTOMRIGHT);
  dlg.SetGripperVisible(false);
  EXPECT_NE(dlg.SendMessage(WM_NCHITTEST, 0, corner), HTBOTTOMRIGHT);
}

// One stored text and what should come of it: hide is handed to AttachPlacementEntry, and applied
// says whether the window should take the stored rectangle.
struct PlacementCase {
  const char* text;
  bool hide;
  bool applied;
  UINT showCmd;
};

TEST_F(ResizableDialogTest, PlacementTextRestoresOnlyWithAllSixNumbers) {
  platform::TempFolder folder;
  CWinApp theApp("ResizeTest");
  // The profile name is a heap string that the application object owns. The old one is freed and
  // the new one comes from strdup, so it can be released in the same way. The folder is declared
  // before theApp and so outlives it.
  std::free(const_cast<char*>(theApp.m_pszProfileName));
  theApp.m_pszProfileName = strdup(folder.Windows("resize.ini").c_str());
  const PlacementCase cases[] = {
      {"10,20,410,320,1,0", false, true, SW_SHOWNORMAL},
      {"10,20,410,320,1,0", true, true, SW_HIDE},
      {"10,20,410", false, false, SW_SHOWNORMAL},
  };
  for (const PlacementCase& c : cases) {
    CUiResizableDialog dlg(IDD_RESIZE);
    ASSERT_TRUE(dlg.Create(IDD_RESIZE));
    // The dialog is visible before the entry is attached, so the row with hide set proves that
    // attaching really hides it.
    dlg.ShowWindow(SW_SHOWNORMAL);
    CWinApp* app = &theApp;
    app->WriteProfileString("ResizeTest", "Place", c.text);
    CRect before;
    dlg.GetWindowRect(&before);
    // Attaching applies the stored text at once, which is why the placement is read straight
    // afterwards. A text with three numbers must leave the window rectangle as it was.
    dlg.AttachPlacementEntry("ResizeTest", "Place", c.hide);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    dlg.GetWindowPlacement(&wp);
    if (c.applied) {
      EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(10, 20, 410, 320)) << c.text;
      EXPECT_EQ(::IsWindowVisible(dlg.m_hWnd) != FALSE, !c.hide) << c.text;
    } else {
      CRect after;
      dlg.GetWindowRect(&after);
      EXPECT_EQ(after, before) << c.text;
    }
    // Saving writes the same six numbers back.
    dlg.ShowWindow(SW_SHOWNORMAL);
    // The entry is written while the window is being destroyed, so the profile can be read only
    // after this call. Even the row that began with three numbers ends with six.
    dlg.DestroyWindow();
    CString saved = app->GetProfileString("ResizeTest", "Place");
    int n[6];
    EXPECT_EQ(std::sscanf(saved, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), 6) << saved;
  }
}

TEST_F(ResizableDialogTest, ChildStyleDialogIgnoresOkCancelAndAltSpace) {
  CUiResizableDialog dlg(IDD_RESIZE);
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  // Turns the live popup into a child-style window. From here on OnOK and OnCancel must leave the
  // window alive, and Alt+Space must open no menu.
  dlg.ModifyStyle(WS_POPUP, WS_CHILD);
  dlg.OnOK();
  dlg.OnCancel();
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  // Bit 29 of lParam is the flag that Alt is held down. The message goes straight to
  // PreTranslateMessage, so neither the queue nor the focus plays a part.
  MSG msg{dlg.m_hWnd, WM_SYSKEYDOWN, VK_SPACE, (LPARAM)(1 << 29), 0, {0, 0}};
  dlg.PreTranslateMessage(&msg);
  EXPECT_EQ(dlg.m_bStateFlags & CUiResizableDialog::StateSysMenuOpen, 0);
  EXPECT_FALSE(CUiPopupMenuWnd::IsAnyMenuOpen());
}

void PumpAll();

TEST_F(ResizableDialogTest, AltSpaceOpensTheSystemMenuAsAFrameworkPopup) {
  CUiResizableDialog dlg(IDD_RESIZE);
  ASSERT_TRUE(dlg.Create(IDD_RESIZE));
  dlg.ShowWindow(SW_SHOW);
  MSG msg{dlg.m_hWnd, WM_SYSKEYDOWN, VK_SPACE, (LPARAM)(1 << 29), 0, {0, 0}};
  EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
  ASSERT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  EXPECT_TRUE(dlg.m_bStateFlags & CUiResizableDialog::StateSysMenuOpen);
  CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackingState().m_pTop;
  // FindCommandItem answers an index, so 0 is a hit as well.
  EXPECT_GE(menu->FindCommandItem(SC_CLOSE), 0);
  // Once the menu has closed, the 20 ms timer clears the flag.
  CUiPopupMenuWnd::CloseOpenMenus();
  // The timer message is sent by hand, so the test does not have to wait for the real timer.
  dlg.SendMessage(WM_TIMER, UI_TIMER_SYSMENU, 0);
  EXPECT_FALSE(dlg.m_bStateFlags & CUiResizableDialog::StateSysMenuOpen);
  dlg.DestroyWindow();
}

// Runs until the queue is empty, so messages posted by the handlers on the way are dispatched too.
void PumpAll() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

TEST_F(ResizableDialogTest, SheetButtonsMoveLeftAndKeepTheCornerWhilePagesStretch) {
  CUiResizablePropertyPage page(IDD_SHEET_PAGE);
  CUiResizablePropertySheet sheet("sheet");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
  // Before the late initialisation the buttons stand where the sheet put them.
  const CRect ok0 = ChildRect(sheet, IDOK);
  // Create leaves the late initialisation waiting in the queue. That makes it possible to measure
  // the OK button before it, and pumping then carries it out.
  PumpAll();
  ASSERT_TRUE(sheet.m_bOwnFlags & CUiResizablePropertySheet::OwnLateInitDone);
  EXPECT_TRUE(sheet.GetStyle() & WS_THICKFRAME);
  const CRect ok1 = ChildRect(sheet, IDOK);
  EXPECT_EQ(ok1, CRect(ok0.left - 10, ok0.top, ok0.right - 10, ok0.bottom));
  EXPECT_NE(CWnd::FromHandlePermanent(::GetDlgItem(sheet.m_hWnd, IDOK)), nullptr);  // a framework button now
  CRect page0;
  page.GetWindowRect(&page0);
  const CSize client0 = ClientSize(sheet);
  GrowBy(sheet, 60, 40);
  const CSize grown = ClientSize(sheet) - client0;
  // The button keeps its size and its distance from the bottom right corner, whereas the page
  // below takes up the whole growth.
  EXPECT_EQ(ChildRect(sheet, IDOK), CRect(ok1.left + grown.cx, ok1.top + grown.cy, ok1.right + grown.cx, ok1.bottom + grown.cy));
  CRect page1;
  page.GetWindowRect(&page1);
  EXPECT_EQ(page1.Size(), page0.Size() + grown);
  // The limits: the size at the late initialisation, and the work area.
  MINMAXINFO mmi{};
  sheet.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_GT(mmi.ptMinTrackSize.x, 0);
  EXPECT_GT(mmi.ptMaxTrackSize.x, mmi.ptMinTrackSize.x);
  sheet.DestroyWindow();
}

}  // namespace
