// The information page: texts, HTML texts and addresses go where they belong, HTML pages are
// written with their head, the modes survive the page file, and the page names itself.
#include "PagesFixture.h"
#include "display/Desktop.h"
#include "pages/BrowseWnd.h"
#include "pages/ViewInfo.h"

TEST(InfoViewText, HtmlAndAddressesAreToldApart) {
  EXPECT_TRUE(CViewInfo::IsHtmlText("<p>x</p>"));
  EXPECT_TRUE(CViewInfo::IsHtmlText("<P>x"));
  EXPECT_FALSE(CViewInfo::IsHtmlText("<b>x</b>"));
  EXPECT_FALSE(CViewInfo::IsHtmlText("<p>"));
  // Whole pages, as the multi-part items carry them, are pages too.
  EXPECT_TRUE(CViewInfo::IsHtmlText("<html><body>x</body></html>"));
  EXPECT_TRUE(CViewInfo::IsHtmlText("\r\n <!DOCTYPE HTML><HTML>x"));
  EXPECT_FALSE(CViewInfo::IsHtmlText("<htm"));
  EXPECT_FALSE(CViewInfo::IsHtmlText("html 页面说明"));
  EXPECT_TRUE(CViewInfo::IsAddressText("http://x"));
  EXPECT_FALSE(CViewInfo::IsAddressText("http"));  // needs more than four characters
  EXPECT_TRUE(CViewInfo::IsAddressText("WWW.x"));
  EXPECT_EQ(CViewInfo::PageFileName(7), CString("7.htm"));
  EXPECT_EQ(CViewInfo::PageFileName(0), CString("content.htm"));
}

class InfoViewTest : public PagesTest {
 protected:
  CViewInfo* MakeInfo(CQvDoc** docOut = nullptr) {
    platform::SetWebBrowsersStartOffline(TRUE);  // addresses on the network fail at once
    CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewInfo));
    if (docOut) *docOut = doc;
    CViewInfo* view = static_cast<CViewInfo*>(ViewOf(doc, 0));
    view->OnInitialUpdate();
    return view;
  }
};

TEST_F(InfoViewTest, PlainTextsShowInTheTextWindowAndHtmlGoesToAPage) {
  m_folder.MakeFolder("html");
  CViewInfo* view = MakeInfo();
  ASSERT_NE(view->GetTextWindow(), nullptr);
  view->ShowInfoPage("公司简介", -1, nullptr);
  EXPECT_EQ(view->IsWebMode(), 0);
  CString shown;
  view->GetTextWindow()->GetWindowText(shown);
  EXPECT_EQ(shown, CString("公司简介"));

  view->ShowInfoPage("<p>正文</p>", -1, "a<b>");
  EXPECT_EQ(view->IsWebMode(), 1);
  const std::string page = m_folder.Read("html/content.htm");
  const std::string body = "</HEAD><title>a&lt;b&gt;</title><BODY";
  EXPECT_NE(page.find(body), std::string::npos) << page;
  EXPECT_NE(page.find("<p>正文</p>"), std::string::npos);
  ASSERT_NE(view->GetWebView(), nullptr);
  EXPECT_NE(view->GetWebView()->GetAddress().Find("content.htm"), -1);

  // A one-line address is opened, not written.
  view->ShowInfoPage("www.example.com", -1, nullptr);
  EXPECT_EQ(view->GetWebView()->GetAddress(), CString("www.example.com"));
  EXPECT_EQ(view->GetTableState(), CString("浏览器"));
}

TEST_F(InfoViewTest, WebAndInformationModesSurviveThePageFile) {
  CQvDoc* doc = nullptr;
  CViewInfo* view = MakeInfo(&doc);
  view->OpenInfoItem("http://example.com/a", 1);
  view->SetInfoKind(2);
  ASSERT_TRUE(doc->OnSaveDocument(Win("SelfDir\\info.qte").c_str()));
  CQvDoc* reader = nullptr;
  MakeInfo(&reader);
  ASSERT_TRUE(reader->OnOpenDocument(Win("SelfDir\\info.qte").c_str()));
  CViewInfo* read = static_cast<CViewInfo*>(ViewOf(reader, 0));
  EXPECT_EQ(read->IsWebMode(), 1);
  EXPECT_EQ(read->GetInfoKind(), 2);
  ASSERT_TRUE(reader->OnSaveDocument(Win("SelfDir\\again.qte").c_str()));
  EXPECT_EQ(m_folder.Read("SelfDir/again.qte"), m_folder.Read("SelfDir/info.qte"));
}

TEST_F(InfoViewTest, HtmlTextsShowInTheWebPaneInTheInformationColours) {
  m_folder.MakeFolder("html");
  CViewInfo* view = MakeInfo();
  view->GetParentFrame()->ShowWindow(SW_SHOW);
  view->ShowInfoPage("<p>浦发银行公司概况</p>", -1, "公司资料");
  platform::desktop::Pump();
  CInfoWebLink* pane = view->GetWebView();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetHtmlView(), nullptr);
  IWebBrowser2* browser = pane->GetHtmlView()->GetBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_NE(browser->DocumentText().find("浦发银行公司概况"), std::string::npos);
  EXPECT_EQ(browser->LocationName(), "公司资料");
  // The wrapper of the control saw the navigation.
  EXPECT_NE(GetNavigationRecord().url.Find("content.htm"), -1);
  // The page's body takes the information background (black unless set) over the whole pane.
  CRect rc;
  pane->GetHtmlView()->GetBrowserWindow()->GetWindowRect(&rc);
  ASSERT_GT(rc.Height(), 40);
  const platform::Surface& screen = platform::desktop::Screen();
  EXPECT_EQ(screen.pixels[(size_t)(rc.bottom - 5) * screen.width + rc.left + 5] & 0xFFFFFF, 0u);

  // A whole page, as a multi-part item's text is, shows as that page, not as its source.
  view->ShowInfoPage("<html><head><title>公告</title></head><body><h3>公告</h3><p>本报讯</p></body></html>", -1, nullptr);
  platform::desktop::Pump();
  EXPECT_EQ(view->IsWebMode(), 1);
  EXPECT_NE(browser->DocumentText().find("本报讯"), std::string::npos);

  // The same page file written again with another text is read again, not left as it was.
  view->ShowInfoPage("<p>第二份资料</p>", -1, nullptr);
  platform::desktop::Pump();
  EXPECT_NE(browser->DocumentText().find("第二份资料"), std::string::npos);
}
