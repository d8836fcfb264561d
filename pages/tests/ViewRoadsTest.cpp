// The pan switch and figure-directed messages, the right button, the context-help click, the
// page-pair command state and the key road of a page view.
#include <cstring>
#include <memory>
#include <vector>

#include "PagesFixture.h"
#include "chartbase/ChartHotKeys.h"
#include "chartbase/CutRMainManager.h"
#include "chartbase/FigureActions.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "pageframe/PageCommands.h"
#include "pages/ChartPageOps.h"
#include "pages/CutPageBox.h"
#include "pages/PageMenus.h"
#include "pages/ViewMulti.h"
#include "pages/QvSplitterWnd.h"
#include "resources/Resource.h"
#include "pageframe/ScopedHostRoles.h"

namespace {

// A chart page that records what reaches it.
class CRoadPage : public CCutBase, public CChartPageOps {
 public:
  // Keeps both parameters in arrival order and answers with m_nMessageAnswer, so a test can set a
  // telltale value such as 77 and see whether the view hands the page's own answer back to the
  // sender.
  int OnPageMessage(WPARAM wParam, LPARAM lParam) override {
    m_messages.push_back({wParam, lParam});
    return m_nMessageAnswer;
  }
  // Only test 6 asked with flag 1 yields m_nTest6. Any other question gets 0, so a view that asked
  // with another number or flag would find its page-pair commands disabled.
  int TestCommand(CQvViewObj*, int test, int flag) override { return test == 6 && flag == 1 ? m_nTest6 : 0; }
  CString GetHelpTopic(int x, int y) override {
    m_helpPoints.push_back(CPoint(x, y));
    return "K线";
  }
  int OnRButtonDown(UINT, int x, int y, CWnd*, INT_PTR) override {
    m_rightDowns.push_back(CPoint(x, y));
    return m_nTakeRight;
  }
  // The comma expression counts the release first and then returns 1, whatever the count is.
  int OnRButtonUp(UINT, int, int, CWnd*, INT_PTR) override { return ++m_nRightUps, 1; }
  int OnKeyInput(UINT key, UINT, UINT) override {
    m_keys.push_back(key);
    return 0;
  }
  std::vector<std::pair<WPARAM, LPARAM>> m_messages;
  std::vector<CPoint> m_helpPoints;
  std::vector<CPoint> m_rightDowns;
  std::vector<UINT> m_keys;
  int m_nMessageAnswer = 0;
  int m_nTest6 = 0;
  int m_nTakeRight = 0;
  int m_nRightUps = 0;
};

// Replaces the view's key actions and its stock change with counters and settable answers, while
// message handling and key routing stay those of the base classes. A test sets an answer, sends
// input and reads which counters moved.
class CRoadView : public CViewWithPage<CRoadPage> {
  DECLARE_DYNCREATE(CRoadView)
 public:
  // The page has to be this view's own and the number has to match. The default of -1 equals
  // neither pair 0 nor pair 1, so a fresh view has no remembered pair.
  int IsSelectedFigure(CCutBase* page, int pair) override { return page == &m_page && pair == m_nSelectedPair; }
  int OnHotKeyAction9(INT_PTR) override { return m_nEnterAnswer; }
  int OnHotKeyAction0(INT_PTR, INT_PTR) override { return ++m_nF1, 0; }
  // Counts the call and returns the answer the test has set: 1 stands for an action that moved the
  // target, 0 for one that did nothing and leaves the key to the page.
  int OnHotKeyAction13(INT_PTR) override { return ++m_nPageUps, m_nPageUpAnswer; }
  int OnEscape(int) override { return ++m_nEscapes, 1; }
  SHORT ChangeStock(StockItemInfo*, int, int, INT_PTR, int) override { return ++m_nChanges, 1; }
  int m_nSelectedPair = -1;
  int m_nEnterAnswer = 0;
  int m_nPageUpAnswer = 0;
  int m_nF1 = 0, m_nPageUps = 0, m_nEscapes = 0, m_nChanges = 0;
  // Stores the pointer without deleting the one it replaces. Whoever calls this has to free the
  // former manager, as CPanelView::DropManager does before it sets null.
  void SetRightManager(CCutRMainManager* manager) { m_pRightManager = manager; }
};
// The runtime class names CViewCutPage as its parent and passes over the template in between, so
// IsKindOf checks against CViewCutPage hold for this view.
IMPLEMENT_DYNCREATE(CRoadView, CViewCutPage)

class CPanelFrame : public CTestPageFrame {
 public:
  void SyncViewPanel(CView* view, int flag) override { m_synced.push_back({view, flag}); }
  // Keeps the address of the entry and not the stock behind it. The tests compare these pointers
  // with their own local stocks.
  int NotifyPageBar(int kind, CStockInfo* entry) override {
    m_barNotices.push_back({kind, entry});
    return 1;
  }
  std::vector<std::pair<CView*, int>> m_synced;
  std::vector<std::pair<int, CStockInfo*>> m_barNotices;
};

// A panel view that makes its panel manager when it starts over on a stock.
class CPanelView : public CRoadView {
  DECLARE_DYNCREATE(CPanelView)
 public:
  // Frees the manager that OnInitialUpdate made. This body runs before the base destructors, so
  // they no longer find the pointer set.
  ~CPanelView() override { DropManager(); }
  // Counts each start and makes a manager only if none is there and the target has a market type.
  // A start on an empty code therefore leaves the view without a panel, and a second start never
  // replaces an existing one.
  void OnInitialUpdate() override {
    ++m_nStarts;
    if (!GetRightManager() && m_item.code.wMarketType) SetRightManager(new CCutRMainManager);
  }
  void DropManager() {
    delete GetRightManager();
    SetRightManager(nullptr);
  }
  const CodeInfo& TargetCode() const { return m_item.code; }
  int m_nStarts = 0;
};
IMPLEMENT_DYNCREATE(CPanelView, CRoadView)

struct Prompt {
  CString text, title;
};
std::vector<Prompt> g_prompts;
// The page layer services are plain function pointers without a test object, so these functions
// record into globals, which SetUp resets before each test.
void RecordPrompt(LPCSTR text, LPCSTR title) { g_prompts.push_back({text, title}); }
int g_quickInputHidden = 0;
void HideQuickInput() { g_quickInputHidden++; }
std::vector<int> g_openedPages;
// Returning null tells the view that no frame came of the request; the tests look only at the page
// number.
CFrameWnd* OpenPage(int pageId, int, INT_PTR, const void*) {
  g_openedPages.push_back(pageId);
  return nullptr;
}

class CRecordingCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { m_nEnabled = on ? 1 : 0; }
  // Stays -1 until Enable is called, which keeps a handler that did nothing apart from one that
  // disabled its item (0).
  int m_nEnabled = -1;
};

