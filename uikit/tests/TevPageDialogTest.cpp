// The page dialog's Back, Next and Finish, a page that refuses to be left, and the sheets' modeless
// form without buttons.
#include "uikit/TevPageDialog.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "uikit/QvDataTip.h"
#include "uikit/QvPropertySheet.h"

namespace {

// Registers an in-memory wizard template and drives the page dialog by sending it command
// messages, then reads back the active index, the button states and the page windows. The dialog
// subclass names the placeholder where pages are laid, and the page subclass lets a test refuse to
// leave and counts finishes. The fixture registers the templates before a test creates its dialog,
// and pages are added before Create. The last test puts one of the same page templates into a
// property sheet.
enum { IDD_PAGES = 7321, IDD_PAGE_A = 7322, IDD_PAGE_B = 7323, IDD_PAGE_C = 7324, IDC_HOLDER = 1100, IDC_FIELD = 1101 };

const platform::DialogItem kPagesItems[] = {
    {WC_STATIC, IDC_HOLDER, 7, 7, 200, 80, SS_LEFT, ""},
    {WC_BUTTON, IDC_PAGE_BACK, 40, 95, 50, 14, WS_TABSTOP, "上一步"},
    {WC_BUTTON, IDC_PAGE_NEXT, 95, 95, 50, 14, WS_TABSTOP, "下一步"},
    {WC_BUTTON, IDC_PAGE_FINISH, 150, 95, 50, 14, WS_TABSTOP, "完成"},
    {WC_BUTTON, IDCANCEL, 205, 95, 50, 14, WS_TABSTOP, "取消"},
};
const platform::DialogItem kPageItems[] = {
    {WC_EDIT, IDC_FIELD, 7, 7, 100, 14, WS_BORDER | WS_TABSTOP, ""},
};
// The three pages share one item table, so the count of 1 must follow kPageItems if that grows.
// They are child templates of 200 by 80 units, the same size as the holder in kPagesItems, and
// differ only in id and title.
const platform::DialogTemplate kPageTemplates[] = {
    {IDD_PAGES, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 260, 115, "向导", kPagesItems, (int)std::size(kPagesItems), "宋体", 9},
    {IDD_PAGE_A, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 200, 80, "甲", kPageItems, 1, "宋体", 9},
    {IDD_PAGE_B, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 200, 80, "乙", kPageItems, 1, "宋体", 9},
    {IDD_PAGE_C, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 200, 80, "丙", kPageItems, 1, "宋体", 9},
};

class CPage : public CTevPageDialogPage {
public:
  BOOL allowLeave = TRUE;
  int finishes = 0;
  BOOL OnKillPage(int) override { return allowLeave; }
  BOOL OnFinishPage() override {
    ++finishes;
    return TRUE;
  }
};

class CPages : public CTevPageDialog {
public:
  CPages() : CTevPageDialog(IDD_PAGES) {}
  BOOL OnInitDialog() override {
    // Set ahead of the base call, so the id is already known when the base class initialises the
    // dialog.
    SetPlaceholderId(IDC_HOLDER);
    return CTevPageDialog::OnInitDialog();
  }
  // The id must be one of kPagesItems, as the result of GetDlgItem is used without a check.
  BOOL Enabled(int id) { return GetDlgItem(id)->IsWindowEnabled(); }
};

struct TevPageDialogTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    platform::RegisterDialogTemplates(kPageTemplates);
  }
  void TearDown() override {
    ReleaseDataTip();
    // Handles what the destroyed windows left in the queue, so the next test starts with none of
    // it.
    platform::desktop::Pump();
  }
};

TEST_F(TevPageDialogTest, OnePageStartsWithOnlyFinish) {
  CPages dlg;
  dlg.AddPage(new CPage, IDD_PAGE_A);
  ASSERT_TRUE(dlg.Create(IDD_PAGES, nullptr));
  EXPECT_TRUE(dlg.Enabled(IDC_PAGE_FINISH));
  EXPECT_FALSE(dlg.Enabled(IDC_PAGE_BACK));
  EXPECT_FALSE(dlg.Enabled(IDC_PAGE_NEXT));
  EXPECT_EQ(0, dlg.GetActiveIndex());
  CRect holder, page;
  dlg.GetDlgItem(IDC_HOLDER)->GetWindowRect(&holder);
  dlg.GetActivePage()->GetWindowRect(&page);
  // Both rectangles are in screen coordinates, so they compare directly: the page covers the
  // holder exactly.
  EXPECT_EQ(holder, page);
  dlg.DestroyWindow();
}

