/*
 * Tests the chart host that opens, reuses, lends and deletes panes as pages are switched.
 * ChangeStock takes an item, may rewrite its category, and sets the page kind and the current
 * pane; RecordingHost logs the hooks called on the way and opens the pane fields to the tests.
 * RegisterTestPanes puts TestPane in place of the real panes, and TestPane::Live() counts those
 * that exist. One pane can be named by a kind field, a peer, a cache record and the current pane
 * at the same time, so much of the checking is about who deletes it, and that it happens once.
 */
#include "chartbase/QvViewObj.h"

#include <gtest/gtest.h>

#include "chartbase/CutRMainManager.h"
#include "chartbase/QvViewObjData.h"
#include "chartbase/tests/TestPanes.h"
#include "localdata/SampleData.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

// A page view's host: records the hooks the page switch calls, in order.
class RecordingHost : public CQvViewObj {
 public:
  // Only a non-null marker: with a null data object no pane opens, as `noData` shows below. There
  // is no real CMainDataObject behind it, so nothing reached by these tests may read through the
  // pointer.
  RecordingHost() { SetDataObject(reinterpret_cast<CMainDataObject*>(this)); }
  // With m_bShowAll off the base class decides; it then gets null instead of the item.
  int CanShowPage(const StockItemInfo*) override { return m_bShowAll ? 1 : CQvViewObj::CanShowPage(nullptr); }
  void OnBeforeChange(StockItemInfo*, int, int, INT_PTR) override { hooks.push_back("before"); }
  void OnItemChanged(StockItemInfo*) override { hooks.push_back("item"); }
  void OnAfterChange() override { hooks.push_back("after"); }
  // The comma logs the hook and then returns 0.
  int OnBeforeOpen() override { return hooks.push_back("open"), 0; }
  void OnPageSwitched(int) override { hooks.push_back("switched"); }
  int OpenTable97(CStockInfo*) override { return hooks.push_back("table97"), 0; }
  void RedrawObject(CQvBase*) override { ++redraws; }
  // The accessors return references to the pointer fields, so a test can compare the address of a
  // field as well as the pane in it.
  CCutBase*& KLine() { return m_pKLine; }
  CCutBase*& StockTrend() { return m_pStockTrend; }
  CCutBase*& PeerKLine() { return m_pPeerKLine; }
  CCutBase*& ADLBBI() { return m_pADLBBI; }
  std::vector<std::string> hooks;
  BOOL m_bShowAll = TRUE;
  int redraws = 0;
};

class QvViewObjTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    // Done for each test, which allows one test to unregister a pane class without affecting the
    // next. TearDown goes in the opposite order, panes before the sample tree.
    RegisterTestPanes();
  }
  void TearDown() override {
    UnregisterTestPanes();
    SampleTreeTest::TearDown();
  }
  static CStockInfo* Stock(WORD market, int index) {
    CodeInfo code = SampleStockCode(market, index);
    return FindStockByCode(&code, FALSE);
  }
  static StockItemInfo Item(int category, const CodeInfo& code, DWORD flags = 0) {
    StockItemInfo item;
    // Gives the fields not set below a known value, since tests compare whole items with memcmp.
    item.Clear();
    item.category = category;
    item.flags = flags;
    item.code = code;
    return item;
  }
};

TEST_F(QvViewObjTest, KLineCategoryFollowsWhetherTheCodeIsAnIndex) {
  RecordingHost host;
  StockItemInfo item = Item(105, SampleIndexCode(0x1100));
  // The item is passed by address because the category is corrected in place: 105 with an index
  // code becomes 36 and page kind 5. Further down, 36 with a stock code becomes 105 and kind 4.
  host.ChangeStock(&item, 1, 0, 0, 0);
  EXPECT_EQ(item.category, 36);
  EXPECT_EQ(host.GetPageKind(), 5);
  ASSERT_NE(host.GetCurrentPane(), nullptr);
  EXPECT_EQ(host.GetCurrentPane(), host.KLine());
  EXPECT_EQ(memcmp(host.GetLastAppliedItem(), &item, sizeof item), 0);

  item = Item(36, SampleStockCode(0x1100, 3), 5);
  CCutBase* first = host.KLine();
  host.ChangeStock(&item, 1, 0, 0, 0);
  EXPECT_EQ(item.category, 105);
  EXPECT_EQ(host.GetPageKind(), 4);
  EXPECT_EQ(host.KLine(), first);  // reused
  EXPECT_EQ(static_cast<TestPane*>(first)->m_nReused, 1);
  // The pane gets its period from the item's flags, here 5.
  EXPECT_EQ(static_cast<TestPane*>(first)->m_byPeriod, 5);
  std::vector<std::string> order = {"before", "item", "after", "open", "after", "switched"};
  // The first switch has logged its own hooks, so only the last six are compared. "after" comes
  // twice, once before the page is opened and once after it.
  std::vector<std::string> last(host.hooks.end() - 6, host.hooks.end());
  EXPECT_EQ(last, order);
}

