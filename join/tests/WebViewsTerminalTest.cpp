// The web views in the running terminal: a memo written in the memo book is there again after the
// terminal is closed and started anew; the HTML dialog shows the add-account form; the information
// page's text is the read-only text view.
#include <gtest/gtest.h>

#include <string>

#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "chartbase/CutRMainManager.h"
#include "charts/rightpanels/CutRBottom.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "foundation/ProgramPaths.h"
#include "pages/ViewRight.h"
#include "display/Desktop.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/web/InfoTextCtrl.h"
#include "info/web/InfoTreeDisp.h"
#include "info/web/MemoInfoDataBrowseDlg.h"
#include "info/web/QvHtmlDlg.h"
#include "info/web/QvHtmlView.h"
#include "info/web/RichEditViewExt.h"
#include "info/web/ViewSearch.h"
#include "pages/ViewFamily.h"
#include "join/tests/TerminalTest.h"
#include "resources/Resource.h"
#include "uikit/MemoBrowser.h"

namespace {

class WebViewsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  WebViewsTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  CMemoInfoDataBrowseDlg* OpenMemoBook() {
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_MEMO_BOOK, 0);
    Settle();
    return DYNAMIC_DOWNCAST(CMemoInfoDataBrowseDlg, GetMemoBrowser());
  }
  static CString Text(CWnd* window) {
    CString text;
    if (window) window->GetWindowText(text);
    return text;
  }
};

TEST_F(WebViewsTerminalTest, AMemoWrittenInTheMemoBookSurvivesARestart) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  CMemoInfoDataBrowseDlg* memo = OpenMemoBook();
  ASSERT_NE(memo, nullptr) << "备忘录 opens the memo book";
  const CString book = memo->GetBook();
  memo->SendMessage(WM_COMMAND, IDC_MEMO_NEW, 0);
  memo->GetSubjectEditor()->SetWindowText("季报要点");
  memo->GetContentEditor()->SetWindowText("营收同比增长\r\n毛利率回升");
  Settle();
  Shot("memo-written");
  memo->SendMessage(WM_COMMAND, IDCANCEL, 0);
  Settle();
  EXPECT_EQ(GetMemoBrowser(), nullptr);
  ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));

  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  memo = OpenMemoBook();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetBook(), book);
  ASSERT_EQ(memo->GetList().GetItemCount(), 1);
  EXPECT_EQ(memo->GetList().GetItemText(0, 0), CString("季报要点"));
  EXPECT_EQ(Text(memo->GetContentEditor()), CString("营收同比增长\r\n毛利率回升"));
  Shot("memo-after-restart");
  memo->SendMessage(WM_COMMAND, IDCANCEL, 0);
  Settle();
}

TEST_F(WebViewsTerminalTest, TheHtmlDialogShowsTheAddAccountForm) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  EXPECT_TRUE(Offered(ID_HTML_DIALOG));
  EXPECT_TRUE(Offered(ID_MEMO_BOOK));
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_HTML_DIALOG, 0);
  Settle();
  CQvHtmlDlg* dialog = GetHtmlDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetView(), nullptr);
  EXPECT_TRUE(WaitFor([&] { return dialog->GetView()->GetLocationName() == CString("添加账户"); }));
  Shot("html-dialog");
  dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  Settle();
  EXPECT_EQ(GetHtmlDialog(), nullptr);
}

// A page link to "信息树浏览" opens the information tree page: the information browser fills it as a
// child form of the page, and a second opening of the page keeps the same form.
TEST_F(WebViewsTerminalTest, TheInformationTreePageEmbedsTheInformationBrowser) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  ASSERT_NE(GetWebViewHooks().openPageByName, nullptr);
  ASSERT_TRUE(GetWebViewHooks().openPageByName("信息树浏览"));
  Settle();
  auto* page = DYNAMIC_DOWNCAST(CInfoTreeDisp, terminal_testing::PageView(terminal_testing::ActivePage()));
  ASSERT_NE(page, nullptr);
  CDlgZarnetDataBrowse* browser = page->GetBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->IsWindowVisible());
  EXPECT_EQ(browser->GetParent(), page);
  CRect client, placed;
  page->GetClientRect(&client);
  browser->GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed.Size(), client.Size());
  Shot("info-tree-page");
  ASSERT_TRUE(GetWebViewHooks().openPageByName("信息树浏览"));
  Settle();
  EXPECT_EQ(DYNAMIC_DOWNCAST(CInfoTreeDisp, terminal_testing::PageView(terminal_testing::ActivePage())), page);
  EXPECT_EQ(page->GetBrowser(), browser);
}

