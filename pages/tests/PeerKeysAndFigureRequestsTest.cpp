// Keys a page view passes to its peer, the day chart's Enter that opens a day, the key lock,
// and what figures ask of their view: the history window, the figure menus, the trading window,
// the dialogs of the command host and the right panel's figure objects.
#include <vector>

#include "PagesFixture.h"
#include "chartbase/FigureActions.h"
#include "chartbase/QvDrawObj.h"
#include "pageframe/HistoryWindow.h"
#include "pageframe/PageCommands.h"
#include "resources/Resource.h"
#include "pages/ChartPageOps.h"
#include "pages/PageMenus.h"

namespace {

// A chart page that records its keys and answers them as told; it shows a right-panel figure.
class CKeyPage : public CCutBase, public CFigureObjectSource, public CKLinePageOps {
 public:
  int OnKeyInput(UINT key, UINT, UINT) override {
    m_keys.push_back(key);
    return key == VK_RETURN ? m_nEnterAnswer : 0;
  }
  int OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) override {
    m_objectKeys.push_back(key);
    return 0;
  }
  int GetShownFigureKind() override { return m_nShownKind; }
  CObject* GetShownFigure() override { return &m_figure; }
  void* FindCommandObject(int command, INT_PTR) override { return command == 40005 ? &m_object : nullptr; }
  int GetMainLineCommand() override { return 28726; }
  int HasIndicatorPanes() override { return 1; }
  int AreIndicatorsShown() override { return 1; }
  int DropLocalData() override { return 0; }

  // The shown figure offers its own objects.
  class CFigure : public CObject, public CFigureObjectSource {
   public:
    void* FindCommandObject(int command, INT_PTR argument) override { return command == 40008 ? this : nullptr; }
  };
  std::vector<UINT> m_keys;
  std::vector<UINT> m_objectKeys;
  int m_nEnterAnswer = 0;
  int m_nShownKind = 0;
  CFigure m_figure;
  int m_object = 0;
};

class CPeerKeyView : public CViewWithPage<CKeyPage> {
  DECLARE_DYNCREATE(CPeerKeyView)
 public:
  int OnHotKeyAction4(INT_PTR) override { return ++m_nF5, 0; }
  int OnHotKeyAction9(INT_PTR) override { return 0; }
  int IsLinkedView() override { return m_bLinked; }
  int IsSelectedFigure(CCutBase*, int) override { return m_bSelected; }
  CCutBase* GetKLinePane(int) override { return &m_page; }
  int m_nF5 = 0;
  BOOL m_bLinked = FALSE;
  BOOL m_bSelected = TRUE;
};
IMPLEMENT_DYNCREATE(CPeerKeyView, CViewCutPage)

// The peer: records the keys that reach it; it may hand them back to the frame's page view.
class CPeerView : public CPeerKeyView {
  DECLARE_DYNCREATE(CPeerView)
 public:
  int OnKeyDown(UINT key, UINT, UINT) override {
    m_peerKeys.push_back(key);
    if (m_pBackTo) m_pBackTo->SendMessage(WM_KEYDOWN, key, 0);
    return 1;
  }
  std::vector<UINT> m_peerKeys;
  CWnd* m_pBackTo = nullptr;
};
IMPLEMENT_DYNCREATE(CPeerView, CPeerKeyView)

class CSyncFrame : public CTestPageFrame {
 public:
  void SyncViewPanel(CView* view, int) override { m_synced.push_back(view); }
  // The frame's popup menus open here: the test reads the menu and closes it at once.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_INITMENUPOPUP) {
      CMenu* menu = CMenu::FromHandle((HMENU)wParam);
      m_menuItems = menu->GetMenuItemCount();
      m_radioChecked = (int)(menu->GetMenuState(28726, MF_BYCOMMAND) & MF_CHECKED);
      ::EndMenu();
      return 0;
    }
    return CTestPageFrame::WindowProc(message, wParam, lParam);
  }
  std::vector<CView*> m_synced;
  int m_menuItems = -1;
  int m_radioChecked = -1;
};

CFrameWnd* g_peerActiveFrame = nullptr;
CFrameWnd* PeerActiveFrame() { return g_peerActiveFrame; }
BOOL g_keyLock = FALSE;
BOOL KeyLocked() { return g_keyLock; }
std::vector<HWND> g_tradeParents;
HWND g_tradeWindow = nullptr;
HWND CreateTrade(HWND view) {
  g_tradeParents.push_back(view);
  return g_tradeWindow;
}