TEST_F(TevPageDialogTest, NextAndBackWalkThePagesAndSetTheButtons) {
  CPages dlg;
  for (UINT id : {IDD_PAGE_A, IDD_PAGE_B, IDD_PAGE_C}) dlg.AddPage(new CPage, id);
  ASSERT_TRUE(dlg.Create(IDD_PAGES, nullptr));
  EXPECT_FALSE(dlg.Enabled(IDC_PAGE_FINISH));
  EXPECT_TRUE(dlg.Enabled(IDC_PAGE_NEXT));
  // SendMessage returns after the handler has run, so no pump is needed between steps. Two steps
  // from page 0 reach page 2, the last of three, where Finish takes over from Next.
  dlg.SendMessage(WM_COMMAND, IDC_PAGE_NEXT);
  dlg.SendMessage(WM_COMMAND, IDC_PAGE_NEXT);
  EXPECT_EQ(2, dlg.GetActiveIndex());
  EXPECT_FALSE(dlg.Enabled(IDC_PAGE_NEXT));
  EXPECT_TRUE(dlg.Enabled(IDC_PAGE_FINISH));
  EXPECT_FALSE(dlg.GetPage(0)->IsWindowVisible());
  dlg.SendMessage(WM_COMMAND, IDC_PAGE_BACK);
  dlg.SendMessage(WM_COMMAND, IDC_PAGE_BACK);
  EXPECT_EQ(0, dlg.GetActiveIndex());
  EXPECT_FALSE(dlg.Enabled(IDC_PAGE_BACK));
  EXPECT_TRUE(dlg.Enabled(IDC_PAGE_NEXT));
  dlg.DestroyWindow();
  // The page object can still be asked after its window has gone; only its created flag is down.
  EXPECT_FALSE(dlg.GetPage(1)->m_bCreated);
}

TEST_F(TevPageDialogTest, APageThatRefusesToBeLeftKeepsTheDialogThere) {
  CPages dlg;
  CPage* first = new CPage;
  dlg.AddPage(first, IDD_PAGE_A);
  dlg.AddPage(new CPage, IDD_PAGE_B);
  ASSERT_TRUE(dlg.Create(IDD_PAGES, nullptr));
  first->allowLeave = FALSE;
  dlg.SendMessage(WM_COMMAND, IDC_PAGE_NEXT);
  EXPECT_EQ(0, dlg.GetActiveIndex());
  // The command goes straight to the dialog and not through the button. With the first page still
  // refusing, the dialog stays open and OnFinishPage is not called.
  dlg.SendMessage(WM_COMMAND, IDC_PAGE_FINISH);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(0, first->finishes);
  first->allowLeave = TRUE;
  dlg.DestroyWindow();
}

TEST_F(TevPageDialogTest, ModelessSheetShowsNoButtonsAndNoRoomForThem) {
  CTevPropertyPage page(IDD_PAGE_A);  // outlives the sheet that points to it
  CQvPropertySheet sheet("系统设置");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  CWnd* ok = sheet.GetDlgItem(IDOK);
  ASSERT_NE(nullptr, ok);
  EXPECT_FALSE(ok->IsWindowVisible());
  EXPECT_FALSE(ok->IsWindowEnabled());
  CRect okRect, sheetRect;
  ok->GetWindowRect(&okRect);
  sheet.GetWindowRect(&sheetRect);
  // The OK button still exists, but the sheet ends exactly where the button's top edge lies, so no
  // strip is left for it.
  EXPECT_EQ(okRect.top, sheetRect.bottom);
  // The key joins the sheet's caption and the active page's template title with a dash, inside
  // brackets.
  EXPECT_EQ("[系统设置-甲]", std::string((LPCSTR)sheet.GetHelpKey()));
  sheet.DestroyWindow();
}

}  // namespace
