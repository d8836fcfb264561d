// The data tip: hover delay and placement beside the cursor, pinned tips, keys hiding it, the
// control tips of "DialogTip.cfg", and the size rules of its text.
#include "uikit/QvDataTip.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "globals/Messages.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "uikit/TevBaseDialog.h"
#include "win32/Clock.h"

namespace desk = platform::desktop;

namespace {

// Shows the data tip through ShowDialogTip under a clock that moves when a test advances it, so
// delays are checked without sleeping. Wait advances the clock and then pumps messages, which lets
// due timers run. Repeated requests within a test reuse one tip window, and TearDown releases it
// so that the next test starts afresh. Tips for controls read and write a file in a temporary
// folder, and the small dialog template supplies the named check box they need.
enum { IDD_TIP_TEST = 7311, IDC_NAMED = 1201 };
const platform::DialogItem kItems[] = {
    {WC_BUTTON, IDC_NAMED, 7, 7, 60, 14, BS_AUTOCHECKBOX | WS_TABSTOP, "成交量"},
};
const platform::DialogTemplate kTemplates[] = {
    {IDD_TIP_TEST, WS_POPUP | WS_CAPTION | DS_SETFONT, 20, 20, 120, 40, "提示测试", kItems, 1, "宋体", 9},
};

struct QvDataTipTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock;
  // Declared after clock, so it is destroyed first, while the clock it was given still exists.
  platform::ScopedClock useClock{clock};
  void SetUp() override {
    ResetProgramDirCaches();
    platform::RegisterDialogTemplates(kTemplates);
    folder.MakeFolder("Setting");
  }
  void TearDown() override {
    ReleaseDataTip();
    desk::Pump();
  }
  void Wait(int ms) {
    clock.Advance(ms);
    desk::Pump();
  }
};

TEST_F(QvDataTipTest, ShowsBesideTheCursorOnlyAfterTheMouseHasRested) {
  desk::MouseMove(300, 200);
  desk::Pump();
  CQvDataTip* tip = ShowDialogTip(0, 0, "标题", "内容", 0, nullptr, 0);
  ASSERT_NE(nullptr, tip);
  // The delay lies between the two waits: nothing shows at 700 ms, and the tip is up at 700 + 150
  // = 850.
  Wait(700);
  EXPECT_FALSE(tip->IsWindowVisible());
  Wait(150);
  ASSERT_TRUE(tip->IsWindowVisible());
  CRect rc;
  tip->GetWindowRect(&rc);
  // With the cursor at (300, 200), 300 + 14 - 4 = 310 and 200 + 14 - 2 = 212. The width is 130
  // plus a margin of 4 on both sides.
  EXPECT_EQ(310, rc.left);  // offsets 14, 14 less the margins 4 and 2
  EXPECT_EQ(212, rc.top);
  EXPECT_EQ(130 + 8, rc.Width());  // short texts still give 130 pixels
  EXPECT_EQ(tip, CQvDataTip::GetShownTip());
}

TEST_F(QvDataTipTest, ATipThatWouldCrossItsOwnersRightEdgeTurnsBack) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr));
  // The owner's right edge is at 100 + 300 = 400, just 50 pixels from the cursor and too near for
  // a tip at least 130 wide. The horizontal offset therefore turns negative, to -110.
  desk::MouseMove(350, 200);
  desk::Pump();
  CQvDataTip* tip = ShowDialogTip(0, 0, "", "内容", 0, &owner, 0);
  ASSERT_NE(nullptr, tip);
  // The rectangle (x, y, x + 130 + 14, y + h + 14) inflated by 4 ends at 350 + 148 = 498 > 400.
  EXPECT_EQ(400 - 498 - 12, tip->GetOffset().x);
  // The vertical offset keeps its usual 14, since only the right edge was crossed.
  EXPECT_EQ(14, tip->GetOffset().y);
  owner.DestroyWindow();
}

