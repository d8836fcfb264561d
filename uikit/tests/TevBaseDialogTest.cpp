// The base dialog: buttons skinned and released, the modal run and the modeless life, the dialog's
// key through "Open DataTip", F1 swallowed, and the caption help tip from "HelpID.cfg".
#include "uikit/TevBaseDialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "display/Desktop.h"
#include "globals/Messages.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "uikit/QvDataTip.h"
#include "uikit/TevShadeButton.h"

namespace {

// The number 7301 is repeated inside a string in OpenDataTipAnswersTheDialogKey, so the two must
// change together.
enum { IDD_BASE_TEST = 7301, IDC_CHECK = 1001, IDC_RADIO = 1002, IDC_OWNER = 1003, IDC_PLAIN = 1004 };

// OK and Cancel are the two plain push buttons. The other four each carry a style that skinning
// must pass over: check box, radio button, owner-drawn and flat.
const platform::DialogItem kBaseItems[] = {
    {WC_BUTTON, IDOK, 7, 60, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 60, 60, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"},
    {WC_BUTTON, IDC_CHECK, 7, 7, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "选择"},
    {WC_BUTTON, IDC_RADIO, 7, 20, 80, 10, BS_AUTORADIOBUTTON, "单选"},
    {WC_BUTTON, IDC_OWNER, 7, 33, 80, 10, BS_OWNERDRAW, "自绘"},
    {WC_BUTTON, IDC_PLAIN, 113, 60, 50, 14, BS_PUSHBUTTON | BS_FLAT, "平面"},
};
const platform::DialogTemplate kBaseTemplates[] = {
    {IDD_BASE_TEST, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 20, 20, 170, 80, "测试", kBaseItems,
     (int)std::size(kBaseItems), "宋体", 9},
};

// Lets a test act from inside the modal loop. MFC sends WM_KICKIDLE to a modal dialog when its
// queue runs empty, so onIdle runs once the dialog is up and can inspect it or end it.
class CTestDlg : public CTevBaseDialog {
public:
  std::function<void(CTestDlg*)> onIdle;
  bool acted = false;
  int cancelsSeen = 0;
  CTestDlg() : CTevBaseDialog(IDD_BASE_TEST) {}
  void OnBeforeCancel() override { ++cancelsSeen; }
  LRESULT OnKickIdle(WPARAM, LPARAM) {
    if (!acted && onIdle) {
      // Set before the call, so that an idle message arriving while the callback runs cannot start
      // it a second time.
      acted = true;
      onIdle(this);
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDlg, CTevBaseDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

struct TevBaseDialogTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    // The temporary folder is built with the fixture, before SetUp. Dropping the cached
    // directories makes later lookups start afresh instead of using an earlier test's folder.
    ResetProgramDirCaches();
    platform::RegisterDialogTemplates(kBaseTemplates);
  }
  void TearDown() override {
    ReleaseDataTip();
    platform::desktop::Pump();
  }
};

TEST_F(TevBaseDialogTest, OnlyPlainPushButtonsAreSkinnedAndAllAreReleased) {
  CTestDlg dlg;
  int skinned = -1;
  // The starting values are the opposite of the expected ones, so the test also fails if the idle
  // callback never runs.
  bool okSkinned = false, checkSkinned = true, ownerSkinned = true, flatSkinned = true;
  dlg.onIdle = [&](CTestDlg* d) {
    skinned = d->m_skinMap.GetCount();
    okSkinned = d->m_skinMap.Lookup(::GetDlgItem(d->m_hWnd, IDOK)) != nullptr;
    checkSkinned = d->m_skinMap.Lookup(::GetDlgItem(d->m_hWnd, IDC_CHECK)) != nullptr;
    ownerSkinned = d->m_skinMap.Lookup(::GetDlgItem(d->m_hWnd, IDC_OWNER)) != nullptr;
    flatSkinned = d->m_skinMap.Lookup(::GetDlgItem(d->m_hWnd, IDC_PLAIN)) != nullptr;
    d->m_skinMap.SkinChildren(d->m_hWnd);  // a second pass finds nothing new
    EXPECT_EQ(skinned, d->m_skinMap.GetCount());
    d->EndDialog(IDOK);
  };
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(2, skinned);
  EXPECT_TRUE(okSkinned);
  EXPECT_FALSE(checkSkinned);
  EXPECT_FALSE(ownerSkinned);
  EXPECT_FALSE(flatSkinned);
  // The map is filled while the dialog runs and must be empty once DoModal returns, because the
  // button windows it refers to are gone by then.
  EXPECT_EQ(0, dlg.m_skinMap.GetCount());
}

TEST_F(TevBaseDialogTest, ModalOkAndCancelEndTheLoop) {
  CTestDlg ok;
  // The command is posted, so it is picked up by the modal loop itself and not handled within the
  // idle callback.
  ok.onIdle = [](CTestDlg* d) { d->PostMessage(WM_COMMAND, IDOK, 0); };
  EXPECT_EQ(IDOK, ok.DoModal());
  CTestDlg cancel;
  cancel.onIdle = [](CTestDlg* d) { d->PostMessage(WM_COMMAND, IDCANCEL, 0); };
  EXPECT_EQ(IDCANCEL, cancel.DoModal());
  EXPECT_EQ(1, cancel.cancelsSeen);
  CTestDlg missing;
  // No template is registered under 7399, so the dialog cannot be created and DoModal answers -1
  // instead of a button id.
  missing.m_lpszTemplateName = MAKEINTRESOURCE(7399);
  EXPECT_EQ(-1, missing.DoModal());
}

TEST_F(TevBaseDialogTest, ModelessDialogDeletesItselfAndClearsTheOwnersPointer) {
  CTevBaseDialog* slot = new CTestDlg;
  // The dialog gets the address of the very pointer that holds it and sets it to null when it
  // deletes itself. The handle is copied below because slot can no longer be asked for it
  // afterwards.
  slot->m_ppOwnerSlot = &slot;
  ASSERT_TRUE(slot->Create(IDD_BASE_TEST, nullptr));
  slot->ShowWindow(SW_SHOW);
  HWND hwnd = slot->m_hWnd;
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  ::SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(nullptr, slot);
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(TevBaseDialogTest, ShowWindowRestoresIconicAndHidesPlainly) {
  CTestDlg dlg;
  EXPECT_FALSE(dlg.ShowWindow(SW_SHOW));  // no window yet
  ASSERT_TRUE(dlg.Create(IDD_BASE_TEST, nullptr));
  EXPECT_TRUE(dlg.ShowWindow(SW_SHOW));
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(dlg.IsIconic());
  // A plain SW_SHOW would leave a minimised window minimised in Windows, so the dialog has to turn
  // it into a restore.
  dlg.ShowWindow(SW_SHOW);
  EXPECT_FALSE(dlg.IsIconic());
  dlg.ShowWindow(SW_HIDE);
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
}

TEST_F(TevBaseDialogTest, OpenDataTipAnswersTheDialogKey) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_BASE_TEST, nullptr));
  CString key;
  // The caller passes a CString for the dialog to fill and gets the same address back as the sign
  // of success. A null lParam is answered with 0.
  LRESULT r = dlg.SendMessage(g_nMsgOpenDataTip, 0, (LPARAM)&key);
  EXPECT_EQ((LRESULT)&key, r);
  // The literal has 18 characters: 13 for the program name, one dash and four digits. What stands
  // before them in the key is not compared.
  EXPECT_STREQ("Merowlind.exe-7301", (LPCSTR)key.Right(18));
  EXPECT_EQ(0, dlg.SendMessage(g_nMsgOpenDataTip, 0, 0));
  dlg.DestroyWindow();
}

TEST_F(TevBaseDialogTest, F1IsSwallowedUnlessShiftIsDown) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_BASE_TEST, nullptr));
  MSG msg{dlg.m_hWnd, 0x4D, 0, 0};
  EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
  BYTE keys[256] = {};
  // The high bit, 0x80, marks a key as held down in the keyboard state table. The same message is
  // then passed again, so Shift is the one difference.
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  EXPECT_FALSE(dlg.PreTranslateMessage(&msg));
  // The table belongs to the thread and outlives this test, so Shift is released again; otherwise
  // later tests would run with it held.
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  dlg.DestroyWindow();
}