// Gives each test a page frame with one CRoadView as its view and puts recording functions into
// the page layer services. These services, the hot view and the public switches are global, so
// they are set up and undone around every test.
class ViewRoadsTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    m_view = MakeFrameWithView<CPanelFrame, CRoadView>(&m_frame);
    GetPageLayerServices().showTimedPrompt = RecordPrompt;
    GetPageLayerServices().hideQuickInput = HideQuickInput;
    GetPageLayerServices().openTemplatePage = OpenPage;
    g_prompts.clear();
    g_openedPages.clear();
    g_quickInputHidden = 0;
    // Cleared after the view has been made, so a test that expects a hot view sees one set by its
    // own input and not by the creation.
    g_pHotView = nullptr;
  }
  void TearDown() override {
    GetPageLayerServices().showTimedPrompt = nullptr;
    GetPageLayerServices().hideQuickInput = nullptr;
    GetPageLayerServices().openTemplatePage = nullptr;
    // Several tests turn the context-help mode on, and one never turns it off again. Left on, it
    // would make the next test's mouse input go the help way.
    GetPublicData()->RemoveSwitches(kContextHelpSwitch, 0);
    g_pHotView = nullptr;
    PagesTest::TearDown();
  }
  // Two Shanghai A shares, "600000" and "600001".
  static void MakeTwoStocks(CStockInfo* first, CStockInfo* second) {
    first->m_code.wMarketType = 0x1101;
    std::memcpy(first->m_code.szCode, "600000", 6);
    // The whole code is copied first, which brings the market type along, and the digits are
    // overwritten afterwards. In the other order the copy would undo "600001".
    second->m_code = first->m_code;
    std::memcpy(second->m_code.szCode, "600001", 6);
  }
  // Mouse messages carry device coordinates while the page receives logical ones. Converting
  // through the view itself keeps the expectations right under whatever mapping it uses.
  CPoint Logical(int x, int y) {
    CPoint point(x, y);
    m_view->DPtoLP(&point);
    return point;
  }
  CPanelFrame* m_frame = nullptr;
  CRoadView* m_view = nullptr;
};

TEST_F(ViewRoadsTest, ThePanSwitchEntersWithAPromptAndLeavesWithoutOne) {
  m_view->SendMessage(WM_USER + 101, kPanModeRequest, 0);
  EXPECT_TRUE(m_view->IsPanMode());
  ASSERT_EQ(g_prompts.size(), 1u);
  EXPECT_EQ(g_prompts[0].title, CString("K线平移状态"));
  EXPECT_EQ(g_prompts[0].text, CString("将切换到K线平移状态。\n可用Esc键返回到非平移状态!"));
  // The same request works as a toggle: this second one leaves the mode, and the prompt count has
  // to stay at 1.
  m_view->SendMessage(WM_USER + 101, kPanModeRequest, 0);
  EXPECT_FALSE(m_view->IsPanMode());
  EXPECT_EQ(g_prompts.size(), 1u);
  // The page hears 5 on entering and 6 on leaving, each with -1.
  ASSERT_EQ(m_view->m_page.m_messages.size(), 2u);
  EXPECT_EQ(m_view->m_page.m_messages[0], std::make_pair((WPARAM)5, (LPARAM)-1));
  EXPECT_EQ(m_view->m_page.m_messages[1], std::make_pair((WPARAM)6, (LPARAM)-1));
  // Without a current page the switch does nothing.
  m_view->DropPage();
  m_view->SendMessage(WM_USER + 101, kPanModeRequest, 0);
  EXPECT_FALSE(m_view->IsPanMode());
}