// A dialog host that has, or lacks, the figures' dialogs.
class CFigureDialogs : public CDialogHost {
 public:
  BOOL RunFigureDialog(UINT id, void* object, CView* view, INT_PTR* answer) override {
    m_asked.push_back({id, object});
    m_view = view;
    if (!m_bHas) return FALSE;
    *answer = m_answer;
    return TRUE;
  }
  struct Asked {
    UINT id;
    void* object;
  };
  std::vector<Asked> m_asked;
  CView* m_view = nullptr;
  BOOL m_bHas = FALSE;
  INT_PTR m_answer = 0;
};

// Keeps what an update handler says of its item.
struct CEnableUI : CCmdUI {
  void Enable(BOOL on) override { enabled = on; }
  BOOL enabled = -1;
};

class PeerKeysTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    m_view = MakeFrameWithView<CSyncFrame, CPeerKeyView>(&m_frame);
    g_peerActiveFrame = m_frame;
    GetPageLayerServices().activeFrame = PeerActiveFrame;
    GetPageLayerServices().isKeyLocked = KeyLocked;
    g_keyLock = FALSE;
    BindHost<CDialogHost>(&m_host);
  }
  void TearDown() override {
    SetCtrl(FALSE);
    BindHost<CDialogHost>(nullptr);
    GetPageLayerServices().activeFrame = nullptr;
    GetPageLayerServices().isKeyLocked = nullptr;
    GetPageLayerServices().createTradeWindow = nullptr;
    SetTradeWindow(nullptr);
    g_peerActiveFrame = nullptr;
    PagesTest::TearDown();
  }
  static void SetCtrl(BOOL down) {
    BYTE keys[256] = {};
    keys[VK_CONTROL] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  CPeerView* MakePeer() {
    CCreateContext context;
    auto* peer = new CPeerView;
    peer->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), m_frame, AFX_IDW_PANE_FIRST + 1,
                 &context);
    return peer;
  }
  CSyncFrame* m_frame = nullptr;
  CPeerKeyView* m_view = nullptr;
  CFigureDialogs m_host;
};

TEST_F(PeerKeysTest, CtrlArrowsAndPlusMinusGoToThePeerOtherKeysStayWithThePage) {
  CPeerView* peer = MakePeer();
  m_view->LinkPeerView(peer);
  struct Case {
    UINT key;
    BOOL ctrl;
    UINT peerGets;  // 0: the page keeps the key
  } cases[] = {
      {VK_UP, TRUE, VK_UP},           {VK_DOWN, TRUE, VK_DOWN},       {VK_UP, FALSE, 0},
      {VK_DOWN, FALSE, 0},            {VK_ADD, FALSE, VK_ADD},        {VK_SUBTRACT, FALSE, VK_SUBTRACT},
      {VK_OEM_PLUS, FALSE, VK_ADD},   {VK_OEM_MINUS, TRUE, VK_SUBTRACT}, {VK_LEFT, TRUE, 0},
  };
  for (const Case& c : cases) {
    peer->m_peerKeys.clear();
    m_view->m_page.m_keys.clear();
    SetCtrl(c.ctrl);
    // A key the peer took ends the road; the page keeps and answers the others.
    EXPECT_EQ(m_view->OnKeyDown(c.key, 1, 0), c.peerGets ? 1 : 0) << c.key;
    if (c.peerGets) {
      ASSERT_EQ(peer->m_peerKeys.size(), 1u) << c.key;
      EXPECT_EQ(peer->m_peerKeys[0], c.peerGets);
      EXPECT_TRUE(m_view->m_page.m_keys.empty()) << c.key;
    } else {
      EXPECT_TRUE(peer->m_peerKeys.empty()) << c.key;
      ASSERT_EQ(m_view->m_page.m_keys.size(), 1u) << c.key;
      EXPECT_EQ(m_view->m_page.m_keys[0], c.key);
    }
  }
  peer->DestroyWindow();
}

