// The sector hot-spot home page: four block panes, every answer handed to all four, and the
// follow-up timer only after the first timer and a server answer.
#include "PagesFixture.h"
#include "companions/RecvSend/CommNotice.h"
#include "pages/FLHomeView.h"
#include "pages/ViewFamily.h"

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
}
