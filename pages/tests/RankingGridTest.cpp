// The comprehensive ranking page: nine ranking panes in a 3 x 3 splitter, each given its list,
// and a ranking answer split among them by mask, each pane getting only its own entries.
#include <cstring>

#include "PagesFixture.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "pages/Ranking.h"
#include "pages/ViewMulti.h"

namespace {

// A ranking pane that records what the page hands it.
class CTestRankingGrid : public CWnd, public CRankingSink {
  DECLARE_DYNCREATE(CTestRankingGrid)
 public:
  void SetRanking(RankingEntry* entry) override { m_pEntry = entry; }
  BYTE* BuildRankingPacket(WORD market, BYTE serial, SHORT* length) override {
    const RankingRequest request = BuildRankingRequest(market, serial, 1, 9, 0);
    BYTE* packet = new BYTE[sizeof request];
    std::memcpy(packet, &request, sizeof request);
    *length = sizeof request;
    return packet;
  }
  void FillFromRanking(const BYTE* part, int length, int listIndex) override {
    m_parts++;
    m_entries = RankingPartEntries(part, length);
    m_index = listIndex;
  }
  // A splitter pane goes with its window.
  void PostNcDestroy() override { delete this; }
  RankingEntry* m_pEntry = nullptr;
  int m_parts = 0, m_entries = 0, m_index = -1;
};
IMPLEMENT_DYNCREATE(CTestRankingGrid, CWnd)

TEST_F(PagesTest, ARankingPageGivesEachGridItsListAndItsPartOfTheAnswer) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti));
  auto* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
  StockItemInfo target{};
  target.category = 272;
  target.flags = 0x14A;
  target.code.wMarketType = 0x1141;
  view->ApplyLayoutCommand(RUNTIME_CLASS(CTestRankingGrid), 27331, (INT_PTR)&target, nullptr);
  ASSERT_EQ(view->GetMode(), MULTI_RANKING);
  EXPECT_EQ(view->GetRankingMarket(), 0x1141);
  EXPECT_EQ(view->GetTableState(), CString("A股综合排名"));
  RankingEntry* table = view->GetRankingTable();
  CTestRankingGrid* grids[RANKING_LISTS] = {};
  for (int i = 0; i < RANKING_LISTS; i++) {
    grids[i] = dynamic_cast<CTestRankingGrid*>(table[i].grid);
    ASSERT_NE(grids[i], nullptr) << i;
    EXPECT_EQ(grids[i]->m_pEntry, &table[i]);
  }
  // Lists 0x0001 and 0x0004 (entries 0 and 1 of the table), three entries each, minutes 5.
  BYTE answer[RANKING_HEAD + 6 * RANKING_ENTRY] = {};
  answer[0] = 0x05, answer[1] = 0x02, answer[2] = (BYTE)NextRequestSerial(0);
  answer[16] = 0x05;
  answer[18] = 3;
  answer[22] = 5;
  CommNotice notice{};
  notice.nStage = 4;
  notice.pData = answer;
  notice.nReceived = sizeof answer;
  EXPECT_EQ(view->OnCommData(0, (LPARAM)&notice), -2);
  EXPECT_EQ(grids[0]->m_parts, 1);
  EXPECT_EQ(grids[0]->m_entries, 3);
  EXPECT_EQ(grids[1]->m_parts, 1);
  EXPECT_EQ(grids[1]->m_index, 1);
  EXPECT_EQ(grids[2]->m_parts, 0);
  EXPECT_EQ(table[1].title, CString("5分钟涨幅排名"));
  // An answer of another serial is not for this page.
  answer[2] = (BYTE)(answer[2] + 1);
  view->OnCommData(0, (LPARAM)&notice);
  EXPECT_EQ(grids[0]->m_parts, 1);
}

}  // namespace
