/*
 * Checks how the stocks of a page's scope are collected from the market tables, when the server is
 * asked for them as well, and how stocks, decimals and the current scope are looked up. The
 * fixture loads two small markets, and the expected codes and counts follow from their rows.
 * Requests are queued, so the test that counts them moves a manual clock and pumps messages before
 * reading the capture. Known market types, the block cache and the current scope are shared state,
 * which the tests set and clear themselves.
 */
#include "chartbase/MainDataObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "chartbase/QvViewObj.h"
#include "chartbase/tests/BatchCapture.h"
#include "foundation/MarketFilter.h"
#include "foundation/SectorFile.h"
#include "win32/Clock.h"
#include "win32/Windows.h"
#include "market/tests/MarketFixture.h"

namespace {

class MainDataObjectTest : public MarketTest {
 protected:
  // The base set-up runs before any market is added. The last two numbers of a type entry are its
  // first row and its row count: 0x1101 starts at row 1 and has 2 rows, 600000 and 600001. The
  // four empty types keep 0x1206 at position 6 of its market.
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 2)},
                  {{0x1100, "000001", "上证指数", "SZZS", 0},
                   {0x1101, "600000", "浦发银行", "PFYH", 0},
                   {0x1101, "600001", "邯郸钢铁", "HDGT", 0}});
    AddTestMarket(0x1200, {MakeTypeEntry("深指", 0x1200, 0, 0), MakeTypeEntry("深A", 0x1201, 0, 1),
                           MakeTypeEntry("a", 0x1202, 1, 0), MakeTypeEntry("b", 0x1203, 1, 0),
                           MakeTypeEntry("c", 0x1204, 1, 0), MakeTypeEntry("d", 0x1205, 1, 0),
                           MakeTypeEntry("中小板", 0x1206, 1, 1)},
                  {{0x1201, "000002", "万科", "WK", 0}, {0x1206, "002001", "新和成", "XHC", 0}});
  }
  // Takes exactly six characters, so the code needs no terminator.
  std::string Code(void* stock) { return std::string(((CStockInfo*)stock)->m_code.szCode, 6); }
};

TEST_F(MainDataObjectTest, FallbackIsTheNewestLiveDataObject) {
  EXPECT_EQ(GetMainDataObject(nullptr), nullptr);
  auto older = std::make_unique<CMainDataObject>();
  auto newer = std::make_unique<CMainDataObject>();
  EXPECT_EQ(GetMainDataObject(nullptr), newer.get());
  newer.reset();
  // Closing the newest page leaves the older one in reach rather than none.
  EXPECT_EQ(GetMainDataObject(nullptr), older.get());
  EXPECT_EQ(older->GetSelf(), older.get());
  older.reset();
  EXPECT_EQ(GetMainDataObject(nullptr), nullptr);
}

TEST_F(MainDataObjectTest, ScopeOfAMarketTypeAndOfAllAShares) {
  CMainDataObject data;
  StockItemInfo item;
  item.Clear();
  item.code.wMarketType = 0x1101;
  FillCode(item.code, 0x1101, "600001");
  CPtrArray stocks;
  int count = 0, index = -1;
  EXPECT_EQ(data.CollectScopeStocks(&item, &count, &stocks, &index), nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Code(stocks[0]), "600000");
  // This is not the zero-based place in the returned list, where 600001 stands at 1.
  EXPECT_EQ(index, 2);
  // The return value is null when the caller passes a list to fill, and not null when it passes
  // none.
  EXPECT_NE(data.CollectScopeStocks(&item, &count, nullptr, nullptr), nullptr);

  StockItemInfo all;
  all.Clear();
  all.code.wMarketType = 0x1141;
  all.flags = 0x100;
  stocks.RemoveAll();
  data.CollectScopeStocks(&all, &count, &stocks, nullptr);
  // The scope spans both markets: two stocks of 0x1101, one of 0x1201 and one of 0x1206. The index
  // 000001 is left out.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(Code(stocks[0]), "600000");
  EXPECT_EQ(Code(stocks[2]), "000002");
  EXPECT_EQ(Code(stocks[3]), "002001");

  StockItemInfo sector;
  sector.Clear();
  sector.flags = 0x200;
  stocks.RemoveAll();
  // A stale count shows that an empty result is written as 0 and not just left alone.
  count = 7;
  data.CollectScopeStocks(&sector, &count, &stocks, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stocks.GetSize(), 0);
}