TEST_F(QvDataTipTest, AMovedMouseBeforeTheDelayShowsNothing) {
  desk::MouseMove(300, 200);
  desk::Pump();
  CQvDataTip* tip = ShowDialogTip(0, 0, "", "内容", 0, nullptr, 0);
  desk::MouseMove(305, 200);
  // 900 ms is longer than the 850 after which a resting mouse gets its tip, so the 5-pixel move is
  // what prevents it.
  Wait(900);
  EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(QvDataTipTest, PinnedTipShowsAtOnceLockedAndAKeyHidesIt) {
  CWnd frame;  // keys go to the active window
  ASSERT_TRUE(frame.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  frame.SetActiveWindow();
  CQvDataTip* tip = ShowDialogTip(400, 300, "", "帮助", TIP_PINNED, nullptr, 0);
  ASSERT_NE(nullptr, tip);
  EXPECT_TRUE(tip->IsWindowVisible());
  EXPECT_TRUE(tip->IsLocked());
  desk::MouseMove(900, 700);  // the mouse never hides a pinned tip
  desk::Pump();
  EXPECT_TRUE(tip->IsWindowVisible());
  // Shift by itself leaves the tip up; the letter that follows hides it and also ends the lock.
  desk::PressKey(VK_SHIFT);
  desk::Pump();
  EXPECT_TRUE(tip->IsWindowVisible());
  desk::PressKey('A');
  desk::Pump();
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_FALSE(tip->IsLocked());
  EXPECT_EQ(nullptr, ShowDialogTip(0, 0, "", "", 0, nullptr, 1));
  frame.DestroyWindow();
}

TEST_F(QvDataTipTest, LongTextWrapsAndScrollsPastTheLineLimit) {
  CString text;
  // Seven characters repeated 150 times without a line break, so height beyond one line comes from
  // wrapping.
  for (int i = 0; i < 150; ++i) text += "很长的提示文字";
  CQvDataTip* tip = ShowDialogTip(400, 300, "", text, TIP_PINNED, nullptr, 0);
  ASSERT_NE(nullptr, tip);
  int half = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  EXPECT_EQ(half, tip->GetTipSize().cx);
  EXPECT_TRUE(tip->GetTextBox()->GetStyle() & WS_VSCROLL) << tip->GetTextBox()->GetLineCount() << " " << tip->GetTipSize().cy;
  // The division drops any remainder, so the next check holds only if the height less 15 is a
  // whole multiple of 8, the line limit.
  int lineHeight = (tip->GetTipSize().cy - 15) / 8;
  EXPECT_EQ(8 * lineHeight + 15, tip->GetTipSize().cy);
  // The same window is used again: a short text must remove the scroll bar and bring the width
  // back to the minimum of 130.
  ShowDialogTip(400, 301, "", "短", TIP_PINNED, nullptr, 0);
  EXPECT_FALSE(tip->GetTextBox()->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(130, tip->GetTipSize().cx);
}

TEST_F(QvDataTipTest, ControlTipsComeFromTheTipFileAndMissingOnesAreCollected) {
  CTevBaseDialog dlg(IDD_TIP_TEST);
  ASSERT_TRUE(dlg.Create(IDD_TIP_TEST, nullptr));
  CWnd* control = dlg.GetDlgItem(IDC_NAMED);
  CQvDataTip* tip = ShowDialogTip(0, 0, "", "", TIP_CONTROL | TIP_PINNED, control, 0);
  ASSERT_NE(nullptr, tip);
  // The file has no text for this control yet, so nothing is shown. The request instead leaves an
  // entry under the dialog's key, with the control's id and caption, ready to be filled in.
  EXPECT_FALSE(tip->IsWindowVisible());
  CString key = dlg.GetDialogKey();
  std::string file = folder.Read("Setting/DialogTip.cfg");
  EXPECT_NE(std::string::npos, file.find(std::string("[") + (LPCSTR)key + "]"));
  EXPECT_NE(std::string::npos, file.find("1201=成交量"));
  ::WritePrivateProfileString(key, "1201", "当日成交的股数", (folder.WindowsPath() + "Setting\\DialogTip.cfg").c_str());
  // The text just written is picked up by the next request, and the control's caption becomes the
  // title.
  ShowDialogTip(0, 0, "", "", TIP_CONTROL | TIP_PINNED, control, 0);
  EXPECT_TRUE(tip->IsWindowVisible());
  EXPECT_STREQ("当日成交的股数", (LPCSTR)tip->GetText());
  EXPECT_STREQ("成交量", (LPCSTR)tip->GetTitle());
  dlg.DestroyWindow();
}

TEST_F(QvDataTipTest, AControlWhoseDialogGivesNoKeyShowsNothing) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CButton button;
  ASSERT_TRUE(button.Create("按钮", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &parent, 5));
  // The parent is a plain window that supplies no dialog key, so there is no section to look in
  // and no file gets created.
  EXPECT_EQ(nullptr, ShowDialogTip(0, 0, "", "", TIP_CONTROL, &button, 0));
  EXPECT_FALSE(folder.Exists("Setting/DialogTip.cfg"));
  parent.DestroyWindow();
}

TEST_F(QvDataTipTest, EachLineOfTheTextGetsOneLineOfHeight) {
  CQvDataTip* tip = ShowDialogTip(400, 300, "", "最新价 12.35  涨幅 +2.15%\r\n成交量 18.6万手\r\n点击锁定按钮可固定提示", TIP_PINNED, nullptr, 0);
  ASSERT_NE(nullptr, tip);
  TEXTMETRIC tm{};
  CClientDC dc(tip->GetTextBox());
  // A new device context starts with the system font, so the text box's own font must be selected
  // before measuring. The old one goes back before the context is destroyed.
  CFont* old = dc.SelectObject(tip->GetTextBox()->GetFont());
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  EXPECT_EQ(3 * tm.tmHeight + 15, tip->GetTipSize().cy);
}

TEST_F(QvDataTipTest, LockButtonTogglesAndCloseButtonHides) {
  CQvDataTip* tip = ShowDialogTip(400, 300, "", "内容", TIP_AT_POINT, nullptr, 0);
  // 260 ms is enough for a tip at a given point, whereas one beside the cursor was still hidden
  // after 700.
  Wait(260);
  ASSERT_TRUE(tip->IsWindowVisible());
  tip->SendMessage(WM_COMMAND, IDC_DATATIP_LOCK, 0);
  EXPECT_TRUE(tip->IsLocked());
  tip->SendMessage(WM_COMMAND, IDC_DATATIP_LOCK, 0);
  EXPECT_FALSE(tip->IsLocked());
  tip->SendMessage(WM_COMMAND, IDC_DATATIP_CLOSE, 0);
  EXPECT_FALSE(tip->IsWindowVisible());
}

}  // namespace