TEST_F(ViewRoadsTest, AFigureMessageMakesItsViewHotAndReachesThatViewsPage) {
  // Created with new and not deleted here, because an MFC view deletes itself once its window is
  // destroyed. The pointer must not be followed after DestroyWindow below.
  CRoadView* other = new CRoadView;
  CCreateContext context;
  other->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, AFX_IDW_PANE_FIRST + 1, &context);
  other->AddPane(&other->m_page);
  other->m_page.m_nMessageAnswer = 77;
  // The message names other as its view but is sent to m_view. The answer 77 can come only from
  // other's page, since m_view's page answers 0.
  FigureMessage message{12, other, nullptr, nullptr};
  EXPECT_EQ(m_view->SendMessage(WM_USER + 101, 3, (LPARAM)&message), 77);
  EXPECT_EQ(g_pHotView, other);
  ASSERT_EQ(other->m_page.m_messages.size(), 1u);
  EXPECT_EQ(other->m_page.m_messages[0].first, (WPARAM)3);
  EXPECT_TRUE(m_view->m_page.m_messages.empty());
  // An incomplete message of another kind leaves the hot view as it is.
  FigureMessage incomplete{4, nullptr, nullptr, nullptr};
  m_view->SendMessage(WM_USER + 101, 3, (LPARAM)&incomplete);
  EXPECT_EQ(g_pHotView, other);
  other->DestroyWindow();
  // The destroyed view's page would have answered 77, so 0 shows that the message no longer goes
  // to the former hot view.
  EXPECT_EQ(m_view->SendMessage(WM_USER + 101, 3, (LPARAM)&incomplete), 0);
}

TEST_F(ViewRoadsTest, PagePairCommandsNeedTheRememberedPairAndThePagesTest) {
  struct Case {
    int selectedPair, test6, pair, enabled;
  } cases[] = {
      {-1, 1, 0, 0},  // not a remembered pair
      {0, 0, 0, 0},   // the page's test refuses
      {0, 1, 0, 1},
      {1, 1, 1, 1},
      {1, 1, 0, 0},  // the other pair
  };
  for (const Case& c : cases) {
    m_view->m_nSelectedPair = c.selectedPair;
    m_view->m_page.m_nTest6 = c.test6;
    // A new object for each row starts at -1, so a row cannot pass on the result of the row
    // before. The table counts pairs from 0 while the handlers are numbered from 1: pair 0 goes to
    // OnUpdatePagePair1.
    CRecordingCmdUI ui;
    if (c.pair == 0)
      m_view->OnUpdatePagePair1(&ui);
    else
      m_view->OnUpdatePagePair2(&ui);
    EXPECT_EQ(ui.m_nEnabled, c.enabled) << c.selectedPair << " " << c.test6 << " " << c.pair;
  }
  CRecordingCmdUI enabled;
  m_view->OnUpdateEnabled(&enabled);
  EXPECT_EQ(enabled.m_nEnabled, 1);
}

TEST_F(ViewRoadsTest, TheRightButtonSyncsThePanelAndReachesThePage) {
  m_view->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(40, 30));
  ASSERT_EQ(m_frame->m_synced.size(), 1u);
  EXPECT_EQ(m_frame->m_synced[0].first, m_view);
  EXPECT_EQ(g_pHotView, m_view);
  ASSERT_EQ(m_view->m_page.m_rightDowns.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_rightDowns[0], Logical(40, 30));
  // Style 0x10000 blocks right-button actions; so does the context-help mode.
  m_view->SetStyle(0x10000, 0);
  m_view->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(40, 30));
  // The style is taken off before the help mode is turned on, so that only the mode can block the
  // next press. The count of 1 at the end covers both blocked presses.
  m_view->ClearStyle(0x10000, 0);
  GetPublicData()->AddSwitches(kContextHelpSwitch, 0);
  m_view->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(40, 30));
  EXPECT_EQ(m_view->m_page.m_rightDowns.size(), 1u);
}

TEST_F(ViewRoadsTest, ARightReleaseInThePanModeEndsAPanTheMouseLeft) {
  // Setting the style bit enters the pan mode directly, without the request message, so neither a
  // prompt nor a page message is involved.
  m_view->SetStyle(HOSTSTYLE_HAND, 0);
  m_view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 30));
  // The page gets no release and the mode stays without the mark.
  EXPECT_EQ(m_view->m_page.m_nRightUps, 0);
  EXPECT_TRUE(m_view->IsPanMode());
  // This bit in the second style word is the mark that lets a right release end the mode. The
  // release then clears the mark together with the hand style, so the third release is an ordinary
  // one and reaches the page.
  m_view->SetStyleBits2(0x20000);
  m_view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 30));
  EXPECT_FALSE(m_view->IsPanMode());
  EXPECT_FALSE(m_view->TestStyleBits2(0x20000));
  m_view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 30));
  EXPECT_EQ(m_view->m_page.m_nRightUps, 1);
}

TEST_F(ViewRoadsTest, AContextHelpClickAsksThePageForItsTopicAndEndsTheMode) {
  GetPublicData()->AddSwitches(kContextHelpSwitch, 0);
  // Help is answered on the release of the left button. The page is asked with the logical point,
  // and the switch is cleared afterwards, so one turn of the mode serves one click.
  m_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(120, 80));
  ASSERT_EQ(m_view->m_page.m_helpPoints.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_helpPoints[0], Logical(120, 80));
  EXPECT_FALSE(GetPublicData()->TestSwitch(kContextHelpSwitch));
  // Out of the mode a release asks for no help.
  m_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(120, 80));
  EXPECT_EQ(m_view->m_page.m_helpPoints.size(), 1u);
}