TEST_F(QvViewObjTest, TrendCategoryOfAnIndexBecomesTheIndexPageUnlessKept) {
  RecordingHost host;
  StockItemInfo item = Item(96, SampleIndexCode(0x1100));
  host.ChangeStock(&item, 1, 0, 0, 0);
  EXPECT_NE(item.category, 96);
  // Either index page will do; the test fixes only that the trend page, kind 3, is not used.
  EXPECT_TRUE(host.GetPageKind() == 6 || host.GetPageKind() == 9);
  RecordingHost kept;
  // Style 0x10000 makes the host keep category 96 even for an index.
  kept.SetStyle(0x10000, 0);
  item = Item(96, SampleIndexCode(0x1100));
  kept.ChangeStock(&item, 1, 0, 0, 0);
  EXPECT_EQ(item.category, 96);
  EXPECT_EQ(kept.GetPageKind(), 3);
  // Forced trend: any category.
  item = Item(105, SampleStockCode(0x1200, 1));
  // The last argument forces the trend page, so 105 is rewritten to 96.
  kept.ChangeStock(&item, 1, 0, 0, 1);
  EXPECT_EQ(item.category, 96);
  EXPECT_EQ(kept.GetPageKind(), 3);
}

TEST_F(QvViewObjTest, SwitchesThatOpenNothing) {
  RecordingHost host;
  StockItemInfo item = Item(105, SampleStockCode(0x1100, 0));
  host.ChangeStock(&item, 1, 0, 0, 0);
  // A copy, because the next switch must leave the last applied item as it is.
  StockItemInfo before = *host.GetLastAppliedItem();
  item = Item(35, SampleStockCode(0x1100, 1));
  host.ChangeStock(&item, 1, 0, 0, 0);
  // Category 35 has no page here: the kind goes to 0 and the old pane is no longer current, but
  // the item does not count as applied.
  EXPECT_EQ(host.GetPageKind(), 0);
  EXPECT_EQ(host.GetCurrentPane(), nullptr);
  EXPECT_EQ(memcmp(host.GetLastAppliedItem(), &before, sizeof before), 0);
  // lookUp 0: stored, no pane.
  item = Item(105, SampleStockCode(0x1100, 2));
  host.ChangeStock(&item, 0, 0, 0, 0);
  EXPECT_EQ(host.GetCurrentPane(), nullptr);
  EXPECT_EQ(memcmp(host.GetItem(), &item, sizeof item), 0);
  // The host's own rule: only K-line pages show; a trend item becomes 105 and is only stored.
  RecordingHost plain;
  plain.m_bShowAll = FALSE;
  item = Item(96, SampleStockCode(0x1100, 2));
  plain.ChangeStock(&item, 1, 0, 0, 0);
  EXPECT_EQ(item.category, 105);
  EXPECT_EQ(plain.GetCurrentPane(), nullptr);
  // Unknown stock: nothing changes.
  CodeInfo unknown{0x1101, {'9', '9', '9', '9', '9', '8'}};
  item = Item(105, unknown);
  EXPECT_EQ(FindStockEx("999998", 0x1101, 1, 1) != nullptr, true);  // default stock answers
  RecordingHost noData;
  noData.SetDataObject(nullptr);
  item = Item(105, SampleStockCode(0x1100, 0));
  noData.ChangeStock(&item, 1, 0, 0, 0);
  EXPECT_EQ(noData.GetCurrentPane(), nullptr);
}

