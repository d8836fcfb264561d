// The title bar above report views: its title text, its height from the title font, and the
// controls of its template that owners show, hide and size.
#include "PagesFixture.h"
#include "pages/SuperTitle.h"

namespace {

TEST_F(PagesTest, TheTitleBarShowsItsTextAndTakesTwiceTheLetterHeight) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CViewCutPage* view = ViewOf(doc, 0);
  CSuperTitle title(view, IDD_SUPERTITLE_REPORT, TITLE_DOCKED_LEFT);
  ASSERT_TRUE(::IsWindow(title.m_hWnd));
  EXPECT_TRUE(title.IsWindowVisible());
  CodeInfo unknown{0x1101, {'9', '9', '9', '9', '9', '9'}};
  title.SetTitle("分时", &unknown);
  EXPECT_EQ(title.GetTitle(), CString("分时"));
  title.SetTitle("报价", nullptr);
  EXPECT_EQ(title.GetTitle(), CString("报价"));

  CClientDC dc(&title);
  CFont* old = dc.SelectObject(title.GetFont());
  const int letter = dc.GetTextExtent("A").cy;
  dc.SelectObject(old);
  CRect rect;
  int running = 5;
  title.GetTitleRect(&rect, &running);
  EXPECT_EQ(rect.Height(), 2 * letter);
  EXPECT_EQ(running, 5 + rect.Height());

  EXPECT_EQ(title.ShowItem(10220, SW_HIDE), 1);
  EXPECT_FALSE(title.GetDlgItem(10220)->IsWindowVisible());
  EXPECT_EQ(title.ShowItem(4242, SW_HIDE), 0);
  title.SetItemWidth(IDC_TITLE_TIP1, 50);
  CRect tip;
  title.GetDlgItem(IDC_TITLE_TIP1)->GetWindowRect(&tip);
  EXPECT_EQ(tip.Width(), 50);
  title.SetItemText(IDC_TITLE_TIP2, "沪深A股");
  CString text;
  title.GetDlgItem(IDC_TITLE_TIP2)->GetWindowText(text);
  EXPECT_EQ(text, CString("沪深A股"));
  title.SetItemText(4242, "ignored");
}

}  // namespace