// 30054 on a stock's page opens 数据搜索页面 for that stock: its frame splits the page into the index
// row above and the content row below, both web views, and the page's own view stays out of sight.
TEST_F(WebViewsTerminalTest, TheDataSearchPageIsSplitIntoItsIndexAndContentRows) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  Settle();
  CTerminalPageFrame* from = terminal_testing::ActivePage();
  ASSERT_NE(from, nullptr);
  from->SendMessage(WM_COMMAND, ID_DATA_SEARCH_PAGE, 0);
  Settle();
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page, from);
  CSplitterWnd* splitter = page->GetSearchSplitter();
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->GetRowCount(), 2);
  EXPECT_EQ(splitter->GetColumnCount(), 1);
  EXPECT_EQ(splitter->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_TRUE(splitter->IsWindowVisible());
  auto* index = DYNAMIC_DOWNCAST(CViewSearchIndex, splitter->GetPane(0, 0));
  auto* content = DYNAMIC_DOWNCAST(CViewSearchContent, splitter->GetPane(1, 0));
  ASSERT_NE(index, nullptr);
  ASSERT_NE(content, nullptr);
  CRect top, bottom;
  index->GetWindowRect(&top);
  content->GetWindowRect(&bottom);
  EXPECT_GT(top.Height(), 0);
  EXPECT_GT(bottom.Height(), 0);
  EXPECT_LE(top.bottom, bottom.top) << "the index row lies above the content row";
  EXPECT_EQ(top.left, bottom.left);
  EXPECT_EQ(top.Width(), bottom.Width());
  auto* search = terminal_testing::PageView(page);
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->IsKindOf(RUNTIME_CLASS(CViewSearch)));
  EXPECT_FALSE(search->IsWindowVisible());
  EXPECT_EQ(CString(search->GetItem()->code.szCode, 6), "600009") << "the page target of the page it came from";
  // Both rows show the home page the sample's profile names, a file of the program folder.
  const CString home = ReadProfileStringCopy("首页超文本", "首页超文本", "", GetSpecialPath(SF_SETTING) + "Merowlind.ini");
  ASSERT_FALSE(home.IsEmpty());
  for (CQvHtmlView* row : {static_cast<CQvHtmlView*>(index), static_cast<CQvHtmlView*>(content)}) {
    CString shown = row->GetLocationURL();
    shown.Replace('/', '\\');
    EXPECT_NE(shown.Find(home), -1) << (LPCSTR)shown;
  }
  Shot("data-search-page");
}

// A page link of the home page opens its page as the page dialog does: 两股对比 on the stock left.
TEST_F(WebViewsTerminalTest, AHomePageLinkOpensItsPageOnTheStockLeft) {
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  ASSERT_TRUE(GetWebViewHooks().openPageByName("两股对比"));
  Settle();
  auto* compare = DYNAMIC_DOWNCAST(CViewCompare, terminal_testing::PageView(terminal_testing::ActivePage()));
  ASSERT_NE(compare, nullptr);
  ASSERT_NE(compare->GetStock(), nullptr);
  EXPECT_EQ(CString(compare->GetStock()->m_code.szCode, 6), "600009");
}

// With "右边小图只显示ie页面" the right panel offers only 网; choosing it shows the page right.htm of
// the program folder under the title strip.
TEST_F(WebViewsTerminalTest, TheRightPanelsWebKindShowsRightHtm) {
  ASSERT_TRUE(WriteProfileStringValue("选项", "右边小图只显示ie页面", "1", GetSpecialPath(SF_SETTING) + "FilterMenu.cfg"));
  const std::string page = "<html><head><title>右侧网页</title></head><body><h3>网页面板</h3></body></html>";
  ASSERT_TRUE(WriteFileWhole(GetProgramDir() + "right.htm", page.data(), page.size()));
  ASSERT_TRUE(Start());
  TypeAndEnter("600009");
  void* bar = nullptr;
  ASSERT_TRUE(GetMainFrame() && GetMainFrame()->GetBarTable().Lookup(BAR_ID_RIGHT, bar) && bar);
  auto* view = DYNAMIC_DOWNCAST(CViewRight, static_cast<CDlgToolBarRight*>(bar)->GetView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetTabs().GetSize(), 1);
  EXPECT_EQ((int)view->GetTabs()[0], PANEL_WEB);
  // What a click on the tab hands the view: tab 0 made current.
  const int current = -1;
  view->SendMessage(g_nMsgChangeActiveTab, 0, (LPARAM)&current);
  Settle();
  auto* pane = dynamic_cast<CCutRBottom*>(view->GetRightManager()->GetCurrentPanel());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetPanelType(), PANEL_WEB);
  auto* web = DYNAMIC_DOWNCAST(CQvHtmlView, pane->GetHtmlWindow());
  ASSERT_NE(web, nullptr);
  EXPECT_TRUE(web->IsWindowVisible());
  EXPECT_TRUE(WaitFor([&] { return web->GetLocationName() == CString("右侧网页"); }));
  Shot("right-panel-web");
}

}  // namespace
