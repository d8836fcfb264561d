// The template views: found by class name from page files, the comparison view's page types, and
// the report views' title bar taking its room above the page.
#include <cstring>
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "market/Records.h"
#include "pages/SuperTitle.h"
#include "globals/Messages.h"
#include "pages/ViewFamily.h"
#include "pages/ViewRight.h"

namespace {

TEST(ViewFamilyTest, PageFilesNameOnlyTheTemplateViews) {
  EXPECT_EQ(FindViewClassByName("CViewQuote"), RUNTIME_CLASS(CViewQuote));
  EXPECT_EQ(FindViewClassByName("CViewDetail"), RUNTIME_CLASS(CViewDetail));
  EXPECT_EQ(FindViewClassByName("CViewCutPage"), nullptr);
  EXPECT_NE(FindViewClassByName("CViewMulti"), nullptr);
  EXPECT_NE(FindViewClassByName("CViewRight"), nullptr);
  EXPECT_NE(FindViewClassByName("CViewInfo"), nullptr);
  EXPECT_NE(FindViewClassByName("CViewMenuPage"), nullptr);
  EXPECT_EQ(FindViewClassByName("cviewquote"), nullptr);
  EXPECT_EQ(FindViewClassByName(nullptr), nullptr);
}

TEST_F(PagesTest, TheComparisonViewShowsIndicesAndSharesOnTheirOwnPages) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCompare));
  auto* view = static_cast<CViewCompare*>(ViewOf(doc, 0));
  StockItemInfo index;
  index.code = CodeInfo{0x1100, {'0', '0', '0', '0', '0', '1'}};
  view->ChangeStock(&index, 1, 1, 0, 0);
  EXPECT_EQ(index.category, 36);
  StockItemInfo share;
  share.code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '0'}};
  view->ChangeStock(&share, 1, 1, 0, 0);
  EXPECT_EQ(share.category, 105);
}

TEST_F(PagesTest, TheDetailViewsTitleBarSitsAboveItsPage) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewDetail));
  auto* view = static_cast<CViewDetail*>(ViewOf(doc, 0));
  ASSERT_NE(view->GetTitleBar(), nullptr);
  view->MoveWindow(0, 0, 400, 300);
  CRect title;
  view->GetTitleBar()->GetWindowRect(&title);
  view->ScreenToClient(&title);
  EXPECT_EQ(title.top, 0);
  EXPECT_EQ(title.Width(), 400);
  CRect page;
  view->GetPageRect(&page);
  EXPECT_EQ(page.top, title.Height());
  EXPECT_EQ(page.bottom, 300);
}

}  // namespace

namespace {

class CAskingView : public CViewBlockPage {
  DECLARE_DYNCREATE(CAskingView)
 public:
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override {
    m_nAsked++;
    if (length) *length = 0;
    return nullptr;
  }
  int m_nAsked = 0;
};
IMPLEMENT_DYNCREATE(CAskingView, CViewBlockPage)

TEST_F(PagesTest, ABlockPaneCollectsThePageOrOnlyItself) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(3, RUNTIME_CLASS(CAskingView), &frame);
  auto* own = static_cast<CAskingView*>(ViewOf(doc, 0));
  auto* other = static_cast<CAskingView*>(ViewOf(doc, 1));
  EXPECT_EQ(own->LinkUnitsToStock(41, nullptr, 0), 3);
  EXPECT_EQ(own->m_nAsked, 1);
  EXPECT_EQ(other->m_nAsked, 0);
  own->LinkUnitsToStock(13, nullptr, 0);
  EXPECT_EQ(own->m_nAsked, 1);
  EXPECT_EQ(other->m_nAsked, 1);
  own->LinkUnitsToStock(34, nullptr, 0);
  EXPECT_EQ(own->m_nAsked, 2);
  EXPECT_EQ(other->m_nAsked, 2);
}

// A box that records the stocks it is given and the request rounds it is asked for.
class CLinkingView : public CViewCutPage {
  DECLARE_DYNCREATE(CLinkingView)
 public:
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override {
    m_nAsked++;
    if (length) *length = 0;
    return nullptr;
  }
  int SetTargetStock(const void* entry, DWORD flags, INT_PTR target, CPtrArray*) override {
    CodeInfo code;
    std::memcpy(&code, static_cast<const BYTE*>(entry) + 4, sizeof code);
    m_taken.push_back(std::string(code.szCode, 6));
    m_flags = flags;
    m_targetCategory = reinterpret_cast<const StockItemInfo*>(target)->category;
    return 1;
  }
  int m_nAsked = 0;
  std::vector<std::string> m_taken;
  DWORD m_flags = 99;
  int m_targetCategory = -1;
};
IMPLEMENT_DYNCREATE(CLinkingView, CViewCutPage)

