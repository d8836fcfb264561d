// The multi page: ranking answers split among the lists by their counts (never past the answer),
// ranking requests, stock paging through the panes, its page-file record, and two multi pages
// keeping their own panes.
#include <cstring>

#include "PagesFixture.h"
#include "chartbase/IntradayDayPane.h"
#include "chartbase/QvDrawObj.h"
#include "pages/QvSplitterWnd.h"
#include "chartbase/PublicData.h"
#include "companions/RecvSend/CommNotice.h"
#include "pages/Ranking.h"
#include "pages/ViewMulti.h"

namespace {

// A ranking answer: head (type, serial, mask, count, minutes) and `entries` entries of 16 bytes,
// entry i holding the value i.
std::string RankingAnswer(int mask, int count, int entries, int minutes = 0, int serial = 0) {
  // entries sets how much data follows while count is only claimed in the head, so a test can make
  // the two disagree. With entries = 10 the string is RANKING_HEAD + 160 bytes long whatever count
  // says.
  std::string data(RANKING_HEAD, '\0');
  data[0] = 0x05, data[1] = 0x02, data[2] = (char)serial;
  // Mask and count go in low byte first. Mask 0x8001 becomes the bytes 01 80, which read back as a
  // signed 16-bit number is negative.
  data[16] = (char)(mask & 0xFF), data[17] = (char)(mask >> 8);
  data[18] = (char)(count & 0xFF), data[19] = (char)(count >> 8);
  data[22] = (char)minutes;
  for (int i = 0; i < entries; i++) {
    RankingAnswerEntry e{};
    e.market = 0x1101;
    std::memcpy(e.code, "600000", 6);
    // Because the value equals the position in the answer, the first value of a part tells where
    // in the answer that part was taken from.
    e.value = i;
    data.append(reinterpret_cast<const char*>(&e), sizeof e);
  }
  return data;
}

// One call of the splitter's callback. firstValue is -1 when the part has no entries, which no
// real entry can hold since values start at 0.
struct Part {
  WORD mask;
  int entries;
  int firstValue;
};

// Collects the parts in the order they are handed out; an answer that is refused gives an empty
// vector.
std::vector<Part> Split(const std::string& answer) {
  std::vector<Part> parts;
  SplitRankingAnswer(reinterpret_cast<const BYTE*>(answer.data()), (int)answer.size(),
                     [&](WORD mask, const BYTE* part, int length) {
                       const int n = RankingPartEntries(part, length);
                       int first = -1;
                       // The value is the four bytes at offset 12 of the 16-byte entry. It is
                       // copied with memcpy because a byte buffer gives no int alignment.
                       if (n) std::memcpy(&first, part + RANKING_HEAD + 12, 4);
                       // A part carries a head of its own, whose mask must name the same list as
                       // the callback's argument.
                       EXPECT_EQ(part[16] | (part[17] << 8), mask);
                       parts.push_back({mask, n, first});
                     });
  return parts;
}

}  // namespace

TEST(RankingAnswer, EachListTakesItsOwnEntriesInMaskOrder) {
  // Mask 0x0005 has bits 0 and 2 set, and count is per list: entries 0 to 9 go to 0x0001 and 10 to
  // 19 to 0x0004, so the second part starts with the value 10.
  const std::vector<Part> parts = Split(RankingAnswer(0x0005, 10, 20));
  // The size is asserted, not just expected, because the lines below index both parts.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].mask, 0x0001);
  EXPECT_EQ(parts[0].entries, 10);
  EXPECT_EQ(parts[0].firstValue, 0);
  EXPECT_EQ(parts[1].mask, 0x0004);
  EXPECT_EQ(parts[1].entries, 10);
  EXPECT_EQ(parts[1].firstValue, 10);
}

TEST(RankingAnswer, CountsAreCheckedAgainstTheAnswerLength) {
  struct Case {
    const char* what;
    std::string answer;
    // The number of callbacks, not of entries. With mask 0x0003, ten entries a list and 15 in the
    // answer, the first list takes ten and the five left are too few for the second, so one part
    // comes out.
    size_t parts;
  } cases[] = {
      {"a count that runs past the answer hands out nothing", RankingAnswer(0x0001, 30, 10), 0},
      {"a second list cut short stops after the first", RankingAnswer(0x0003, 10, 15), 1},
      {"a huge count hands out nothing", RankingAnswer(0x01FF, 0xFFFF, 4), 0},
      {"a short head is no answer", std::string(10, '\0'), 0},
      {"a negative mask is no answer", RankingAnswer(0x8001, 1, 2), 0},
      {"all nine lists whole", RankingAnswer(0x01FF, 2, 18), 9},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.answer).size(), c.parts) << c.what;
}

