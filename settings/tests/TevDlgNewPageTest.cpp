// The page dialog: names refused for what they are, the page properties keeping a name in other
// letters, and the open mode listing the registry's pages, deleting them and refusing to delete
// the page of the only page frame.
#include "settings/TevDlgNewPage.h"

#include <gtest/gtest.h>

#include <string>

#include "ModalSteps.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/QvChildFrame.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "pages/PageSettings.h"
#include "testing/TempFolder.h"

namespace {

using PageDlgSteps = ModalSteps<CTevDlgNewPage>;
// Pages of a built-in template need no page file to be a page of the registry.
constexpr int kBoardPageId = 26201;

// Runs the page dialog modally with scripted steps and checks its end code, the page it leaves
// behind and the messages it raised. Each test works on a registry in its own temporary program
// folder, which Store fills. The bound host answers every question with Yes unless a test sets
// other answers, and records the texts in dialogs.asked. Submit and the step lambdas run while the
// dialog's window exists, so whatever a test wants from the controls has to be copied out there
// and compared after Run returns.
struct TevDlgNewPageTest : ::testing::Test {
  platform::TempFolder folder;
  AnsweringDialogHost dialogs{IDYES};
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};
  CWnd owner;  // the modal loop's idle messages go to it

  // Cached program paths and page settings outlive a test, so both are dropped here; otherwise a
  // test could go on using the folder and pages of the one before it.
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    ReleasePageSettings();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 400, 300), nullptr, 0));
  }
  // The queue is pumped last, so that messages left by the closing windows are handled here and
  // not inside the next test's modal loop.
  void TearDown() override {
    owner.DestroyWindow();
    ReleasePageSettings();
    ResetPageFrameGlobals();
    platform::desktop::Pump();
  }
  // An ASSERT in here leaves Store and not the calling test. The flag is written after the page,
  // into the section that bears the page's name.
  static void Store(LPCSTR name, LPCSTR hotKey, LPCSTR description, BOOL listed = TRUE) {
    PageSetting page(name, hotKey, description, kBoardPageId);
    ASSERT_TRUE(GetPageSettings()->WritePage(&page, TRUE));
    // The listing flag is not one the page dialog writes; the registry file carries it.
    if (!listed) WriteProfileInt(name, "在主菜单里显示", 0, GetPageSettings()->FileName());
  }
  // Types into the dialog and presses OK; the dialog's end code.
  INT_PTR Submit(CTevDlgNewPage& dialog, LPCSTR name, LPCSTR hotKey) {
    // A refused OK leaves the dialog open, and the run then ends it with IDCANCEL. That is how the
    // tests tell a refusal from an accepted page, which gives IDOK.
    return PageDlgSteps().Run(dialog, {[=](CTevDlgNewPage& d) {
      d.m_nameBox.SetWindowText(name);
      d.SetDlgItemText(IDC_NEW_PAGE_HOTKEY, hotKey);
      d.SetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, "我的描述");
      PageDlgSteps::Click(d, IDOK);
    }});
  }
  // A bar follows every name, so the result pins order and count together: two rows give
  // "Alpha|Beta|" and an empty box gives an empty string.
  static std::string Names(CComboBox& box) {
    std::string names;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString text;
      box.GetLBText(i, text);
      names += std::string(text) + "|";
    }
    return names;
  }
};