TEST_F(ViewRoadsTest, ARestrictedKeyboardLetsOnlyEnterAndThePagingKeysThrough) {
  // This bit of the second style word restricts the keyboard. A refused key gives 0 and is not
  // seen by the page.
  m_view->SetStyleBits2(0x800000);
  EXPECT_EQ(m_view->OnKeyDown('A', 1, 0), 0);
  EXPECT_TRUE(m_view->m_page.m_keys.empty());
  // Escape is refused as well, yet it still hides the quick input: the hook counts 1 while the
  // view's own OnEscape is not run.
  EXPECT_EQ(m_view->OnKeyDown(VK_ESCAPE, 1, 0), 0);
  EXPECT_EQ(g_quickInputHidden, 1);
  EXPECT_EQ(m_view->m_nEscapes, 0);
  m_view->OnKeyDown(VK_DOWN, 1, 0);
  ASSERT_FALSE(m_view->m_page.m_keys.empty());
  EXPECT_EQ(m_view->m_page.m_keys.back(), (UINT)VK_DOWN);
}

TEST_F(ViewRoadsTest, TheEnterActionsAnswerPicksWhatTheKeyRoadDoes) {
  // OnHotKeyAction9 answers for Enter, and its number picks the follow-up: 76 opens page 28691, 71
  // opens 28491 and 241 runs the F1 action. 1024 starts none of these, but the key still counts as
  // handled and OnKeyDown returns 1.
  struct Case {
    int answer;
    int page;   // the template page opened, 0 for none
    int f1;     // F1 runs
  } cases[] = {{76, 28691, 0}, {71, 28491, 0}, {241, 0, 1}, {1024, 0, 0}};
  for (const Case& c : cases) {
    g_openedPages.clear();
    m_view->m_nF1 = 0;
    m_view->m_nEnterAnswer = c.answer;
    EXPECT_EQ(m_view->OnKeyDown(VK_RETURN, 1, 0), 1) << c.answer;
    if (c.page) {
      ASSERT_EQ(g_openedPages.size(), 1u) << c.answer;
      EXPECT_EQ(g_openedPages[0], c.page);
    } else {
      EXPECT_TRUE(g_openedPages.empty()) << c.answer;
    }
    EXPECT_EQ(m_view->m_nF1, c.f1) << c.answer;
  }
}

TEST_F(ViewRoadsTest, AKeyThatMovedTheTargetShowsItOnTheFramesPageView) {
  // An answer of 1 means the action moved the target. The view then calls ChangeStock on the
  // frame's page view, which is m_view itself here, and the page does not get the key.
  m_view->m_nPageUpAnswer = 1;
  EXPECT_EQ(m_view->OnKeyDown(VK_PRIOR, 1, 0), 1);
  EXPECT_EQ(m_view->m_nPageUps, 1);
  EXPECT_EQ(m_view->m_nChanges, 1);
  EXPECT_TRUE(m_view->m_page.m_keys.empty());
  // An action that did nothing hands the key to the page.
  m_view->m_nPageUpAnswer = 0;
  m_view->OnKeyDown(VK_PRIOR, 1, 0);
  EXPECT_EQ(m_view->m_nChanges, 1);
  ASSERT_FALSE(m_view->m_page.m_keys.empty());
  EXPECT_EQ(m_view->m_page.m_keys.back(), (UINT)VK_PRIOR);
}

TEST_F(ViewRoadsTest, EscapeInThePanModeIsLeftToThePage) {
  m_view->OnKeyDown(VK_ESCAPE, 1, 0);
  EXPECT_EQ(m_view->m_nEscapes, 1);
  m_view->SetStyle(HOSTSTYLE_HAND, 0);
  // With the hand style set the view does not run OnEscape, so the count stays at the 1 from the
  // first press.
  m_view->OnKeyDown(VK_ESCAPE, 1, 0);
  EXPECT_EQ(m_view->m_nEscapes, 1);
}

TEST_F(ViewRoadsTest, TheBoxFrameIsTheViewsOwnOnlyWhenItDrawsItsOwnBox) {
  // A fresh view has neither a box nor a document, so callers of these two getters must be ready
  // for null.
  EXPECT_EQ(m_view->GetBoxFrame(), nullptr);
  EXPECT_EQ(m_view->GetPageDocument(), nullptr);
  EXPECT_EQ(m_view->ContinueCycle(), 0);
  EXPECT_EQ(m_view->GetHookValue(), -1);
}