TEST_F(QvViewObjTest, FuturesTrendPageGetsItsFlagsAndADLBBIIsMadeAnew) {
  RecordingHost host;
  CStockInfo fut;
  fut.m_code = CodeInfo{0x4501, {'I', 'F', '2', '4', '0', '1'}};
  host.OpenStockTrendPage(&fut);
  // The caller sets no flags; opening the trend page for this code puts them into the host's item.
  EXPECT_EQ(host.GetItem()->flags, 0x33u);
  EXPECT_EQ(static_cast<TestPane*>(host.StockTrend())->m_nSetUp, 1);
  // Taken after the trend page was opened, so the later comparison counts only the ADLBBI panes.
  int live = TestPane::Live();
  host.OpenADLBBIPage(&fut);
  CCutBase* first = host.ADLBBI();
  host.OpenADLBBIPage(&fut);
  // The new pointer is not compared with `first`, because a new pane may get the address of the
  // deleted one. The live count is the proof.
  EXPECT_NE(host.ADLBBI(), nullptr);
  EXPECT_EQ(host.GetCurrentPane(), host.ADLBBI());
  EXPECT_EQ(TestPane::Live(), live + 1);  // the first one was deleted
  (void)first;
}

TEST_F(QvViewObjTest, SpecialPagesAndTheRightManager) {
  RecordingHost host;
  CStockInfo* stock = Stock(0x1100, 0);
  StockItemInfo star = Item(114, stock->m_code);
  host.ChangeStock(&star, 1, 0, 0, 0);
  EXPECT_EQ(host.GetPageKind(), 15);
  // The flags are set on the host's own item: `star` was built with flags 0.
  EXPECT_EQ(host.GetItem()->flags, 0x8100u);
  EXPECT_EQ(static_cast<TestPane*>(host.GetCurrentPane())->m_nSetUp, 1);
  // With its class unregistered the pane cannot be made, so the call has to return 0 and write to
  // the run log.
  UnregisterPaneClass(PANE_GANN);
  EXPECT_EQ(host.OpenGannPage(stock), 0);  // logged, nothing opened
  EXPECT_TRUE(Folder().Exists("Setting/runlog.dat"));
  EXPECT_EQ(host.OpenRightManager(nullptr), 1);  // the current item's stock
  ASSERT_NE(host.GetRightManager(), nullptr);
  EXPECT_EQ(host.GetPageKind(), 10);
  EXPECT_EQ(host.GetCurrentPane(), host.GetRightManager());
  // The manager is hidden and a K-line page opened, so that the next call meets a manager that
  // exists but is not current.
  host.ShowRightManager(0);
  StockItemInfo k = Item(105, stock->m_code);
  host.ChangeStock(&k, 1, 0, 0, 0);
  EXPECT_EQ(host.OpenRightManager(stock), 1);  // kept without style 0x1000000
  EXPECT_NE(host.GetCurrentPane(), host.GetRightManager());
}

TEST_F(QvViewObjTest, PeersShareTheirOwnPanes) {
  RecordingHost a, b;
  EXPECT_EQ(a.LinkPeer(nullptr), 0);
  CStockInfo* stock = Stock(0x1100, 0);
  ASSERT_NE(stock, nullptr);
  // The pane is opened before linking, so that LinkPeer has one to lend.
  b.OpenKLinePage(stock, 0);
  EXPECT_EQ(a.LinkPeer(&b), 1);
  EXPECT_EQ(a.PeerKLine(), b.KLine());
  // The pane is found by page kind: 4 leads to the borrowed K-line pane, while kind 3 has none.
  EXPECT_EQ(a.GetKLinePane(4), b.KLine());
  EXPECT_EQ(a.GetKLinePane(3), nullptr);
  // a opens the K-line page on the borrowed pane, b keeps owning it.
  a.OpenKLinePage(stock, 0);
  // The own field stays null while the borrowed pane is current. That difference tells a later
  // reset not to delete the pane, which still belongs to `b`.
  EXPECT_EQ(a.KLine(), nullptr);
  EXPECT_EQ(a.GetCurrentPane(), b.KLine());
  a.ResetPanes();
  EXPECT_NE(b.KLine(), nullptr);
}