TEST_F(PeerKeysTest, WithoutAPeerThePageKeepsTheKeyAndAKeyHandedBackIsNotPassedAgain) {
  SetCtrl(TRUE);
  m_view->OnKeyDown(VK_UP, 1, 0);
  ASSERT_EQ(m_view->m_page.m_keys.size(), 1u);
  // A peer whose road sends the key to the frame's page view: the key ends at the page, once.
  CPeerView* peer = MakePeer();
  m_view->LinkPeerView(peer);
  peer->m_pBackTo = m_view;
  m_view->m_page.m_keys.clear();
  m_view->OnKeyDown(VK_UP, 1, 0);
  EXPECT_EQ(peer->m_peerKeys.size(), 1u);
  ASSERT_EQ(m_view->m_page.m_keys.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_keys[0], (UINT)VK_UP);
  // A peer that is gone is no peer.
  peer->DestroyWindow();
  EXPECT_EQ(m_view->GetPeerView(), nullptr);
  m_view->m_page.m_keys.clear();
  m_view->OnKeyDown(VK_ADD, 1, 0);
  EXPECT_EQ(m_view->m_page.m_keys.size(), 1u);
}

TEST_F(PeerKeysTest, EnterOnTheNewestDayBarRunsF5AndTheAnswerDecidesThePanel) {
  struct Case {
    int answer;
    BOOL locked;
    int f5;
    size_t synced;
  } cases[] = {
      {-40003, FALSE, 1, 1},  // today's bar: F5 shows today's intraday chart
      {40003, FALSE, 0, 0},   // a past day went to the history window
      {2, FALSE, 0, 0},       {1, FALSE, 0, 1},
      {1, TRUE, 0, 0},  // the keyboard wizard holds the keys: the panel stays
  };
  for (const Case& c : cases) {
    m_view->m_nF5 = 0;
    m_frame->m_synced.clear();
    m_view->m_page.m_nEnterAnswer = c.answer;
    g_keyLock = c.locked;
    EXPECT_EQ(m_view->OnKeyDown(VK_RETURN, 1, 0), 1) << c.answer;
    EXPECT_EQ(m_view->m_nF5, c.f5) << c.answer;
    EXPECT_EQ(m_frame->m_synced.size(), c.synced) << c.answer;
  }
}

TEST_F(PeerKeysTest, EnterAndEscapeReachThePageWithTheirKeyDownsNotAgainAsCharacters) {
  m_view->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  m_view->SendMessage(WM_CHAR, VK_RETURN, 0);
  m_view->SendMessage(WM_CHAR, VK_ESCAPE, 0);
  ASSERT_EQ(m_view->m_page.m_objectKeys.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_objectKeys[0], (UINT)VK_RETURN);
  // Other characters are still the objects' first.
  m_view->SendMessage(WM_CHAR, 'D', 0);
  ASSERT_EQ(m_view->m_page.m_objectKeys.size(), 2u);
  EXPECT_EQ(m_view->m_page.m_objectKeys[1], (UINT)'D');
}

TEST_F(PeerKeysTest, OnlyAHistoryRecordOpensTheHistoryWindow) {
  // (The window itself opens in the running terminal; here the records it refuses.)
  CStockInfo stock;
  OpenWindowParam record{};
  record.nCommand = 40004;
  record.nDate = 20241231;
  record.pStock = &stock;
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_HISTORY, &record), 0);
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_HISTORY, nullptr), 0);
  EXPECT_EQ(GetHistoryMainWnd(FALSE), nullptr);
}