TEST_F(ViewRoadsTest, TheStockGroupStepsRoundBothWays) {
  CStockInfo stocks[3];
  CPtrArray group;
  // The list holds the addresses of the local stocks and StepStock returns these same addresses.
  // The list is emptied at the end of the test, before the array goes out of scope.
  for (CStockInfo& stock : stocks) group.Add(&stock);
  m_view->SetStockListPosition(0);
  m_view->GetStockList()->Append(group);
  // Each call moves the stored position and returns the stock there; 1 steps forward and 0 back.
  // From position 0 the steps give 1, then 2, then 3, which wraps to 0; one step back from 0 gives
  // -1, which wraps to 2.
  EXPECT_EQ(m_view->StepStock(nullptr, 1), &stocks[1]);
  EXPECT_EQ(m_view->StepStock(nullptr, 1), &stocks[2]);
  EXPECT_EQ(m_view->StepStock(nullptr, 1), &stocks[0]);  // wraps at the end
  EXPECT_EQ(m_view->StepStock(nullptr, 0), &stocks[2]);  // and below the start
  // A position past the list steps from its last stock; one below -1 counts as -1.
  m_view->SetStockListPosition(7);
  // Position 7 in a list of three is taken as 2, and one step back gives 1. In the next case -5 is
  // taken as -1, so a step forward gives 0.
  EXPECT_EQ(m_view->StepStock(nullptr, 0), &stocks[1]);
  m_view->SetStockListPosition(-5);
  EXPECT_EQ(m_view->StepStock(nullptr, 1), &stocks[0]);
  // Without a group and without a stock there is no next one.
  m_view->GetStockList()->RemoveAll();
  m_view->SetStockListPosition(0);
  EXPECT_EQ(m_view->StepStock(nullptr, 1), nullptr);
}

CFrameWnd* g_roadsMultiFrame = nullptr;
CFrameWnd* g_roadsActiveFrame = nullptr;
CFrameWnd* OpenMulti(int pageId, int create, INT_PTR, const void*) {
  // Packs both arguments into one number: page 29856 without creation is recorded as 298560, with
  // create 1 it would be 298561.
  g_openedPages.push_back(pageId * 10 + create);
  return g_roadsMultiFrame;
}
CFrameWnd* RoadsActiveFrame() { return g_roadsActiveFrame; }

TEST_F(ViewRoadsTest, TheMultiFigurePageIsLaidOutOnlyWhenItIsTheActivePage) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CViewCutPage* root = ViewOf(doc, 0);
  g_roadsMultiFrame = frame;
  GetPageLayerServices().openTemplatePage = OpenMulti;
  // The function reads g_roadsActiveFrame at every call, so the test changes the active page just
  // by assigning that global.
  GetPageLayerServices().activeFrame = RoadsActiveFrame;
  StockItemInfo target{};
  target.category = 96;
  // Another page stays active: nothing is laid out.
  g_roadsActiveFrame = m_frame;
  EXPECT_EQ(m_view->OpenMultiFigurePage((INT_PTR)&target), 0);
  ASSERT_EQ(g_openedPages.size(), 1u);
  EXPECT_EQ(g_openedPages[0], 298560);  // opened without creation
  EXPECT_EQ(root->GetSplitter(), nullptr);
  g_roadsActiveFrame = nullptr;
  // No active frame at all is treated like a foreign one. The layout needs the opened frame and
  // the active frame to be the same, which the next call provides.
  EXPECT_EQ(m_view->OpenMultiFigurePage((INT_PTR)&target), 0);
  g_roadsActiveFrame = frame;
  EXPECT_EQ(m_view->OpenMultiFigurePage((INT_PTR)&target), 1);
  ASSERT_NE(root->GetSplitter(), nullptr);
  EXPECT_TRUE(root->GetSplitter()->GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CViewMulti)));
  // The fixture's TearDown does not reset this service, so the test does it itself; the two
  // globals are cleared so that they do not outlive this test's frames.
  GetPageLayerServices().activeFrame = nullptr;
  g_roadsMultiFrame = g_roadsActiveFrame = nullptr;
}

