// The comprehensive ranking page: nine ranking panes in a 3 x 3 splitter, each given its list,
// and a ranking answer split among them by mask, each pane getting only its own entries.
#include <cstring>
#include <set>
#include <string>

#include "PagesFixture.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pages/Ranking.h"
#include "pages/RankingGrid.h"
#include "pages/ViewMulti.h"
#include "grid/ctrl/GridLook.h"
#include "win32/RecordingDC.h"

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

// The texts a grid draws in a colour, all its columns in view.
std::multiset<std::string> DrawnTexts(CWnd* grid, COLORREF colour) {
  grid->MoveWindow(0, 0, 900, 400);
  platform::DrawRecorder recorder;
  grid->Invalidate();
  grid->UpdateWindow();
  std::multiset<std::string> texts;
  for (const platform::DrawCall& call : recorder.Calls())
    if (call.kind == platform::DrawKind::Text && call.textColor == colour) texts.insert(call.text);

  return texts;
}

// The multi page laid out as the comprehensive ranking of a market with grids of the class.
void LayOutRanking(CViewCutPage* page, CRuntimeClass* gridClass, WORD market) {
  StockItemInfo target{};
  target.category = 272;
  target.flags = 0x14A;
  target.code.wMarketType = market;
  page->ApplyLayoutCommand(gridClass, 27331, (INT_PTR)&target, nullptr);
}

TEST_F(PagesTest, ARankingPageGivesEachGridItsListAndItsPartOfTheAnswer) {
  auto* view = static_cast<CViewMulti*>(ViewOf(MakePage(1, RUNTIME_CLASS(CViewMulti)), 0));
  LayOutRanking(view, RUNTIME_CLASS(CTestRankingGrid), 0x1141);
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

// The real ranking grids: each asks for its list with the rows that fit it and shows name, price
// and ranked value of the stocks of its part of the answer; unknown codes and other lists' parts
// fill no rows.
TEST_F(PagesTest, RankingGridsShowTheStocksOfTheirPart) {
  ASSERT_TRUE(MakeSampleMarkets(10));
  const CStockInfo* first = FindStock("600000", 0x1101, FIND_CODE | FIND_NO_DEFAULT, FALSE);
  const CStockInfo* second = FindStock("600001", 0x1101, FIND_CODE | FIND_NO_DEFAULT, FALSE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  auto* view = static_cast<CViewMulti*>(ViewOf(MakePage(1, RUNTIME_CLASS(CViewMulti)), 0));
  LayOutRanking(view, RankingGridClass(), 0x1101);
  ASSERT_EQ(view->GetMode(), MULTI_RANKING);
  RankingEntry* table = view->GetRankingTable();
  for (int i = 0; i < RANKING_LISTS; i++) {
    auto* grid = dynamic_cast<CTevGridTableSpe*>(table[i].grid);
    ASSERT_NE(grid, nullptr) << i;
    EXPECT_EQ(grid->GetRanking(), &table[i]);
    SHORT length = 0;
    BYTE* packet = grid->BuildRankingPacket(0x1101, 5, &length);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(length, (SHORT)sizeof(RankingRequest));
    EXPECT_GT(reinterpret_cast<const RankingRequest*>(packet)->rows, 0) << i;
    delete[] packet;
  }

  // The first list's part: both stocks and a code no table knows.
  auto* grid = static_cast<CTevGridTableSpe*>(table[0].grid);
  BYTE part[RANKING_HEAD + 3 * RANKING_ENTRY] = {};
  part[16] = (BYTE)(table[0].mask & 0xFF);
  part[17] = (BYTE)(table[0].mask >> 8);
  part[18] = 3;
  const CStockInfo* listed[] = {first, nullptr, second};
  for (int i = 0; i < 3; i++) {
    RankingAnswerEntry entry{};
    entry.market = 0x1101;
    if (listed[i]) {
      std::memcpy(entry.code, listed[i]->m_code.szCode, sizeof entry.code);
    } else {
      std::memcpy(entry.code, "999999", 6);
    }
    entry.price = 12340;
    entry.value = 250;
    std::memcpy(part + RANKING_HEAD + i * RANKING_ENTRY, &entry, sizeof entry);
  }
  grid->FillFromRanking(part, sizeof part, 0);
  const int fixed = grid->GetFixedRowCount();
  ASSERT_EQ(grid->GetRowCount(), fixed + 2);
  EXPECT_EQ(grid->GetItemText(fixed, 0), first->GetName());
  EXPECT_EQ(grid->GetItemText(fixed + 1, 0), second->GetName());
  EXPECT_FALSE(grid->GetItemText(fixed, 1).IsEmpty());
  // The rise comes in 1/10000 of the price: 250 is 2.50%, drawn in the rise colour.
  EXPECT_EQ(DrawnTexts(grid, GridColor("上涨")).count("2.50%"), 2u);  // both stocks

  // A fall list draws its values with their minus (in the fall colour), and percentages keep two
  // decimals whatever the price's are.
  auto* falls = static_cast<CTevGridTableSpe*>(table[3].grid);
  part[16] = (BYTE)(table[3].mask & 0xFF);
  part[17] = (BYTE)(table[3].mask >> 8);
  const int fallValues[] = {-321, 0, -5};
  for (int i = 0; i < 3; i++) {
    RankingAnswerEntry entry;
    std::memcpy(&entry, part + RANKING_HEAD + i * RANKING_ENTRY, sizeof entry);
    entry.value = fallValues[i];
    std::memcpy(part + RANKING_HEAD + i * RANKING_ENTRY, &entry, sizeof entry);
  }
  falls->FillFromRanking(part, sizeof part, 3);
  const std::multiset<std::string> fallen = DrawnTexts(falls, GridColor("下跌"));
  EXPECT_EQ(fallen.count("-3.21%"), 1u);
  EXPECT_EQ(fallen.count("-0.05%"), 1u);

  // Another list's part, or a part too short for its head, leaves the rows as they are.
  part[16] = (BYTE)(table[1].mask & 0xFF);
  part[17] = (BYTE)(table[1].mask >> 8);
  grid->FillFromRanking(part, sizeof part, 0);
  EXPECT_EQ(grid->GetRowCount(), fixed + 2);
  grid->FillFromRanking(part, RANKING_HEAD - 1, 0);
  EXPECT_EQ(grid->GetRowCount(), fixed + 2);
  // The sample's markets go with the test.
  FreeMarketTable();
  ResetLocalDataRoots();
}

}  // namespace