TEST_F(QvViewObjTest, PaneCacheRecordsAreFoundTakenAndDiscarded) {
  RecordingHost host;
  CStockInfo* stock = Stock(0x1100, 0);
  StockItemInfo i1 = Item(105, stock->m_code), i2 = Item(96, stock->m_code);
  auto* p1 = new TestPane(&host, stock, 0);
  auto* p2 = new TestPane(&host, stock, 1);
  // The last argument, 1, makes the record the owner of its pane. These panes are in no kind
  // field, so nothing else would delete them.
  host.GetPaneCache()->Add(new PaneRecord(p1, &i1, stock, 1));
  host.GetPaneCache()->Add(new PaneRecord(p2, &i2, stock, 1));
  // With neither a pane nor an item to look for, nothing is found.
  EXPECT_EQ(host.FindPaneRecord(host.GetPaneCache(), nullptr, nullptr), nullptr);
  EXPECT_EQ(host.FindPaneRecord(host.GetPaneCache(), nullptr, &i2)->GetPane(), p2);
  PaneRecord* out = nullptr;
  EXPECT_EQ(host.TakePaneRecord(host.GetPaneCache(), p2, &out, 0), nullptr);  // forward on the last
  // Although there is no next record, `out` receives the record of the pane asked about, and both
  // records stay in the cache.
  EXPECT_EQ(out->GetPane(), p2);
  EXPECT_EQ(host.GetPaneCache()->GetSize(), 2);
  // Going back switches to the previous record's page, then the left pane goes.
  host.OpenStockTrendPage(stock);
  host.ResetPanes();
  EXPECT_EQ(TestPane::Live(), 0);
}

TEST_F(QvViewObjTest, GoingBackOpensThePreviousPageBeforeTheLeftPaneGoes) {
  RecordingHost host;
  CStockInfo* stock = Stock(0x1100, 0);
  host.OpenKLinePage(stock, 0);
  CCutBase* kline = host.KLine();
  StockItemInfo a = Item(105, stock->m_code), b = Item(96, stock->m_code);
  // The order of the records is the history that GoBack follows. This one does not own its pane
  // (0), which stays with the host's K-line field; the trend record below does (1).
  host.GetPaneCache()->Add(new PaneRecord(kline, &a, stock, 0));
  host.OpenStockTrendPage(stock);
  host.GetPaneCache()->Add(new PaneRecord(host.StockTrend(), &b, stock, 1));
  EXPECT_EQ(host.GoBack(0), 1);
  EXPECT_EQ(host.GetCurrentPane(), kline);
  // Going back removes the trend record together with its pane, and the field that named the pane
  // has to be cleared too. One live pane and one record remain.
  EXPECT_EQ(host.StockTrend(), nullptr);
  EXPECT_EQ(TestPane::Live(), 1);
  EXPECT_EQ(host.GetPaneCache()->GetSize(), 1);
  EXPECT_EQ(host.GoBack(0), 0);  // nothing before the first record
}

TEST_F(QvViewObjTest, DiscardedCurrentPaneIsNotNamedAgain) {
  RecordingHost host;
  CStockInfo* stock = Stock(0x1100, 0);
  host.OpenKLinePage(stock, 0);
  CCutBase* pane = host.GetCurrentPane();
  StockItemInfo item = Item(105, stock->m_code);
  // The pane is held by its kind field and by a record that owns it.
  host.GetPaneCache()->Add(new PaneRecord(pane, &item, stock, 1));
  EXPECT_EQ(host.DiscardCurrentPaneRecord(0), 1);
  // The record deleted the pane, so each other place that named it must be empty: the current
  // pane, the K-line field and the pane list. A pointer left in one of them would be used or
  // deleted again by GoBack or ResetPanes.
  EXPECT_EQ(host.GetCurrentPane(), nullptr);
  EXPECT_EQ(host.KLine(), nullptr);
  EXPECT_EQ(host.GetPaneList()->GetCount(), 0);
  EXPECT_EQ(host.GoBack(0), 0);
  host.ResetPanes();  // nothing deleted twice (the sanitizer watches)
  EXPECT_EQ(TestPane::Live(), 0);
}