TEST_F(ViewRoadsTest, TheChartMenuIsListedFlatWithItsPopupsBehindTheirItems) {
  // Starts at -1 so that the 0 expected below must have been written by the call, even though it
  // returns null.
  int count = -1;
  m_view->SetKind(0);
  EXPECT_EQ(m_view->GetContextMenuItems(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
  m_view->SetKind(4);
  ContextMenuItem* items = m_view->GetContextMenuItems(nullptr, &count);
  ASSERT_NE(items, nullptr);
  ASSERT_GT(count, 6);
  // "均线组切换" is the second top item: its record, then its items marked with position 2.
  int popup = -1;
  for (int i = 0; i < count; i++)
    if (CString(items[i].text) == "均线组切换") popup = i;
  ASSERT_GE(popup, 0);
  // The record of a popup has -1 as command and as parent. Its items follow directly behind and
  // carry the popup's position among the top items, counted from 1, hence 2 for the second one.
  EXPECT_EQ((int)items[popup].command, -1);
  EXPECT_EQ((int)items[popup].parent, -1);
  ASSERT_LT(popup + 1, count);
  EXPECT_EQ((int)items[popup + 1].parent, 2);
  EXPECT_EQ((int)items[popup + 1].command, 29244);  // no group formula: "无均线"
  // Top items carry parent 0 and their own command; separators read "-".
  int zoom = -1, separators = 0;
  for (int i = 0; i < count; i++) {
    if (items[i].command == 30042) zoom = i;
    if (CString(items[i].text) == "-") separators++;
  }
  ASSERT_GE(zoom, 0);
  EXPECT_EQ((int)items[zoom].parent, 0);
  EXPECT_EQ(CString(items[zoom].text), CString("放大"));
  EXPECT_GE(separators, 3);
}

class CFakeKLinePage : public CCutBase, public CKLinePageOps {
 public:
  int GetMainLineCommand() override { return m_nLine; }
  int HasIndicatorPanes() override { return m_bPanes; }
  int AreIndicatorsShown() override { return m_bShown; }
  // Counts every call, but reports through m_bPanes whether anything was dropped. With m_bPanes
  // off the counter still rises while the view is told that there is nothing to ask for again.
  int DropLocalData() override { return ++m_nDrops, m_bPanes; }
  int m_nLine = 28726;
  BOOL m_bPanes = TRUE;
  BOOL m_bShown = TRUE;
  int m_nDrops = 0;
};

class CRoadsKLineView : public CRoadView {
  DECLARE_DYNCREATE(CRoadsKLineView)
 public:
  // The current pane and the K-line page are the same member object, so the view finds its K-line
  // operations on the page it shows.
  CRoadsKLineView() { m_pCurrentPane = m_pKLine = &m_kline; }
  // The pointers are cleared before m_kline is destroyed and before the base destructors run,
  // which would otherwise find them pointing to a dead page.
  ~CRoadsKLineView() override { m_pCurrentPane = m_pKLine = nullptr; }
  void Drop() { m_pCurrentPane = m_pKLine = nullptr; }
  CFakeKLinePage m_kline;
};
IMPLEMENT_DYNCREATE(CRoadsKLineView, CRoadView)

class CStateCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { m_nEnabled = on ? 1 : 0; }
  void SetRadio(BOOL on) override { m_nRadio = on ? 1 : 0; }
  void SetCheck(int check) override { m_nCheck = check; }
  void SetText(LPCSTR text) override { m_text = text; }
  int m_nEnabled = -1, m_nRadio = -1, m_nCheck = -1;
  CString m_text;
};

// A command host that has the interval statistics dialog.
class CStatisticsHost : public CDialogHost {
 public:
  BOOL HasDialogCommand(UINT id) override { return id == ID_KLINE_RANGE_STATISTICS; }
};

TEST_F(ViewRoadsTest, KLineItemsFollowTheKLinePageAndItsDataCanBeDropped) {
  CStatisticsHost host;
  // Declared after host, so it is destroyed first and the role is released while the host still
  // exists.
  ScopedHostRoles<CDialogHost> bound(&host);
  CRoadsKLineView* view = new CRoadsKLineView;
  CCreateContext context;
  view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, AFX_IDW_PANE_FIRST + 2, &context);
  view->SetKind(4);
  // Asks the view for the state of one item. Each query uses a new object whose states start at
  // -1, so no state carries over from an earlier item.
  auto update = [&](UINT id) {
    auto ui = std::make_unique<CStateCmdUI>();
    ui->m_nID = id;
    view->OnUpdateKLineCommand(id, ui.get());
    return ui;
  };
  // The page's main line command is 28726 at first, so that item has the radio mark and 28724 has
  // not. After the change to 28749 the check mark follows in the same way.
  EXPECT_EQ(update(28726)->m_nRadio, 1);
  EXPECT_EQ(update(28724)->m_nRadio, 0);
  EXPECT_EQ(update(28716)->m_nEnabled, 1);
  EXPECT_EQ(update(28731)->m_nEnabled, 0);  // only for the main line 28749
  EXPECT_EQ(update(28750)->m_nEnabled, 1);
  EXPECT_EQ(update(28751)->m_text, CString("隐藏指标"));
  view->m_kline.m_bShown = FALSE;
  view->m_kline.m_nLine = 28749;
  EXPECT_EQ(update(28751)->m_text, CString("显示指标"));
  EXPECT_EQ(update(28749)->m_nCheck, 1);
  EXPECT_EQ(update(28748)->m_nCheck, 0);
  EXPECT_EQ(update(28731)->m_nEnabled, 1);
  view->m_kline.m_bPanes = FALSE;
  EXPECT_EQ(update(28750)->m_nEnabled, 0);
  EXPECT_EQ(update(28751)->m_nEnabled, 0);
  // 30072 drops the data and asks for it again; nothing is asked when nothing was dropped.
  const int refreshes = m_frame->m_nRefreshes;
  view->m_kline.m_bPanes = TRUE;
  view->SendMessage(WM_COMMAND, 30072, 0);
  EXPECT_EQ(view->m_kline.m_nDrops, 1);
  // Compared with the count read just before the command, so refreshes from setting up the view do
  // not matter.
  EXPECT_EQ(m_frame->m_nRefreshes, refreshes + 1);
  view->m_kline.m_bPanes = FALSE;
  view->SendMessage(WM_COMMAND, 30072, 0);
  EXPECT_EQ(m_frame->m_nRefreshes, refreshes + 1);
  // Without a K-line page the items are disabled and 30072 does nothing.
  view->Drop();
  EXPECT_EQ(update(28716)->m_nEnabled, 0);
  view->SendMessage(WM_COMMAND, 30072, 0);
  // The count stays at 2, one for each earlier command. It can still be read because Drop only
  // clears the view's pointers and m_kline lives on as a member.
  EXPECT_EQ(view->m_kline.m_nDrops, 2);
  view->DestroyWindow();
}