// Lets any queued batch go.
static void FlushBatches(platform::ManualClock& clock) {
  // The clock stands still unless moved, so it has to advance before the pump for timers to fall
  // due.
  clock.Advance(1000);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// The 0x0F01 parts among the bundles sent.
static std::vector<std::vector<BYTE>> TypeDataRequests(const BatchCapture& capture) {
  std::vector<std::vector<BYTE>> found;
  for (const SentBundle& bundle : capture.sent)
    for (int i = 0; i < bundle.Parts(); ++i) {
      std::vector<BYTE> part = bundle.Part(i);
      if (part.size() >= 2 && *(WORD*)part.data() == 0x0F01) found.push_back(part);
    }
  return found;
}

TEST_F(MainDataObjectTest, KnownMarketTypeAsksTheServerByTypeDataAndStillListsItsStocks) {
  platform::ManualClock clock;
  platform::ScopedClock scoped{clock};
  *GetLinkOptionBuffer() = 0;
  // Sends off whatever earlier tests queued before the capture starts, so that only this test's
  // requests are counted.
  FlushBatches(clock);
  BatchCapture capture;
  CMainDataObject data;
  StockItemInfo item;
  item.Clear();
  FillCode(item.code, 0x1101, "600001");
  ClearKnownMarketTypes();
  AddKnownMarketType(0x1101);
  CPtrArray stocks;
  int count = 5, index = -1;
  EXPECT_EQ(data.CollectScopeStocks(&item, &count, &stocks, &index), nullptr);
  // The type is withdrawn before the flush, so the request found below must come from the call
  // above.
  ClearKnownMarketTypes();
  FlushBatches(clock);
  // The market tables' rows stay: a page of the type is not left empty while nothing answers.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(stocks.GetSize(), 2);
  EXPECT_EQ(index, 2);
  std::vector<std::vector<BYTE>> asked = TypeDataRequests(capture);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(asked[0].size(), (size_t)TYPE_DATA_REQUEST_SIZE);
  EXPECT_EQ(0, memcmp(asked[0].data() + 8, &item.code, 8));
  int value;
  memcpy(&value, asked[0].data() + 280, 4);
  EXPECT_EQ(value, 8);

  // Once the type is no longer announced, the server is not asked again.
  stocks.RemoveAll();
  EXPECT_EQ(data.CollectScopeStocks(&item, &count, &stocks, &index), nullptr);
  FlushBatches(clock);
  EXPECT_EQ(count, 2);
  // The capture keeps everything since it was made, so a total still at 1 means that the second
  // call added no request.
  EXPECT_EQ(TypeDataRequests(capture).size(), 1u);
  DestroyRequestTimerWindow();
}

TEST_F(MainDataObjectTest, ReleaseMarketDataDeletesTheSectorCache) {
  m_folder.MakeFolder("Block");
  // The lengths are given because the header holds zero bytes. The second literal is split because
  // the hex escape would otherwise swallow the digits of 600000. Its bytes 01 11 are the market
  // type 0x1101, low byte first.
  m_folder.Write("Block/x.blk", std::string("\x78\x03\0\0", 4) + std::string("\x01\x11" "600000", 8));
  CodeInfo wanted;
  FillCode(wanted, 0x1101, "600000");
  CPtrArray* cache = CollectBlocksOfStock(nullptr, &wanted);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetSize(), 1);
  // The list behind cache is gone after this, so the check asks FreeBlockCache, not the old
  // pointer.
  ReleaseMarketData();
  EXPECT_EQ(FreeBlockCache(FALSE), 0);
}

TEST_F(MainDataObjectTest, StockLookupsAndDecimals) {
  CodeInfo unknown;
  FillCode(unknown, 0x1101, "123456");
  EXPECT_EQ(FindStockInfo(&unknown, 0), nullptr);
  // With 1 as second argument an unknown code falls back to 000001, the first row of market
  // 0x1100. A null code gets no fallback.
  CStockInfo* fallback = FindStockInfo(&unknown, 1);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(std::string(fallback->m_code.szCode, 6), "000001");
  EXPECT_EQ(FindStockInfo(nullptr, 1), nullptr);
  const struct {
    const char* code;
    SHORT decimals;
  } silver[] = {{"AGTD12", 0}, {"AGT+D", 0}, {"XAGUSD", 0}};
  for (const auto& c : silver) {
    CodeInfo code;
    FillCode(code, 0x4101, c.code);
    EXPECT_EQ(GetDisplayDecimals(&code), c.decimals) << c.code;
  }
}

TEST_F(MainDataObjectTest, TypeDataRequestLayout) {
  CodeInfo code;
  FillCode(code, 0x1101, "600000");
  // The caller owns the packet, which is an array and needs the array form of the pointer. The
  // first two bytes are 0x0F01, low byte first.
  std::unique_ptr<BYTE[]> packet(BuildTypeDataRequest(&code, 8, 7));
  EXPECT_EQ(packet[0], 0x01);
  EXPECT_EQ(packet[1], 0x0F);
  EXPECT_EQ(packet[2], 7);
  EXPECT_EQ(0, memcmp(packet.get() + 8, &code, 8));
  EXPECT_EQ(packet[16], 34);
  int value;
  memcpy(&value, packet.get() + 280, 4);
  EXPECT_EQ(value, 8);
  // The value fills bytes 280 to 283; everything behind it must be zero and not leftover heap
  // content.
  for (int i = 284; i < TYPE_DATA_REQUEST_SIZE; i++) ASSERT_EQ(packet[i], 0) << i;
  // Without a code the request carries the general market type 0x1000.
  std::unique_ptr<BYTE[]> general(BuildTypeDataRequest(nullptr, 9, 8));
  WORD market;
  memcpy(&market, general.get() + 8, 2);
  EXPECT_EQ(market, 0x1000);
}

TEST_F(MainDataObjectTest, CurrentScopeIsCopiedOrCleared) {
  StockScope scope;
  scope.SetName("自选");
  FillCode(scope.code, 0x1101, "600000");
  SetCurrentStockScope(&scope);
  EXPECT_STREQ(GetCurrentStockScope()->title, "自选");
  // Null resets the shared scope to an empty one; the getter still returns an object that can be
  // read.
  SetCurrentStockScope(nullptr);
  EXPECT_STREQ(GetCurrentStockScope()->title, "");
  EXPECT_EQ(GetCurrentStockScope()->code.wMarketType, 0);
}

}  // namespace