TEST(RankingRequest, AsksRowsThatFitTheGridForTheMarket) {
  EXPECT_EQ(RankingRowsWanted(200, 20, TRUE), 8);  // (199.5 / 20) - 1
  // Without the row taken off, 199.5 / 20 = 9.975 is cut down to 9.
  EXPECT_EQ(RankingRowsWanted(200, 20, FALSE), 9);
  EXPECT_EQ(RankingRowsWanted(30, 20, TRUE), 9);   // 0 rows becomes 9
  // A row height of 0 cannot be divided by, so it gets the same 9 as a grid with no room.
  EXPECT_EQ(RankingRowsWanted(200, 0, TRUE), 9);

  const RankingRequest r = BuildRankingRequest(0x1141, 7, 0x1234, 8, 0x01);
  // The request is compared byte by byte at fixed offsets, so a member that moves or gains padding
  // fails here although the code still compiles.
  const BYTE* b = reinterpret_cast<const BYTE*>(&r);
  EXPECT_EQ(b[0] | (b[1] << 8), 0x0205);
  EXPECT_EQ(b[2], 7);
  EXPECT_EQ(b[8] | (b[9] << 8), 0x1301);  // bit 0x40 asks the whole A-share market
  EXPECT_EQ(b[16], 2);
  EXPECT_EQ(b[20] | (b[21] << 8), 0x1301);
  EXPECT_EQ(b[22], 8);
  // Bits 0 to 8 are set, which asks for the nine lists in one request.
  EXPECT_EQ(b[24] | (b[25] << 8), 0x01FF);
  EXPECT_EQ(b[26], 1);
  // 0x1201 does not have bit 0x40, so the market goes out as it was given.
  EXPECT_EQ(BuildRankingRequest(0x1201, 0, 0, 9, 0).market, 0x1201);
}

TEST(RankingTable, MinuteTitlesFollowTheLastAnswer) {
  RankingEntry table[RANKING_LISTS];
  InitRankingTable(table);
  EXPECT_EQ(table[8].mask, 0x0100);
  // A slot is not the bit number of its mask: slot 3 holds 0x0002, which is bit 1. Code that looks
  // for a list must compare masks and not index by bit.
  EXPECT_EQ(table[3].mask, 0x0002);
  SetRankingTitles(table, 5);
  EXPECT_EQ(table[1].title, CString("5分钟涨幅排名"));
  EXPECT_EQ(table[4].title, CString("5分钟跌幅排名"));
  // Zero minutes brings the general titles back, so the 5 of the earlier call does not stay on
  // screen.
  SetRankingTitles(table, 0);
  EXPECT_EQ(table[1].title, CString("快速涨幅排名"));
  EXPECT_EQ(table[4].title, CString("快速跌幅排名"));
}

TEST(MultiPaging, PageKeysStepTheFirstItemByThePaneCount) {
  // The step is the pane count, wrapped by the item count: 0 + 9 = 9, then 9 + 9 = 18 less 12 is
  // 6, and backwards 0 - 9 + 12 = 3.
  EXPECT_EQ(CViewMulti::StepFirstItem(0, 9, 12, TRUE), 9);
  EXPECT_EQ(CViewMulti::StepFirstItem(9, 9, 12, TRUE), 6);
  EXPECT_EQ(CViewMulti::StepFirstItem(0, 9, 12, FALSE), 3);
  EXPECT_EQ(CViewMulti::StepFirstItem(4, 9, 9, TRUE), 4);   // as many items as panes
  EXPECT_EQ(CViewMulti::StepFirstItem(1, 9, 5, FALSE), 1);  // fewer
  // With no panes there is no step to take, and the first item stays.
  EXPECT_EQ(CViewMulti::StepFirstItem(0, 0, 5, TRUE), 0);
}

TEST(MultiAdjustment, ForwardToggles) {
  // 29925 asks for forward (0x40000) and 29926 for backward (0xC0000). Forward given twice ends at
  // 0.
  const DWORD on = CViewMulti::NextAdjustBits(29925, 0);
  EXPECT_EQ(on, 0x40000u);
  EXPECT_EQ(CViewMulti::NextAdjustBits(29925, on), 0u);
  EXPECT_EQ(CViewMulti::NextAdjustBits(29926, 0), 0xC0000u);
  // 0xC0000 contains the bit 0x40000, so the toggle must compare both bits. A test of that bit
  // alone would take backward for forward and answer 0.
  EXPECT_EQ(CViewMulti::NextAdjustBits(29925, 0xC0000), 0x40000u);  // backward becomes forward
  EXPECT_EQ(CViewMulti::NextAdjustBits(29928, 0xC0000), 0u);
  // A command that is none of the adjustment commands leaves the bits as they were.
  EXPECT_EQ(CViewMulti::NextAdjustBits(1, 0x40000), 0x40000u);
}