TEST_F(ViewRoadsTest, FiguresReachTheirViewThroughTheFigureActionEntry) {
  CPublicData* settings = GetPublicData();
  const BOOL before = settings->TestSwitch(0x80);
  CQvViewObj* host = m_view;
  // The panel number travels in the pointer value itself and is not an address to read from. The
  // action flips public switch 0x80, so running it twice brings the global setting back to what it
  // was.
  EXPECT_EQ(RunFigureAction(host, FIGURE_ACTION_PANEL, (void*)FIGURE_PANEL_INFO_BAR), 2);
  EXPECT_NE(settings->TestSwitch(0x80), before);
  EXPECT_EQ(RunFigureAction(host, FIGURE_ACTION_PANEL, (void*)FIGURE_PANEL_INFO_BAR), 2);
  EXPECT_EQ(settings->TestSwitch(0x80), before);
  EXPECT_EQ(RunFigureAction(host, -1, nullptr), 0);
  EXPECT_EQ(RunFigureAction(host, 12345, nullptr), 0);
  // A host that is no page view knows no actions.
  CQvViewObj bare;
  EXPECT_EQ(RunFigureAction(&bare, FIGURE_ACTION_PANEL, (void*)FIGURE_PANEL_INFO_BAR), 0);
  EXPECT_EQ(settings->TestSwitch(0x80), before);
  EXPECT_EQ(RunFigureAction(nullptr, FIGURE_ACTION_PANEL, nullptr), 0);
}

TEST_F(ViewRoadsTest, AFiguresSideWindowIsShownHiddenOrDestroyedByItsKind) {
  CWnd* side = new CWnd;
  ASSERT_TRUE(side->Create(nullptr, "side", WS_CHILD, CRect(0, 0, 20, 20), m_view, 10163));
  FigureSideWindow request{0, side};
  // The answer is 0 whether or not a window was handled, so only the window's state tells what
  // happened: kind 0 shows it, 4 hides and disables it, 3 shows and enables it again.
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_SIDE_WINDOW, &request), 0);
  EXPECT_TRUE(side->IsWindowVisible());
  request.kind = 4;
  m_view->ExecuteFigureAction(FIGURE_ACTION_SIDE_WINDOW, &request);
  EXPECT_FALSE(side->IsWindowVisible());
  EXPECT_FALSE(side->IsWindowEnabled());
  request.kind = 3;
  m_view->ExecuteFigureAction(FIGURE_ACTION_SIDE_WINDOW, &request);
  EXPECT_TRUE(side->IsWindowVisible());
  EXPECT_TRUE(side->IsWindowEnabled());
  request.kind = 1;
  m_view->ExecuteFigureAction(FIGURE_ACTION_SIDE_WINDOW, &request);
  // Kind 1 destroys the window and clears the pointer in the request, so the figure keeps no
  // reference to it. The CWnd object itself survives, and the test deletes it through side.
  EXPECT_EQ(request.window, nullptr);
  EXPECT_FALSE(::IsWindow(side->m_hWnd));
  delete side;
  // A request without a live window does nothing.
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_SIDE_WINDOW, &request), 0);
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_SIDE_WINDOW, nullptr), 0);
}

TEST_F(ViewRoadsTest, ThePeersPanelFollowsTheStockAndKindOfAView) {
  CTestPageFrame* frame = nullptr;
  CRoadView* main = MakeFrameWithView<CTestPageFrame, CRoadView>(&frame);
  auto* manager = new CCutRMainManager;
  main->SetRightManager(manager);
  CStockInfo stock, other;
  MakeTwoStocks(&stock, &other);
  m_view->SetKind(3);
  // Without a peer only the frame's current view changes.
  EXPECT_EQ(m_view->SyncPeerPanel(3, &stock, 0, m_view), 0);
  m_view->LinkPeerView(main);
  // A new market lines the panel up for the kind and hands it the stock.
  EXPECT_EQ(m_view->SyncPeerPanel(3, &stock, 0, m_view), 1);
  // The answer 1 goes with a panel that shows the given stock. Calls that only change the mode or
  // find no stock page give 0.
  EXPECT_EQ(manager->GetPanelMode(), 3);
  ASSERT_NE(manager->CQvDrawObj::GetStock(), nullptr);
  EXPECT_EQ(std::memcmp(manager->CQvDrawObj::GetStock()->m_code.szCode, "600000", 6), 0);
  // The same kind and stock again: the panel already shows them.
  EXPECT_EQ(m_view->SyncPeerPanel(3, &stock, 0, m_view), 1);
  // Another kind lines it up again; with the flag set the stock is not handed over.
  EXPECT_EQ(m_view->SyncPeerPanel(6, &other, 1, m_view), 0);
  EXPECT_EQ(manager->GetPanelMode(), 6);
  EXPECT_EQ(std::memcmp(manager->CQvDrawObj::GetStock()->m_code.szCode, "600000", 6), 0);
  // A view without a stock page leaves the panel's mode alone.
  m_view->SetKind(0);
  EXPECT_EQ(m_view->SyncPeerPanel(3, &other, 0, m_view), 0);
  EXPECT_EQ(manager->GetPanelMode(), 6);
  // Taken out of the view before the delete, since the manager belongs to the test and the view
  // would otherwise keep a pointer to freed memory.
  main->SetRightManager(nullptr);
  delete manager;
  m_view->LinkPeerView(nullptr);
}