// A stock offered to a box goes to every unit of the page (13 and 34), with the requests of the
// other units (13), or of those and the box itself (34, and 41, which gives no stock).
TEST_F(PagesTest, AStockOfferedToABoxGoesToTheLinkedUnits) {
  CQvDoc* doc = MakePage(3, RUNTIME_CLASS(CLinkingView));
  CLinkingView* views[3];
  for (int i = 0; i < 3; i++) {
    views[i] = static_cast<CLinkingView*>(ViewOf(doc, i));
    views[i]->SetUnitIndex(i + 1);
    views[i]->SetKind(5);
  }
  CStockInfo stock;
  stock.m_code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '1'}};
  const struct {
    int selector;
    int takes;       // stocks each unit holds afterwards
    int ownAsked;    // request rounds of the offering box
    int otherAsked;  // of each other unit
  } cases[] = {{13, 1, 0, 1}, {34, 2, 1, 2}, {41, 2, 2, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(views[0]->LinkUnitsToStock(c.selector, &stock, 0), 3) << c.selector;
    for (int i = 0; i < 3; i++) ASSERT_EQ((int)views[i]->m_taken.size(), c.takes) << c.selector << " " << i;
    EXPECT_EQ(views[0]->m_nAsked, c.ownAsked) << c.selector;
    EXPECT_EQ(views[1]->m_nAsked, c.otherAsked) << c.selector;
    EXPECT_EQ(views[2]->m_nAsked, c.otherAsked) << c.selector;
  }
  EXPECT_EQ(views[1]->m_taken[0], "600001");
  EXPECT_EQ(views[1]->m_flags, 0u);
  EXPECT_EQ(views[1]->m_targetCategory, 5);  // the offering box's page kind
  EXPECT_EQ(CViewCutPage::GetLastLinkedCode().wMarketType, 0x1101);

  // No stock: the units take an empty one and the last linked code stays.
  EXPECT_EQ(views[0]->LinkUnitsToStock(13, nullptr, 0), 3);
  EXPECT_EQ(views[2]->m_taken.back(), std::string(6, '\0'));
  EXPECT_EQ(std::string(CViewCutPage::GetLastLinkedCode().szCode, 6), "600001");
  // Any other selector links nothing but still counts the units.
  EXPECT_EQ(views[0]->LinkUnitsToStock(7, &stock, 0), 3);
  EXPECT_EQ(views[2]->m_taken.size(), 3u);
}

TEST_F(PagesTest, TheSpecialPageKeepsItsHostedWindowOverItsBorderAndTakesForwardedKeys) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewSpecial));
  auto* view = static_cast<CViewSpecial*>(ViewOf(doc, 0));
  CWnd hosted;
  ASSERT_TRUE(hosted.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), view, 7));
  view->m_pHosted = &hosted;
  view->LayoutHosted(CRect(0, 0, 0, 0));
  CRect client, placed;
  view->GetClientRect(&client);
  hosted.GetWindowRect(&placed);
  view->ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(-4, -4, client.Width() + 2, client.Height() + 2));
  BYTE record[18] = {};
  const UINT message = WM_CHAR;
  const DWORD key = 'x';
  memcpy(record + 6, &message, 4);
  memcpy(record + 10, &key, 4);
  EXPECT_EQ(view->OnCommData(g_nMsgTevCommData, (LPARAM)record), 1);
  view->m_pHosted = nullptr;
  hosted.DestroyWindow();
}

}  // namespace

// The history window's panes: the quote and right-hand views show its day's target in history
// mode and link to each other.
TEST_F(PagesTest, TheQuoteAndRightViewsServeAsTheHistoryWindowsPanes) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewQuote));
  CQvDoc* other = MakePage(1, RUNTIME_CLASS(CViewRight));
  CViewCutPage* quote = ViewOf(doc, 0);
  CViewCutPage* right = ViewOf(other, 0);
  for (CViewCutPage* view : {quote, right}) {
    auto* pane = dynamic_cast<CHistoryPaneLink*>(view);
    ASSERT_NE(pane, nullptr);
    StockItemInfo target;
    target.Clear();
    target.category = 96;
    target.flags = 0x20030;
    target.code.wMarketType = 0x1101;
    std::memcpy(target.code.szCode, "600000", 6);
    pane->ShowHistoryTarget(target, 20241231, nullptr, TRUE);
    EXPECT_TRUE(view->IsMode(2));
    EXPECT_EQ(view->GetItem()->category, 96);
    EXPECT_EQ(std::memcmp(view->GetItem()->code.szCode, "600000", 6), 0);
  }
  dynamic_cast<CHistoryPaneLink*>(quote)->LinkPeer(right);
  EXPECT_EQ(quote->GetPeerView(), right);
  EXPECT_EQ(right->GetPeerView(), quote);
}