TEST_F(TevBaseDialogTest, CaptionHelpShowsTheTextOfTheDialogsKeyPinned) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_BASE_TEST, nullptr));
  CString key;
  // The section name in the help file must equal the dialog's key, so the key is asked for and not
  // spelled out.
  dlg.SendMessage(g_nMsgOpenDataTip, 0, (LPARAM)&key);
  folder.MakeFolder("Setting");
  folder.Write("Setting/HelpID.cfg", std::string("[") + (LPCSTR)key + "]\r\n帮助说明\r\n");
  dlg.ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  CRect rc;
  dlg.GetWindowRect(&rc);
  // The message carries screen coordinates, hence the window rectangle. The point lies 70 pixels
  // in from the right edge and 5 below the top, within the caption.
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(rc.right - 70, rc.top + 5));
  CQvDataTip* tip = CQvDataTip::GetShownTip();
  ASSERT_NE(nullptr, tip);
  EXPECT_NE(-1, tip->GetText().Find("帮助说明"));
  EXPECT_TRUE(tip->IsLocked());
  dlg.DestroyWindow();  // destroying a dialog closes the tip
  EXPECT_EQ(nullptr, CQvDataTip::GetShownTip());
}

TEST_F(TevBaseDialogTest, ShowDialogRunsAModalLoopOverAShownDialog) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_BASE_TEST, nullptr));
  dlg.ShowDialog(SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible());
  // The loop starts from the queue; OK ends it with the closing mark set.
  dlg.PostMessage(WM_COMMAND, IDOK, 0);
  dlg.PostMessage(WM_NULL);
  platform::desktop::Pump();
  // Both flags must be clear once the posted OK has been handled, which shows that the modal loop
  // has really ended.
  EXPECT_EQ(0u, dlg.m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL));
  dlg.ShowDialog(18);
  EXPECT_EQ(1, dlg.m_bClosing);
  // The dialog may already have lost its window here, so the handle is tested first.
  if (::IsWindow(dlg.m_hWnd)) dlg.DestroyWindow();
}

}  // namespace
