// The right-hand panel view: its panel command in the page file, one pane per command, the tab
// keys wrapping, and the lines of the ex-rights pane.
#include "PagesFixture.h"
#include "market/Records.h"
#include "chartbase/PublicData.h"
#include "pages/ViewRight.h"

namespace {

class CCountedPane : public CWnd {
 public:
  explicit CCountedPane(int* deleted) : m_pDeleted(deleted) {}
  ~CCountedPane() override { ++*m_pDeleted; }
  int* m_pDeleted;
};

TEST(ExRightsLines, PiecesThatAreNotZeroFollowTheDate) {
  auto item = [](int day, float bonus, float rights, float price, float cash) {
    ExRightsItem e{};
    e.nDay = day, e.fBonus = bonus, e.fRights = rights, e.fPrice = price, e.fCash = cash;
    return e;
  };
  EXPECT_EQ(FormatExRightsLine(item(20050617, 0.3f, 0, 0, 0.05f)), CString("05/06/17 10送3 10派0.5元"));
  EXPECT_EQ(FormatExRightsLine(item(20010102, 0, 0, 0, 0)), CString("01/01/02"));
  EXPECT_EQ(FormatExRightsLine(item(19991231, 0, 0.2f, 7.80f, 0.5f)), CString("99/12/31 10配2 配价7.8元 10派5元"));
}

TEST_F(PagesTest, TheRightPanelKeepsItsPanelInThePageFile) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewRight));
  CViewRight* view = static_cast<CViewRight*>(ViewOf(doc, 0));
  ASSERT_NE(view, nullptr);
  view->OnPanelCommand(40032);
  ASSERT_TRUE(doc->OnSaveDocument(Win("SelfDir\\right.qte").c_str()));
  CQvDoc* reader = MakePage(1, RUNTIME_CLASS(CViewRight));
  ASSERT_TRUE(reader->OnOpenDocument(Win("SelfDir\\right.qte").c_str()));
  EXPECT_EQ(static_cast<CViewRight*>(ViewOf(reader, 0))->GetPanelCommand(), 40032);
}

TEST_F(PagesTest, TheRightPanelKeepsTheFirstPaneOfACommandAndWrapsItsTabs) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewRight));
  CViewRight* view = static_cast<CViewRight*>(ViewOf(doc, 0));
  static int deleted;
  deleted = 0;
  CCountedPane* first = new CCountedPane(&deleted);
  EXPECT_EQ(view->AttachPaneObject(40030, first), 1);
  EXPECT_EQ(view->AttachPaneObject(40030, new CCountedPane(&deleted)), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(view->FindPane(40030), first);

  const int tabs = (int)view->GetTabs().GetSize();
  view->OnPanelCommand((int)view->GetTabs()[tabs - 1]);
  view->HandleViewKey(VK_ADD, 1, 0);
  EXPECT_EQ(view->GetCurrentTab(), 0);
  EXPECT_EQ(view->GetPanelCommand(), (int)view->GetTabs()[0]);
  view->HandleViewKey(VK_SUBTRACT, 1, 0);
  EXPECT_EQ(view->GetCurrentTab(), tabs - 1);
  // The keys as the chart's view passes them on: the same turns.
  view->SendMessage(WM_KEYDOWN, VK_ADD, 1);
  EXPECT_EQ(view->GetCurrentTab(), 0);
  view->SendMessage(WM_KEYDOWN, VK_SUBTRACT, 1);
  EXPECT_EQ(view->GetCurrentTab(), tabs - 1);
}

// The page view tells its frame to hide the right bar whenever asked, and to show it only while the
// user's right-bar switch (0x20000000, kept by 显示/隐藏右边信息栏) is on; the switch bit itself
// (0x80) counts as showing.
TEST_F(PagesTest, TheViewHidesTheRightBarAlwaysAndShowsItOnlyWhileTheUserWantsIt) {
  CTestPageFrame* frame = nullptr;
  CViewCutPage* view = ViewOf(MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame), 0);
  ASSERT_TRUE(view && frame);
  CPublicData* settings = GetPublicData();
  const DWORD kept = settings->m_switches[0];
  struct Case {
    int flag;
    bool wanted;
    std::vector<int> told;
  };
  const Case cases[] = {
      {0, true, {0}}, {0x80, true, {1}}, {1, true, {1}}, {0, false, {0}}, {0x80, false, {}}, {1, false, {}},
  };
  for (const Case& c : cases) {
    if (c.wanted)
      settings->AddSwitches(0x20000000, 0);
    else
      settings->RemoveSwitches(0x20000000, 0);
    frame->m_rightBar.clear();
    view->NotifyRightColumn(c.flag, 1, 0);
    EXPECT_EQ(frame->m_rightBar, c.told) << c.flag << (c.wanted ? " wanted" : " not wanted");
  }
  settings->m_switches[0] = kept;
}

}  // namespace