TEST_F(PeerKeysTest, FigureDialogsAreTheCommandHostsAndRefusedWithoutThem) {
  int figure = 0;
  FigureSideWindow web{2, nullptr};
  struct Case {
    int action;
    void* object;
    BOOL has;
    INT_PTR answer;
    INT_PTR result;
  } cases[] = {
      {FIGURE_ACTION_STATISTICS, &figure, TRUE, 1, 0}, {FIGURE_ACTION_STATISTICS, &figure, FALSE, 0, 0},
      {FIGURE_ACTION_EDIT_DATA, &figure, TRUE, 0, 1},  {FIGURE_ACTION_EDIT_DATA, &figure, FALSE, 0, 0},
      {FIGURE_ACTION_LINE_LIST, &figure, TRUE, 0, 0},  {FIGURE_ACTION_ADVANCED_ADJUST, nullptr, FALSE, 0, 1},
      {FIGURE_ACTION_SIDE_WINDOW, &web, TRUE, 77, 77}, {FIGURE_ACTION_SIDE_WINDOW, &web, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    m_host.m_asked.clear();
    m_host.m_bHas = c.has;
    m_host.m_answer = c.answer;
    EXPECT_EQ(m_view->ExecuteFigureAction(c.action, c.object), c.result) << c.action;
    ASSERT_EQ(m_host.m_asked.size(), 1u) << c.action;
    EXPECT_EQ(m_host.m_asked[0].id, (UINT)c.action);
    if (c.object) {
      EXPECT_EQ(m_host.m_asked[0].object, c.object);
    }
    EXPECT_EQ(m_host.m_view, m_view);
  }
  // The interval statistics item is grayed while the host has no dialog for it.
  CEnableUI state;
  state.m_nID = 28716;
  m_view->SetKind(4);
  m_view->OnUpdateKLineCommand(28716, &state);
  EXPECT_FALSE(state.enabled);
}

// The Gann figures' parameters are edited in the command host's dialogs over this view: confirmed
// only when the host ran the dialog and the user confirmed; other kinds are not asked for.
TEST_F(PeerKeysTest, AFiguresParameterDialogIsConfirmedOnlyByTheHostsDialog) {
  int record = 0;
  const struct {
    int kind;
    void* record;
    BOOL has;
    INT_PTR answer;
    int result;
    bool asked;
  } cases[] = {
      {FIGURE_PARAM_GANN_SQUARE, &record, TRUE, 1, 1, true},  {FIGURE_PARAM_GANN_HEXAGON, &record, TRUE, 1, 1, true},
      {FIGURE_PARAM_GANN_SQUARE, &record, TRUE, 0, 0, true},  {FIGURE_PARAM_GANN_SQUARE, &record, FALSE, 1, 0, true},
      {FIGURE_PARAM_GANN_SQUARE, nullptr, TRUE, 1, 0, false}, {114, &record, TRUE, 1, 0, false},
  };
  for (const auto& c : cases) {
    m_host.m_asked.clear();
    m_host.m_bHas = c.has;
    m_host.m_answer = c.answer;
    EXPECT_EQ(m_view->OpenParamDialog(c.kind, c.record), c.result) << c.kind;
    ASSERT_EQ(m_host.m_asked.size(), c.asked ? 1u : 0u) << c.kind;
    if (c.asked) {
      EXPECT_EQ(m_host.m_asked[0].id, (UINT)c.kind);
      EXPECT_EQ(m_host.m_view, m_view);
    }
  }
  // 大单... asks the host for its window, and is grayed while the host has none.
  m_host.m_asked.clear();
  m_view->ShowMassDataDialog();
  ASSERT_EQ(m_host.m_asked.size(), 1u);
  EXPECT_EQ(m_host.m_asked[0].id, (UINT)ID_MASS_DATA_WINDOW);
  CEnableUI state;
  state.m_nID = ID_MASS_DATA_WINDOW;
  m_view->OnUpdateDetailCommand(ID_MASS_DATA_WINDOW, &state);
  EXPECT_FALSE(state.enabled);
}

TEST_F(PeerKeysTest, AFiguresLinkShowsOnlyWithATarget) {
  FigureLinkTexts link{"个股信息地雷", ""};
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_OPEN_LINK, &link), 0);
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_OPEN_LINK, nullptr), 0);
  link.target = "10送3";
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_OPEN_LINK, &link), 1);
}

TEST_F(PeerKeysTest, TheMainChartsMenuOpensWithTheLineTypeChecked) {
  POINT at{10, 10};
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_MENU_MAIN_CHART, &at), 1);
  EXPECT_EQ(m_frame->m_menuItems, 10);  // the line types, 删除, 复制数据, 修改数据
  EXPECT_NE(m_frame->m_radioChecked, 0);
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_MENU_INDICATOR, &at), 1);
  EXPECT_EQ(m_frame->m_menuItems, 7);
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_MENU_OVERLAY, &at), 1);
  EXPECT_EQ(m_frame->m_menuItems, 9);
}

