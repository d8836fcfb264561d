// The comprehensive ranking page: nine ranking grids in a 3 x 3 splitter, each with its list and
// asking for the rows that fit it. (The grid's own header cannot join the page headers here: the
// grid and the chart library each define a class CReportTitle.)
#include "PagesFixture.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "pages/Ranking.h"
#include "pages/ViewMulti.h"

TEST_F(PagesTest, ARankingPageHasNineGridsEachAskingForItsList) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti));
  auto* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
  StockItemInfo target{};
  target.category = 272;
  target.flags = 0x14A;
  target.code.wMarketType = 0x1141;
  view->ApplyLayoutCommand(RankingGridClass(), 27331, (INT_PTR)&target, nullptr);
  ASSERT_EQ(view->GetMode(), MULTI_RANKING);
  EXPECT_EQ(view->GetRankingMarket(), 0x1141);
  EXPECT_EQ(view->GetTableState(), CString("A股综合排名"));
  RankingEntry* table = view->GetRankingTable();
  for (int i = 0; i < RANKING_LISTS; i++) {
    auto* grid = dynamic_cast<CRankingSink*>(table[i].grid);
    ASSERT_NE(grid, nullptr) << i;
    EXPECT_STREQ(table[i].grid->GetRuntimeClass()->m_lpszClassName, "CTevGridTableSpe");
    SHORT length = 0;
    BYTE* packet = grid->BuildRankingPacket(0x1141, 5, &length);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(length, 36);
    const RankingRequest* request = reinterpret_cast<const RankingRequest*>(packet);
    EXPECT_EQ(request->market, 0x1301);
    EXPECT_GT(request->rows, 0);
    delete[] packet;
  }
  // A ranking answer reaches the grids through the page (parts of unknown codes fill no rows).
  BYTE answer[RANKING_HEAD + 2 * RANKING_ENTRY] = {};
  answer[0] = 0x05, answer[1] = 0x02, answer[2] = (BYTE)NextRequestSerial(0);
  answer[16] = 0x03;
  answer[18] = 1;
  CommNotice notice{};
  notice.nStage = 4;
  notice.pData = answer;
  notice.nReceived = sizeof answer;
  EXPECT_EQ(view->OnCommData(0, (LPARAM)&notice), -2);
}