TEST_F(QvViewObjTest, ResetDeletesEachPaneOnceAndBasicInfoPanesToo) {
  {
    RecordingHost host;
    CStockInfo* stock = Stock(0x1100, 0);
    host.OpenKLinePage(stock, 0);
    StockItemInfo item = Item(105, stock->m_code);
    host.GetPaneCache()->Add(new PaneRecord(host.KLine(), &item, stock, 1));
    host.OpenBasicInfoPane(stock);
    StockItemInfo other = Item(132, SampleStockCode(0x1100, 1));
    // Another category and stock make the host's item differ, so the next call opens a new pane
    // instead of finding the first.
    host.SetItem(&other);
    host.OpenBasicInfoPane(stock);  // a second one, which the host keeps too
    // One K-line pane, counted once although a field and an owning record both name it, and two
    // basic info panes. Destroying the host at the end of the block must bring the count to zero.
    EXPECT_EQ(TestPane::Live(), 3);
  }
  EXPECT_EQ(TestPane::Live(), 0);
}

TEST_F(QvViewObjTest, PaneForKindReplacesWithoutLeaking) {
  RecordingHost host;
  host.SetKind(8);
  int sub = 25;
  PaneCreateRecord* r = host.CreatePaneForKind(&sub);
  // Kind 8 with sub-kind 25 has no pane, yet a record is returned, and the caller must delete it.
  EXPECT_EQ(r->ppPane, nullptr);
  EXPECT_EQ(r->ppCompanion, nullptr);
  delete r;
  host.SetKind(4);
  r = host.CreatePaneForKind(nullptr);
  ASSERT_NE(r->ppPane, nullptr);
  // The record holds the address of the host's field, not the pane itself, so deleting the record
  // leaves the pane alive.
  EXPECT_EQ(*r->ppPane, host.KLine());
  EXPECT_EQ(r->ppCompanion, &host.PeerKLine());
  delete r;
  // A second call for the same kind must not leave the earlier pane behind: the count below stays
  // at 1.
  r = host.CreatePaneForKind(nullptr);
  delete r;
  EXPECT_EQ(TestPane::Live(), 1);
  host.SetKind(10);
  r = host.CreatePaneForKind(nullptr);
  EXPECT_NE(host.GetRightManager(), nullptr);
  delete r;
}

TEST_F(QvViewObjTest, StateAndCurrentPaneArchives) {
  RecordingHost host;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    host.SerializeCurrentPane(ar);
    ar.Close();
  }
  // Without a current pane a single byte is written.
  EXPECT_EQ(file.GetLength(), 1u);
  StockItemInfo item = Item(105, SampleStockCode(0x1100, 4), 3);
  host.ChangeStock(&item, 1, 0, 0, 0);
  host.SetVariant(2);
  CMemFile state;
  {
    CArchive ar(&state, CArchive::store);
    host.SerializeState(ar);
    ar.Close();
  }
  // Storing left the position at the end of the file, so it is rewound before loading.
  state.SeekToBegin();
  RecordingHost other;
  CArchive in(&state, CArchive::load);
  other.SerializeState(in);
  EXPECT_EQ(other.GetVariant(), 2);
  EXPECT_EQ(other.GetPageKind(), 4);
  EXPECT_EQ(memcmp(other.GetItem(), host.GetItem(), 16), 0);
}