TEST_F(TevDlgNewPageTest, NamesAreRefusedWithTheReasonAndTheDialogStays) {
  const std::string forbidden = "页面名称不能包含下列任何字符之一:\r\\/:*\"<>|";
  struct Case {
    const char* name;
    const char* hotKey;
    std::string said;  // empty: accepted
  } cases[] = {
      {"", "ABC", "页面名称不能为空，请输入。"},
      {"a*b", "AB", forbidden},
      {"*", "AB", forbidden},
      {"a/b", "AB", forbidden},
      {"a\\b", "AB", forbidden},
      {"a:b", "AB", forbidden},
      {"a\"b", "AB", forbidden},
      {"a<b", "AB", forbidden},
      {"a>b", "AB", forbidden},
      {"a|b", "AB", forbidden},
      {"我的页面", "", "键盘精灵不能为空，请输入。"},
      {"我的页面", "wdym", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host lives for the whole test; without this the comparison with a one-element list would
    // also see the messages of earlier cases.
    dialogs.asked.clear();
    CTevDlgNewPage dialog(&owner);
    const INT_PTR ended = Submit(dialog, c.name, c.hotKey);
    if (c.said.empty()) {
      EXPECT_EQ(ended, IDOK);
      EXPECT_TRUE(dialogs.asked.empty());
      EXPECT_EQ(std::string(dialog.m_page.m_strName), c.name);
      EXPECT_EQ(std::string(dialog.m_page.m_strHotKey), "WDYM");  // kept in capitals
      EXPECT_EQ(std::string(dialog.m_page.m_strDescription), "我的描述");
    } else {
      EXPECT_EQ(ended, IDCANCEL);
      EXPECT_EQ(dialogs.asked, std::vector<std::string>{c.said});
    }
  }
  // A built-in page's name, with the list of them.
  dialogs.asked.clear();
  CTevDlgNewPage dialog(&owner);
  EXPECT_EQ(Submit(dialog, "动态显示牌", "DTXSP"), IDCANCEL);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  // rfind with position 0 is a starts-with test: the opening of the message is fixed, while the
  // names listed after it may change.
  EXPECT_EQ(dialogs.asked[0].rfind("\n1、抱歉！\" 动态显示牌 \"是系统页面名称，请换一个名称。\n\n2、以下为系统页面名称:", 0), 0u)
      << dialogs.asked[0];
}

// Names are compared without regard to case. "beta" collides with the stored Beta, while "ALPHA"
// matches just the page being edited and is let through.
TEST_F(TevDlgNewPageTest, PropertiesKeepTheirOwnNameInOtherLettersButNotAnotherPagesName) {
  Store("Alpha", "A", "first");
  Store("Beta", "B", "second");
  PageSetting alpha;
  ASSERT_GT(GetPageSettings()->ReadPage("Alpha", &alpha), 0);
  {
    CTevDlgNewPage dialog(&owner);
    dialog.m_nMode = NEW_PAGE_PROPERTIES;
    dialog.SetPage(alpha);
    EXPECT_EQ(Submit(dialog, "beta", "B"), IDCANCEL);
    // The message quotes the name as it was typed, not as the registry spells it.
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"页面 [beta] 已经存在,请换个名称。"});
  }
  dialogs.asked.clear();
  CTevDlgNewPage dialog(&owner);
  dialog.m_nMode = NEW_PAGE_PROPERTIES;
  dialog.SetPage(alpha);
  EXPECT_EQ(Submit(dialog, "ALPHA", "AL"), IDOK);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_EQ(std::string(dialog.m_page.m_strName), "ALPHA");
  // The old name survives OK beside the new one, so a caller can still find the page that was
  // renamed.
  EXPECT_EQ(std::string(dialog.m_strOldName), "Alpha");
}