TEST_F(PeerKeysTest, TheTradingWindowIsMadeOnceThenShownHiddenAndMovedByFigures) {
  // Without the trading library the command is grayed and does nothing.
  CEnableUI state;
  state.m_nID = 30018;
  m_view->OnUpdateTradeWindowCommand(&state);
  EXPECT_FALSE(state.enabled);
  m_view->SendMessage(WM_COMMAND, 30018, 0);
  EXPECT_EQ(GetTradeWindow(), nullptr);
  CWnd trade;
  ASSERT_TRUE(trade.CreateEx(0, AfxRegisterWndClass(0), "交易", WS_POPUP, CRect(0, 0, 50, 40), nullptr, 0));
  g_tradeWindow = trade.m_hWnd;
  g_tradeParents.clear();
  GetPageLayerServices().createTradeWindow = CreateTrade;
  m_view->OnUpdateTradeWindowCommand(&state);
  EXPECT_TRUE(state.enabled);
  m_view->SendMessage(WM_COMMAND, 30018, 0);
  ASSERT_EQ(g_tradeParents.size(), 1u);
  EXPECT_EQ(g_tradeParents[0], m_view->m_hWnd);
  EXPECT_EQ(GetTradeWindow(), trade.m_hWnd);
  // Hidden, a figure's rectangle leaves it alone; the command shows it and the figure moves it.
  RECT place{5, 6, 105, 86};
  EXPECT_EQ(m_view->ExecuteFigureAction(FIGURE_ACTION_TRADE_WINDOW, &place), 1);
  CRect where;
  trade.GetWindowRect(&where);
  EXPECT_EQ(where.Width(), 50);
  m_view->SendMessage(WM_COMMAND, 30018, 0);
  EXPECT_EQ(g_tradeParents.size(), 1u);  // made once
  EXPECT_TRUE(trade.IsWindowVisible());
  m_view->ExecuteFigureAction(FIGURE_ACTION_TRADE_WINDOW, &place);
  trade.GetWindowRect(&where);
  CPoint origin(5, 6);
  m_view->ClientToScreen(&origin);
  EXPECT_EQ(where.TopLeft(), origin);
  EXPECT_EQ(where.Width(), 100);
  // Without a rectangle the figure hides it; the command toggles it.
  m_view->ExecuteFigureAction(FIGURE_ACTION_TRADE_WINDOW, nullptr);
  EXPECT_FALSE(trade.IsWindowVisible());
  m_view->SendMessage(WM_COMMAND, 30018, 0);
  EXPECT_TRUE(trade.IsWindowVisible());
  trade.DestroyWindow();
}

TEST_F(PeerKeysTest, RightPanelFiguresAreFoundOnTheMainViewsPageOrTheLinkedHosts) {
  // This view is the frame's page view: without a link there is nothing to find.
  EXPECT_EQ(m_view->FindFigureObject(40004, 0), nullptr);
  CPeerView* right = MakePeer();
  // A view beside the page view asks the page view's page for the figure it shows.
  m_frame->m_views.Add(right);
  m_view->m_page.m_nShownKind = 40004;
  EXPECT_EQ(right->FindFigureObject(40004, 0), &m_view->m_page.m_figure);
  EXPECT_EQ(right->FindFigureObject(40005, 0), nullptr);
  m_view->m_page.m_nShownKind = 40008;
  EXPECT_EQ(right->FindFigureObject(40008, 0), &m_view->m_page.m_figure);
  EXPECT_EQ(right->FindFigureObject(40004, 0), nullptr);
  m_view->m_page.m_nShownKind = 0;
  EXPECT_EQ(right->FindFigureObject(40008, 0), nullptr);
  // A linked view: 40003 is its peer's figure when it is the selected pair, other commands ask
  // its own active page.
  m_view->m_bLinked = TRUE;
  CPeerView* peer = MakePeer();
  m_view->LinkPeerView(peer);
  EXPECT_EQ(m_view->FindFigureObject(40005, 0), nullptr);  // the peer is its main view: a page of no kind
  m_view->LinkPeerView(nullptr);
  m_frame->m_views.RemoveAll();
  m_frame->m_views.Add(m_view);
  EXPECT_EQ(m_view->FindFigureObject(40005, 0), &m_view->m_page.m_object);
  EXPECT_EQ(m_view->FindFigureObject(40003, 0), nullptr);  // no peer
  right->DestroyWindow();
  peer->DestroyWindow();
}

}  // namespace