// Fixture with a group of twelve stocks, 600000 to 600011. That is three more than the nine panes
// of the 3 x 3 grid, so paging has to wrap round the end of the group.
class MultiPageTest : public PagesTest {
 protected:
  // A multi page laid out for several stocks over the group.
  CViewMulti* StocksPage(CPtrArray* group) {
    CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti));
    CViewMulti* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
    StockItemInfo target{};
    target.category = 96;
    // The class passed here is the class of the panes, which is why tests may cast the panes to
    // it. The target travels as its address inside the INT_PTR argument, and the group supplies
    // the items to spread over the panes.
    view->ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), 29856, (INT_PTR)&target, group);
    return view;
  }
  // m_group holds bare pointers to these elements, so the array has to live as long as the group
  // does.
  CStockInfo m_stocks[12];
  CPtrArray m_group;
  void SetUp() override {
    PagesTest::SetUp();
    for (int i = 0; i < 12; i++) {
      m_stocks[i].m_code.wMarketType = 0x1101;
      char code[8];
      snprintf(code, sizeof code, "6000%02d", i);
      // Six characters are copied without the terminator, so readers of szCode must give the
      // length 6 themselves.
      std::memcpy(m_stocks[i].m_code.szCode, code, 6);
      m_group.Add(&m_stocks[i]);
    }
    // Once another test has built the display options, the multi-stock layout option is there:
    // it gives the 3 x 3 grid these tests lay out without it.
    if (COptionItem* layout = GetPublicData()->GetOptionItem(26187)) layout->text = "3*3";
  }
};

TEST_F(MultiPageTest, TwoMultiPagesKeepTheirOwnPanes) {
  CViewMulti* first = StocksPage(&m_group);
  ASSERT_EQ(first->GetMode(), MULTI_STOCKS);
  ASSERT_EQ(first->GetPanes().GetSize(), 9);
  ASSERT_EQ(first->GetItemCount(), 12);
  CPtrArray before;
  // The pointers are copied before the second page exists, so a later change to the first page's
  // list shows up as a difference from this snapshot.
  before.Copy(first->GetPanes());

  CViewMulti* second = StocksPage(&m_group);
  ASSERT_EQ(second->GetPanes().GetSize(), 9);
  for (INT_PTR i = 0; i < 9; i++) {
    EXPECT_EQ(first->GetPanes()[i], before[i]);
    EXPECT_NE(first->GetPanes()[i], second->GetPanes()[i]);
    // IsChild accepts a descendant at any depth, so the check also holds for panes that sit inside
    // splitter windows.
    EXPECT_TRUE(::IsChild(first->m_hWnd, static_cast<CWnd*>(first->GetPanes()[i])->m_hWnd));
  }
  // Pane k shows item k; Page Down moves every pane on by nine, wrapping.
  auto paneCode = [&](int k) {
    return CString(static_cast<CViewCutPage*>(first->GetPanes()[k])->GetItem()->code.szCode, 6);
  };
  EXPECT_EQ(paneCode(0), CString("600000"));
  EXPECT_EQ(paneCode(8), CString("600008"));
  first->OnKeyDown(VK_NEXT, 1, 0);
  EXPECT_EQ(first->GetFirstItem(), 9);
  EXPECT_EQ(paneCode(0), CString("600009"));
  // The first item is now 9, so pane 3 shows item (9 + 3) - 12 = 0, the start of the group again.
  EXPECT_EQ(paneCode(3), CString("600000"));
  // The other page did not move.
  EXPECT_EQ(second->GetFirstItem(), 0);
  // Page Down in one of its panes pages the whole page.
  static_cast<CViewMulti*>(second->GetPanes()[4])->OnKeyDown(VK_NEXT, 1, 0);
  EXPECT_EQ(second->GetFirstItem(), 9);
}

TEST_F(MultiPageTest, NamesFollowTheMode) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti));
  CViewMulti* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
  const struct {
    int mode;
    const char* name;
  } cases[] = {{512, "多股票组合"}, {1024, "多分时组合"}, {2048, "多周期组合"}, {4096, "多图组合"}, {0, "多图组合"}};
  for (const auto& c : cases) {
    // The mode word alone decides the name; no layout is applied here. A mode of 0 gets the same
    // name as 4096.
    view->SetFigureKindWord(c.mode);
    EXPECT_EQ(view->GetTableState(), CString(c.name)) << c.mode;
  }
}