TEST_F(TevDlgNewPageTest, TheOpenModeListsAndDeletesPagesUntilNoneIsLeft) {
  Store("Alpha", "A", "first");
  Store("Hidden", "H", "not listed", FALSE);
  Store("Beta", "B", "second");
  CTevDlgNewPage dialog(&owner);
  dialog.m_nMode = NEW_PAGE_OPEN;
  std::string listed, shown, left;
  int height = 0;
  // Each flag starts as the opposite of what is expected, so a step that never ran fails the test.
  BOOL okEnabled = TRUE, deleteEnabled = TRUE, deleteShown = FALSE;
  PageDlgSteps().Run(dialog, {[&](CTevDlgNewPage& d) {
    CRect window;
    d.GetWindowRect(&window);
    height = window.Height();
    listed = Names(d.m_nameBox);
    CString text;
    d.GetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, text);
    shown = std::string(text);
    deleteShown = d.GetDlgItem(IDC_NEW_PAGE_DELETE)->IsWindowVisible();
    // Nothing is selected between the two clicks: after Alpha is gone the dialog itself has to
    // move on to Beta.
    PageDlgSteps::Click(d, IDC_NEW_PAGE_DELETE);
    PageDlgSteps::Click(d, IDC_NEW_PAGE_DELETE);
    left = Names(d.m_nameBox);
    d.GetDlgItemText(IDC_NEW_PAGE_HOTKEY, text);
    // Names, hot key and description are joined into one string. It can equal the bare notice just
    // when the list and the hot key are both empty.
    left += std::string(text);
    okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled();
    deleteEnabled = d.GetDlgItem(IDC_NEW_PAGE_DELETE)->IsWindowEnabled();
    d.GetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, text);
    left += std::string(text);
  }});
  EXPECT_EQ(height, kNewPageShortHeight);
  EXPECT_EQ(listed, "Alpha|Beta|");
  EXPECT_EQ(shown, "first");
  EXPECT_TRUE(deleteShown);
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"您确定删除页面\" Alpha \"吗？", "您确定删除页面\" Beta \"吗？"}));
  EXPECT_EQ(left, kNothingToOpenText);
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(deleteEnabled);
  PageSetting page;
  EXPECT_EQ(GetPageSettings()->ReadPage("Alpha", &page), 0);
  EXPECT_EQ(GetPageSettings()->ReadPage("Beta", &page), 0);
  // The unlisted page was neither shown nor deleted, though the dialog ended up with nothing to
  // open.
  EXPECT_GT(GetPageSettings()->ReadPage("Hidden", &page), 0);

  // Opened again with nothing to list (the built-in pages never are), it says so at once.
  CTevDlgNewPage empty(&owner);
  empty.m_nMode = NEW_PAGE_OPEN;
  std::string said;
  okEnabled = deleteEnabled = TRUE;
  PageDlgSteps().Run(empty, {[&](CTevDlgNewPage& d) {
    CString text;
    d.GetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, text);
    said = std::string(text);
    okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled();
    deleteEnabled = d.GetDlgItem(IDC_NEW_PAGE_DELETE)->IsWindowEnabled();
  }});
  EXPECT_EQ(said, kNothingToOpenText);
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(deleteEnabled);
}

TEST_F(TevDlgNewPageTest, ThePageOfTheOnlyPageFrameIsNotDeletedAndNoIsTheDefault) {
  Store("Alpha", "A", "first");
  CQvChildFrame frame;  // never a window: only the open-page map names it
  // This makes Alpha the page of the only page frame, so Delete must answer with a refusal and
  // never reach the question.
  RegisterOpenPage("Alpha", &frame);
  CTevDlgNewPage dialog(&owner);
  dialog.m_nMode = NEW_PAGE_OPEN;
  PageDlgSteps().Run(dialog, {[&](CTevDlgNewPage& d) { PageDlgSteps::Click(d, IDC_NEW_PAGE_DELETE); }});
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"当前页面不能删除!"});
  // The entry goes before the second run, which needs Alpha closed to get as far as the question.
  UnregisterOpenPage("Alpha");
  // Not open now; the answer No keeps it.
  dialogs.asked.clear();
  dialogs.answers = {IDNO};
  CTevDlgNewPage again(&owner);
  again.m_nMode = NEW_PAGE_OPEN;
  PageDlgSteps().Run(again, {[&](CTevDlgNewPage& d) { PageDlgSteps::Click(d, IDC_NEW_PAGE_DELETE); }});
  EXPECT_EQ(dialogs.asked.size(), 1u);
  PageSetting page;
  EXPECT_GT(GetPageSettings()->ReadPage("Alpha", &page), 0);
}

}  // namespace
