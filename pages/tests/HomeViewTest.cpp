// The sector hot-spot home page: four block panes, every answer handed to all four, and the
// follow-up timer only after the first timer and a server answer.
#include "PagesFixture.h"
#include "companions/RecvSend/CommNotice.h"
#include "pages/FLHomeView.h"
#include "pages/ViewFamily.h"

namespace {

// A panel view linked to the panes: it counts the answers it is handed.
class CAnswerSpyView : public CViewCutPage {
 public:
  LRESULT DispatchAnswer(WPARAM, CommNotice*) override {
    ++answers;
    return 0;
  }
  int answers = 0;
};

}  // namespace

TEST_F(PagesTest, TheHomePageHandsAnswersToItsFourPanes) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CFLHomeView));
  CFLHomeView* home = static_cast<CFLHomeView*>(ViewOf(doc, 0));
  ASSERT_NE(home, nullptr);
  home->OnInitialUpdate();
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 2; c++) EXPECT_TRUE(DYNAMIC_DOWNCAST(CViewBlockPage, home->GetPane(r, c))) << r << c;
  EXPECT_EQ(home->GetPane(0, 0)->GetItem()->category, 272);
  EXPECT_EQ(home->GetPane(0, 0)->GetItem()->code.wMarketType, 0x120E);
  EXPECT_EQ(home->GetPane(1, 1)->GetItem()->category, 27);

  BYTE data[32] = {};
  CommNotice notice{};
  notice.nStage = 4;
  notice.pData = data;
  notice.nReceived = sizeof data;
  EXPECT_EQ(home->OnCommData(0, (LPARAM)&notice), -2);
  EXPECT_EQ(home->GetState(), 0);  // before the first timer: no follow-up
  home->OnTimer((UINT_PTR)home);
  EXPECT_EQ(home->GetState(), 2);
  CommNotice empty = notice;
  empty.pData = nullptr;
  home->OnCommData(0, (LPARAM)&empty);
  EXPECT_EQ(home->GetState(), 2);  // no data: ignored
  home->OnCommData(0, (LPARAM)&notice);
  EXPECT_EQ(home->GetState(), 3);

  // The panel linked to the index panes has each answer once, as the page's own panes do.
  auto* panel = new CAnswerSpyView;
  CCreateContext context;
  ASSERT_TRUE(panel->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), home->GetParent(), AFX_IDW_PANE_FIRST + 5,
                            &context));
  home->GetPane(0, 1)->LinkPeerView(panel);
  home->GetPane(1, 1)->LinkPeerView(panel);
  home->OnCommData(0, (LPARAM)&notice);
  EXPECT_EQ(panel->answers, 1);
  home->OnCommData(0, (LPARAM)&empty);
  EXPECT_EQ(panel->answers, 1);
  for (int row = 0; row < 2; ++row) home->GetPane(row, 1)->LinkPeerView(nullptr);
  panel->DestroyWindow();
}