TEST_F(MultiPageTest, TheModeAndSavedStockSurviveThePageFile) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti), &frame);
  CViewMulti* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
  StockItemInfo target{};
  target.category = 96;
  view->ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), 29856, (INT_PTR)&target, &m_group);
  ASSERT_TRUE(doc->OnSaveDocument(Win("SelfDir\\multi.qte").c_str()));
  const std::string saved = m_folder.Read("SelfDir/multi.qte");
  // The mode word and the saved stock close the view's record (before no frame record).
  CMemFile memory;
  {
    CArchive ar(&memory, CArchive::store);
    // The stock is written to memory only to learn how many bytes its record takes, so the test
    // does not fix that size as a number.
    m_stocks[0].Serialize(ar);
  }
  // The archive was closed at the end of the block above, which flushed its buffer; measured
  // earlier, the length could come out too short.
  const size_t stockBytes = (size_t)memory.GetLength();
  ASSERT_GT(saved.size(), 4u + stockBytes);
  const std::string tail = saved.substr(saved.size() - 4 - stockBytes);
  // 512 is 0x00000200, stored low byte first as 00 02 00 00. The length 4 is given because the
  // text starts with a null byte.
  EXPECT_EQ(tail.substr(0, 4), std::string("\0\2\0\0", 4));

  // A fresh page that had no layout command, so the mode and stock checked below can come only
  // from the file.
  CQvDoc* reader = MakePage(1, RUNTIME_CLASS(CViewMulti));
  ASSERT_TRUE(reader->OnOpenDocument(Win("SelfDir\\multi.qte").c_str()));
  CViewMulti* read = static_cast<CViewMulti*>(ViewOf(reader, 0));
  EXPECT_EQ(read->GetMode(), MULTI_STOCKS);
  EXPECT_EQ(CString(read->GetSavedStock().m_code.szCode, 6), CString("600000"));
}

namespace {

// The stub below is a free function, so its result and the ids it was asked for pass through these
// globals.
CFrameWnd* g_techFrame = nullptr;
std::vector<int> g_openedIds;
// Stands in for opening a template page: it notes the id and hands back the frame the test has
// prepared.
CFrameWnd* OpenTech(int id, int, INT_PTR, const void*) {
  g_openedIds.push_back(id);
  return g_techFrame;
}

TEST_F(MultiPageTest, ADoubleClickOpensThePanesTargetOnTheTechnicalPage) {
  CTestPageFrame* techFrame = nullptr;
  CQvDoc* techDoc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &techFrame);
  techFrame->m_views.Add(ViewOf(techDoc, 0));
  g_techFrame = techFrame;
  g_openedIds.clear();
  GetPageLayerServices().openTemplatePage = OpenTech;
  CViewMulti* page = StocksPage(&m_group);
  // Pane 2 shows item 2 of the group, hence the code 600002 expected at the end.
  auto* pane = static_cast<CViewMulti*>(page->GetPanes()[2]);
  pane->OnLButtonDblClk(0, CPoint(5, 5));
  // The services go back to their defaults before the first assertion, because a failing ASSERT
  // leaves the test at once and would otherwise leave the stub in place for later tests.
  GetPageLayerServices() = PageLayerServices();
  ASSERT_FALSE(g_openedIds.empty());
  EXPECT_EQ(g_openedIds.back(), -1);
  EXPECT_TRUE(g_bOpenedFromMultiPage);
  // The stock is looked up on the technical page's own view, which shows that the pane's target
  // was carried over to it.
  EXPECT_EQ(CString(ViewOf(techDoc, 0)->GetItem()->code.szCode, 6), CString("600002"));
}

// The several-days page: one day a pane, counted back from the latest so that the last pane shows
// it; every pane's page is told its day.
class CDayPage : public CCutBase, public CIntradayDayPane {
 public:
  void SetHistoryDay(int dayOffset) override { m_nDay = dayOffset; }
  // 99 lies outside the days handed out (-8 to 0), so a pane that was not told its day is noticed.
  int m_nDay = 99;
};