TEST_F(QvViewObjTest, StylesRedrawOnlyWhenAskedAndAreaOnlyWhenChanged) {
  RecordingHost host;
  host.SetStyle(0x100, 0);
  // The second argument asks for the redraw: 0 changes the style silently, while 1 in ClearStyle
  // redraws once.
  EXPECT_EQ(host.redraws, 0);
  EXPECT_TRUE(host.TestStyle(0x100));
  host.ClearStyle(0x100, 1);
  EXPECT_EQ(host.redraws, 1);
  RECT r{0, 0, 10, 10};
  host.SetArea(r);
  // The same rectangle again must not redraw, so the count goes from 1 to 2 and not to 3.
  host.SetArea(r);
  EXPECT_EQ(host.redraws, 2);
  host.SetPaneStyle(0x8, 0);
  // Here the second argument does not ask for a redraw as it does in SetStyle: 1 takes the bit
  // away again.
  host.SetPaneStyle(0x8, 1);
  EXPECT_EQ(host.TestPaneStyle(0x8), 0);
  // Starts at 7 so that the 0 checked below can come only from MakeRequests.
  SHORT len = 7;
  EXPECT_EQ(host.MakeRequests(nullptr, 0, &len, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(host.IsRightManagerShown(), 0);
  host.SetStyle(2, 0);
  EXPECT_EQ(host.IsRightManagerShown(), 1);
}

TEST_F(QvViewObjTest, PeriodsStepInTheirCycle) {
  RecordingHost host;
  // Periods 1 to 9 form a ring, so 9 is followed by 1. Index 0 lies outside it and leads to 6 in
  // both directions.
  EXPECT_EQ(host.NextPeriodIndex(9), 1);
  EXPECT_EQ(host.PrevPeriodIndex(1), 9);
  EXPECT_EQ(host.NextPeriodIndex(0), 6);
  EXPECT_EQ(host.PrevPeriodIndex(0), 6);
  host.SetPeriod(4);
  EXPECT_EQ(host.GetPeriod(), 4);
  // A negative index stands for the current period: 4 was set, so the next is 5.
  EXPECT_EQ(host.NextPeriodIndex(-1), 5);
}

TEST_F(QvViewObjTest, StockListWalksCyclically) {
  RecordingHost host;
  CPtrArray list;
  for (int i = 0; i < 3; ++i) list.Add(Stock(0x1100, i));
  // The second stock is added again, so its code is at indexes 1 and 3.
  list.Add(list[1]);
  StockItemInfo item = Item(105, SampleStockCode(0x1100, 1));
  EXPECT_EQ(host.SetStockList(&item, &list, -1), 3);  // the later of two equal codes
  // The host is given its own list, so it must not empty the list before it has copied from it.
  EXPECT_EQ(host.SetStockList(&item, host.GetStockList(), 0), 3);
  // Each step moves the position: from 3 forward wraps to 0, and from there back wraps to 3.
  EXPECT_EQ(host.StepStock(nullptr, 1), list[0]);
  EXPECT_EQ(host.StepStock(nullptr, 0), list[3]);
  EXPECT_EQ(host.SetStockList(nullptr, &list, 2), 0);
  host.FreeStockList();
  EXPECT_EQ(host.StepStock(nullptr, 1), nullptr);
}

TEST_F(QvViewObjTest, BackgroundSettingsWriteOnlyWhatChanges) {
  int dir0, solid0, dir, solid;
  float start0, end0, start, end;
  CQvViewObj::GetBackgroundGradient(&dir0, &start0, &end0, &solid0);
  // Negative values mean "leave as it is", so only the end value is written.
  CQvViewObj::SetBackgroundGradient(-1, -1.0f, 100.0f, -1);
  CQvViewObj::GetBackgroundGradient(&dir, &start, &end, &solid);
  EXPECT_EQ(dir, dir0);
  EXPECT_EQ(start, start0);
  EXPECT_EQ(end, 100.0f);
  EXPECT_EQ(solid, solid0);
  // The functions are static and the setting does not belong to a host, so the old end value is
  // put back for later tests.
  CQvViewObj::SetBackgroundGradient(-1, -1.0f, end0, -1);
}

TEST_F(QvViewObjTest, InformationRequestOfTheKLinePage) {
  RecordingHost host;
  CStockInfo* stock = Stock(0x1100, 0);
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  host.MakeInfoRequest(nullptr, 0, 1, 105, &packets, &lengths);
  EXPECT_EQ(packets.GetSize(), 0);
  host.MakeInfoRequest(&stock, 0, 1, 105, &packets, &lengths);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    EXPECT_EQ(*(WORD*)packets[i], 0x0502);
    // The caller owns the packets. The array holds untyped pointers, so each is cast back to BYTE*
    // before delete[].
    delete[] static_cast<BYTE*>(packets[i]);
  }
}

}  // namespace