TEST_F(ViewRoadsTest, APeerWithoutPanelStartsOverOnTheEntryAndTheFramesBarHearsOfIt) {
  CTestPageFrame* frame = nullptr;
  CPanelView* peer = MakeFrameWithView<CTestPageFrame, CPanelView>(&frame);
  CStockInfo stock, other;
  MakeTwoStocks(&stock, &other);
  m_view->SetKind(4);
  m_view->LinkPeerView(peer);
  // Without an entry the peer starts over on nothing and makes no panel.
  EXPECT_EQ(m_view->SyncPeerPanel(4, nullptr, 1, m_view), 0);
  EXPECT_EQ(peer->m_nStarts, 1);
  EXPECT_EQ(peer->GetRightManager(), nullptr);
  ASSERT_EQ(m_frame->m_barNotices.size(), 1u);
  EXPECT_EQ(m_frame->m_barNotices[0], std::make_pair(4, (CStockInfo*)nullptr));
  // The entry becomes the peer's target; its next start makes the panel, which takes the entry
  // and shows a K-line kind as -1.
  EXPECT_EQ(m_view->SyncPeerPanel(4, &stock, 1, m_view), 0);
  // The peer starts over before it receives the entry, so during this start its code was still
  // empty and no manager was made. The next call's start finds market type 0x1101 and makes one.
  EXPECT_EQ(std::memcmp(peer->TargetCode().szCode, "600000", 6), 0);
  EXPECT_EQ(peer->GetRightManager(), nullptr);
  EXPECT_EQ(m_view->SyncPeerPanel(4, &stock, 1, m_view), 0);
  CCutRMainManager* manager = peer->GetRightManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetPanelMode(), -1);
  ASSERT_NE(manager->CQvDrawObj::GetStock(), nullptr);
  EXPECT_EQ(std::memcmp(manager->CQvDrawObj::GetStock()->m_code.szCode, "600000", 6), 0);
  EXPECT_EQ(m_frame->m_barNotices.size(), 3u);
  // While the view's page is one of its remembered pairs the bar hears of the kind twice.
  peer->DropManager();
  m_view->m_nSelectedPair = 1;
  m_frame->m_barNotices.clear();
  EXPECT_EQ(m_view->SyncPeerPanel(3, &other, 1, m_view), 0);
  ASSERT_EQ(m_frame->m_barNotices.size(), 2u);
  EXPECT_EQ(m_frame->m_barNotices[1], std::make_pair(3, &other));
  // One call is enough this time, because the peer still has a target code from the earlier calls
  // when it starts over.
  ASSERT_NE(peer->GetRightManager(), nullptr);
  EXPECT_EQ(peer->GetRightManager()->GetPanelMode(), 3);
  // With a panel the bar hears of the entry once per call.
  m_frame->m_barNotices.clear();
  // The view still remembers pair 1, yet only one notice arrives: the second one belongs to the
  // case where the peer has no panel.
  m_view->SyncPeerPanel(3, &stock, 0, m_view);
  ASSERT_EQ(m_frame->m_barNotices.size(), 1u);
  EXPECT_EQ(m_frame->m_barNotices[0], std::make_pair(3, &stock));
  m_view->LinkPeerView(nullptr);
}

TEST_F(ViewRoadsTest, AFiguresValuesShowInTheViewsOwnBoxMadeOnFirstUse) {
  CStringArray values;
  values.Add("10.25");
  values.Add("10.40");
  CStockInfo stock;
  // Without an own box and without a frame box nothing shows the values.
  EXPECT_EQ(m_view->ShowPageBox(&values, BOX_ROWS_DAY, 0, &stock, 0), 0);
  EXPECT_EQ(m_view->GetBoxFrame(), nullptr);
  // This only permits an own box. The window itself is made by the next ShowPageBox call, and
  // later calls use the same one.
  m_view->SetOwnPageBox(TRUE);
  EXPECT_EQ(m_view->ShowPageBox(&values, BOX_ROWS_DAY, 8, &stock, 0), 0);  // kind 8 only makes the box
  CCutPageBox* box = m_view->GetBoxFrame();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(m_view->ShowPageBox(&values, BOX_ROWS_DAY, 0, &stock, 0), 1);
  EXPECT_EQ(m_view->GetBoxFrame(), box);  // made once
  EXPECT_TRUE(box->IsWindowVisible());
  ASSERT_EQ(box->GetValues().GetSize(), 2);
  EXPECT_EQ(box->GetValues()[1], CString("10.40"));
  // Without a source the shown values stay.
  EXPECT_EQ(m_view->ShowPageBox(nullptr, BOX_ROWS_DAY, 0, nullptr, 0), 1);
  EXPECT_EQ(box->GetValues().GetSize(), 2);
  // Refreshing the view's content repaints the shown box.
  box->ValidateRect(nullptr);
  // The box was validated just before, so the update region found below can come only from this
  // refresh.
  m_view->RefreshContent(0, 0);
  CRect dirty;
  EXPECT_TRUE(box->GetUpdateRect(&dirty));
}

}  // namespace