// A pane whose current page is its own m_page, where the test can read the day. It is declared
// DYNCREATE so that the layout command can create it from its runtime class.
class CDayPaneView : public CViewCutPage {
  DECLARE_DYNCREATE(CDayPaneView)
 public:
  CDayPaneView() { m_pCurrentPane = &m_page; }
  // The member m_page is destroyed before the base destructor runs, so the pointer to it is
  // cleared first and the base finds no dead page.
  ~CDayPaneView() override { m_pCurrentPane = nullptr; }
  void ResetFigures() override {}
  CDayPage m_page;
};
IMPLEMENT_DYNCREATE(CDayPaneView, CViewCutPage)

TEST_F(MultiPageTest, SeveralDaysPanesShowOneDayEachEndingWithTheLatest) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti));
  CViewMulti* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
  StockItemInfo target{};
  target.category = 96;
  target.code = m_stocks[0].m_code;
  view->ApplyLayoutCommand(RUNTIME_CLASS(CDayPaneView), 29856, (INT_PTR)&target, &m_group);
  ASSERT_NE(view->GetSplitter(), nullptr);
  // The mode is set by hand after the layout, then AfterLayoutChange is called so that the days
  // are handed out under this mode.
  view->SetFigureKindWord(MULTI_DAYS);
  view->AfterLayoutChange(29856, (INT_PTR)&target, 29856, &m_group);
  const int rows = view->GetSplitter()->GetRowCount(), columns = view->GetSplitter()->GetColumnCount();
  ASSERT_EQ(rows * columns, 9);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      auto* pane = static_cast<CDayPaneView*>(view->GetSplitter()->GetPane(r, c));
      // On a 3 x 3 grid the first pane gets (0 - 3) * 3 + 0 + 1 = -8 and the last (2 - 3) * 3 + 2
      // + 1 = 0, the latest day.
      EXPECT_EQ(pane->m_page.m_nDay, (r - rows) * columns + c + 1) << r << "," << c;
    }
  EXPECT_EQ(static_cast<CDayPaneView*>(view->GetSplitter()->GetPane(rows - 1, columns - 1))->m_page.m_nDay, 0);
  EXPECT_EQ(view->GetTableState(), CString("多分时组合"));
}

}  // namespace

namespace {

// A pane of a several-stocks page whose chart page records its keys.
class CZoomPage : public CCutBase {
 public:
  int OnKeyInput(UINT key, UINT, UINT) override {
    m_keys.push_back(key);
    return 1;
  }
  std::vector<UINT> m_keys;
};

// Derives from CViewMulti so that the real key handling runs, while GetCurrentPane hands it a page
// that merely notes the keys.
class CZoomPane : public CViewMulti {
  DECLARE_DYNCREATE(CZoomPane)
 public:
  CCutBase* GetCurrentPane() override { return &m_page; }
  void ResetFigures() override {}
  CZoomPage m_page;
};
IMPLEMENT_DYNCREATE(CZoomPane, CViewMulti)

CFrameWnd* g_multiFrame = nullptr;
// The service expects a function, so the frame to answer with is kept in the global above.
CFrameWnd* MultiFrame() { return g_multiFrame; }

}  // namespace

TEST_F(MultiPageTest, UpAndDownInOnePaneZoomEveryPaneOfASeveralStocksPage) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewMulti), &frame);
  CViewMulti* view = static_cast<CViewMulti*>(ViewOf(doc, 0));
  StockItemInfo target{};
  target.category = 96;
  view->ApplyLayoutCommand(RUNTIME_CLASS(CZoomPane), 29856, (INT_PTR)&target, &m_group);
  ASSERT_EQ(view->GetPanes().GetSize(), 9);
  // The page frame's current view is the multi page, as in the terminal.
  g_multiFrame = frame;
  GetPageLayerServices().activeFrame = MultiFrame;
  // The two keys start in different panes, 4 and 0, so the result cannot depend on which pane has
  // the focus.
  static_cast<CZoomPane*>(view->GetPanes()[4])->OnKeyDown(VK_UP, 1, 0);
  static_cast<CZoomPane*>(view->GetPanes()[0])->OnKeyDown(VK_DOWN, 1, 0);
  // Cleared before the loop, whose ASSERT may leave the test early while the frame pointer is
  // still set.
  GetPageLayerServices().activeFrame = nullptr;
  g_multiFrame = nullptr;
  for (INT_PTR k = 0; k < 9; k++) {
    const std::vector<UINT>& keys = static_cast<CZoomPane*>(view->GetPanes()[k])->m_page.m_keys;
    // Exactly two keys: a pane that passes its key on to the others must not get it a second time
    // itself.
    ASSERT_EQ(keys.size(), 2u) << k;
    EXPECT_EQ(keys[0], (UINT)VK_UP) << k;
    EXPECT_EQ(keys[1], (UINT)VK_DOWN) << k;
  }
}
