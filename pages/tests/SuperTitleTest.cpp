// The title bar above report views: its title text, its height from the title font, and the
// controls of its template that owners show, hide and size.
#include "PagesFixture.h"
#include "pages/SuperTitle.h"

namespace {

// Runs CSuperTitle on real windows made by MakePage: first the docked report strip, then the bar
// of a split view. The second half rests on static state in CSuperTitle, the current bar and a
// lookup of floating bars by owner window, which constructing, showing and destroying a bar
// change. FloatingTitleTest therefore sets the switch and the active frame before a test makes its
// bar, and takes both away afterwards. Mouse points and messages go straight to the bar, and
// CTestSplitView records what the bar asks of its view.
TEST_F(PagesTest, TheTitleBarShowsItsTextAndTakesTwiceTheLetterHeight) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CViewCutPage* view = ViewOf(doc, 0);
  CSuperTitle title(view, IDD_SUPERTITLE_REPORT, TITLE_DOCKED_LEFT);
  ASSERT_TRUE(::IsWindow(title.m_hWnd));
  EXPECT_TRUE(title.IsWindowVisible());
  // Neither passing a code nor passing null may alter the text that GetTitle gives back.
  CodeInfo unknown{0x1101, {'9', '9', '9', '9', '9', '9'}};
  title.SetTitle("分时", &unknown);
  EXPECT_EQ(title.GetTitle(), CString("分时"));
  title.SetTitle("报价", nullptr);
  EXPECT_EQ(title.GetTitle(), CString("报价"));

  // The letter is measured in the title's own font, since a fresh DC holds another one; the old
  // font goes back before the DC is released.
  CClientDC dc(&title);
  CFont* old = dc.SelectObject(title.GetFont());
  const int letter = dc.GetTextExtent("A").cy;
  dc.SelectObject(old);
  CRect rect;
  // A start other than zero shows that GetTitleRect adds to the caller's offset instead of
  // overwriting it: with a letter 12 high the rectangle is 24 high and running ends at 29.
  int running = 5;
  title.GetTitleRect(&rect, &running);
  EXPECT_EQ(rect.Height(), 2 * letter);
  EXPECT_EQ(running, 5 + rect.Height());

  // The result tells whether the template has the control: 1 when found, 0 for an id such as 4242
  // that it lacks.
  EXPECT_EQ(title.ShowItem(10220, SW_HIDE), 1);
  EXPECT_FALSE(title.GetDlgItem(10220)->IsWindowVisible());
  EXPECT_EQ(title.ShowItem(4242, SW_HIDE), 0);
  title.SetItemWidth(IDC_TITLE_TIP1, 50);
  CRect tip;
  title.GetDlgItem(IDC_TITLE_TIP1)->GetWindowRect(&tip);
  EXPECT_EQ(tip.Width(), 50);
  title.SetItemText(IDC_TITLE_TIP2, "沪深A股");
  CString text;
  title.GetDlgItem(IDC_TITLE_TIP2)->GetWindowText(text);
  EXPECT_EQ(text, CString("沪深A股"));
  // No expectation follows: the call only has to return when no control has the id.
  title.SetItemText(4242, "ignored");
}

// The analysis strip's texts keep their places while they fit; a long range pushes the date along
// so neither is cut by the other, and nothing runs under the buttons.
TEST_F(PagesTest, ALongTextOfTheReportStripPushesTheNextAlongAndStopsAtTheButtons) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CSuperTitle title(ViewOf(doc, 0), IDD_SUPERTITLE_REPORT, TITLE_DOCKED_LEFT);
  ASSERT_TRUE(::IsWindow(title.m_hWnd));
  title.SetWindowPos(nullptr, 0, 0, 1400, 24, SWP_NOMOVE | SWP_NOZORDER);
  // Gives a control's rectangle in the title's client coordinates, so places compare wherever the
  // strip lies on the screen.
  auto place = [&](UINT id) {
    CRect rect;
    title.GetDlgItem(id)->GetWindowRect(&rect);
    title.ScreenToClient(&rect);
    return rect;
  };
  // Measures with the font of the first text. The second text is measured with it too, so the
  // expectations below hold only while both controls share a font.
  auto extent = [&](LPCSTR text) {
    CClientDC dc(&title);
    CFont* old = dc.SelectObject(title.GetDlgItem(IDC_TITLE_TIP1)->GetFont());
    const int cx = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return cx;
  };
  // Read before any text is set, as the place the date must keep while the range is short.
  const CRect dateHome = place(IDC_TITLE_TIP2);
  title.SetItemText(IDC_TITLE_TIP1, "股票:A股");
  EXPECT_EQ(place(IDC_TITLE_TIP2), dateHome) << "a short range moved the date";
  const char* range = "股票:上海A股,深圳A股,上海B股,深圳B股,自选板块";
  title.SetItemText(IDC_TITLE_TIP1, range);
  title.SetItemText(IDC_TITLE_TIP2, "时间：2024年12月30日");
  // No width is asked of this third text, so it may be cut short; only its right edge is bound, by
  // the left edge of button 10220.
  title.SetItemText(IDC_TITLE_TIP3, "指标:MA,MACD,KDJ,RSI,BOLL,DMI,WR,BIAS,CCI,ATR,TRIX,OBV,PSY,BRAR,DMA,ROC,MTM");
  EXPECT_GE(place(IDC_TITLE_TIP1).Width(), extent(range));
  EXPECT_GT(place(IDC_TITLE_TIP2).left, place(IDC_TITLE_TIP1).left + extent(range));
  EXPECT_GT(place(IDC_TITLE_TIP3).left, place(IDC_TITLE_TIP2).left + extent("时间：2024年12月30日"));
  EXPECT_LE(place(IDC_TITLE_TIP3).right, place(10220).left);
}

}  // namespace

// ---- the floating bar of a split view

#include "chartbase/PublicData.h"
#include "pageframe/PageCommands.h"

namespace {

// A split view that records the unit commands its floating bar sends.
class CTestSplitView : public CViewCutPage, public CSplitViewLink {
  DECLARE_DYNCREATE(CTestSplitView)
 public:
  // Every command flips m_bZoomed, whatever its id, and IsTitlePinned answers from that flag. One
  // press thus leaves the view zoomed and a second one restores it.
  void OnSplitCommand(UINT id, int, int) override {
    m_commands.push_back(id);
    m_bZoomed = !m_bZoomed;
  }
  void RefreshSplit() override { m_nRefreshes++; }
  BOOL IsTitlePinned(int query) override { return m_bZoomed && query == 0 ? TRUE : m_bZoomed; }
  void ShowContentMenu(CPoint at) override { m_menuPoints.push_back(at); }
  std::vector<UINT> m_commands;
  std::vector<CPoint> m_menuPoints;
  int m_nRefreshes = 0;
  BOOL m_bZoomed = FALSE;
};
IMPLEMENT_DYNCREATE(CTestSplitView, CViewCutPage)

CFrameWnd* g_titleActiveFrame = nullptr;
// Reads the global at each call, so a test can change the active frame without installing the
// service again.
CFrameWnd* TitleActiveFrame() { return g_titleActiveFrame; }

class FloatingTitleTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // The switch has to be on before a bar is constructed, because that is when the bar registers
    // itself as floating.
    GetPublicData()->AddSwitches(kFloatingTitleSwitch, 0);
    GetPageLayerServices().activeFrame = TitleActiveFrame;
    CTestPageFrame* frame = nullptr;
    CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CTestSplitView), &frame);
    // The cast is unchecked and holds because the page was made with this very runtime class.
    m_view = static_cast<CTestSplitView*>(ViewOf(doc, 0));
    g_titleActiveFrame = frame;
  }
  // Switch, service and frame pointer outlive a single test, so they are undone here, before the
  // base fixture takes the page down. RemoveSwitches must also bear a switch that the test has
  // already removed.
  void TearDown() override {
    GetPublicData()->RemoveSwitches(kFloatingTitleSwitch, 0);
    GetPageLayerServices().activeFrame = nullptr;
    g_titleActiveFrame = nullptr;
    PagesTest::TearDown();
  }
  CTestSplitView* m_view = nullptr;
};

TEST_F(FloatingTitleTest, AFloatingBarWaitsHiddenWithItsThreeDropDownButtons) {
  CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
  ASSERT_TRUE(::IsWindow(bar.m_hWnd));
  EXPECT_FALSE(bar.IsWindowVisible());
  // The bar is registered under its owner's window handle by construction alone, before it is ever
  // shown.
  EXPECT_EQ(CSuperTitle::FindFloatingBar(m_view->m_hWnd), &bar);
  const struct {
    UINT id;
    const char* text;
  } buttons[] = {{IDC_TITLE_WINDOW, "窗口"}, {IDC_TITLE_CHART, "图表"}, {IDC_TITLE_MENU, "菜单"}};
  for (const auto& b : buttons) {
    CSuperTitleButton* button = bar.GetButton(b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_TRUE(button->HasDropDownMenu());
    CString text;
    button->GetWindowText(text);
    EXPECT_EQ(text, CString(b.text));
  }
  ASSERT_NE(bar.GetToolBar(), nullptr);
  EXPECT_FALSE(bar.GetToolBar()->IsWindowVisible());
}

TEST_F(FloatingTitleTest, WithoutTheFloatingSwitchTheBarIsMadeFromItsOwnTemplateAndNotRegistered) {
  // Undoes what SetUp did, before the bar exists; removing the switch later would leave the bar
  // registered.
  GetPublicData()->RemoveSwitches(kFloatingTitleSwitch, 0);
  CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
  ASSERT_TRUE(::IsWindow(bar.m_hWnd));
  EXPECT_EQ(CSuperTitle::FindFloatingBar(m_view->m_hWnd), nullptr);
  EXPECT_NE(bar.GetDlgItem(IDC_TITLE_AREA), nullptr);
}

TEST_F(FloatingTitleTest, ShowExclusiveSwitchesTheToolBarPageOnlyWhenItChanges) {
  CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
  CSuperTitleToolBar* tools = bar.GetToolBar();
  ASSERT_NE(tools, nullptr);
  const struct {
    int page;
    UINT first, last;
    int buttons;  // with separators
  } pages[] = {
      {TITLE_TOOLS_REPORT, 30013, 33155, 7},
      {TITLE_TOOLS_KLINE, 30013, 29980, 13},
      {TITLE_TOOLS_TREND, 30013, 29980, 14},
  };
  // Each round changes the page, so the buttons are loaded each time. The order matters: the trend
  // page comes last and is the one asked for again below.
  for (const auto& p : pages) {
    bar.ShowExclusive(p.page);
    EXPECT_EQ(CSuperTitle::GetCurrent(), &bar);
    EXPECT_EQ(bar.GetToolbarPage(), p.page);
    EXPECT_TRUE(tools->GetStyle() & WS_VISIBLE);  // the bar itself is hidden
    EXPECT_EQ(tools->GetButtonID(0), p.first);
    int count = 0;
    UINT last = 0;
    // The expand button is left out of the count. The comma keeps both the count and the last id
    // under the one condition.
    for (int i = 0; i < tools->GetButtonCount(); i++)
      if (!tools->IsExpandButton(i)) count++, last = tools->GetButtonID(i);
    EXPECT_EQ(count, p.buttons) << p.page;
    EXPECT_EQ(last, p.last) << p.page;
  }
  // The same page again does not load the buttons again.
  tools->RemoveButton(0, false);
  bar.ShowExclusive(TITLE_TOOLS_TREND);
  // Button 30013 was removed from the front, so 30038 is now first; a reload would have brought
  // 30013 back.
  EXPECT_EQ(tools->GetButtonID(0), 30038u);
  // Page -1 means no tools: the tool bar loses its visible style while the bar itself stays
  // current.
  bar.ShowExclusive(-1);
  EXPECT_FALSE(tools->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(bar.GetToolbarPage(), -1);
}

TEST_F(FloatingTitleTest, ShowExclusiveHidesTheBarShownBefore) {
  CSuperTitle first(m_view, IDD_SUPERTITLE, TITLE_DOCKED_LEFT);
  CSuperTitle second(m_view, IDD_SUPERTITLE, TITLE_DOCKED_LEFT);
  first.ShowExclusive(-1);
  EXPECT_TRUE(first.IsWindowVisible());
  // Showing the second bar has to hide the first through the shared current bar, as neither holds
  // a pointer to the other here.
  second.ShowExclusive(-1);
  EXPECT_FALSE(first.IsWindowVisible());
  EXPECT_EQ(CSuperTitle::GetCurrent(), &second);
  // A docked bar is never moved by a split view.
  CRect before, after;
  first.GetWindowRect(&before);
  RECT zone{0, 0, 500, 300};
  first.PositionOver(&zone, m_view);
  first.GetWindowRect(&after);
  EXPECT_EQ(before, after);
}

TEST_F(FloatingTitleTest, TheMouseAtTheTopEdgeShowsTheBarAtTheRightEndAndLeavingHidesIt) {
  CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
  CRect owner;
  m_view->GetWindowRect(&owner);
  // TrackMouse takes screen coordinates, hence the owner's window rectangle; this point lies 2
  // pixels below its top edge.
  CSuperTitle::TrackMouse(CPoint(owner.left + 100, owner.top + 2));
  ASSERT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(CSuperTitle::GetCurrent(), &bar);
  CRect place;
  bar.GetWindowRect(&place);
  EXPECT_EQ(place.right, owner.right);
  EXPECT_EQ(place.left, owner.right - 167);  // no tool bar shown
  EXPECT_EQ(place.top, owner.top);
  EXPECT_EQ(place.Height(), 22);
  // The buttons from the right: "菜单" 77 to 35 pixels from the edge, then 44 pixels apart.
  CRect menu, chart, window;
  bar.GetButton(IDC_TITLE_MENU)->GetWindowRect(&menu);
  bar.GetButton(IDC_TITLE_CHART)->GetWindowRect(&chart);
  bar.GetButton(IDC_TITLE_WINDOW)->GetWindowRect(&window);
  // With the owner's right edge at 1000 the bar starts at 833, "窗口" at 835, "图表" at 879, and "菜单"
  // runs from 923 to 965.
  EXPECT_EQ(menu.left, owner.right - 77);
  EXPECT_EQ(menu.right, owner.right - 35);
  EXPECT_EQ(chart.left, menu.left - 44);
  EXPECT_EQ(window.left, chart.left - 44);
  // Inside the bar it stays; elsewhere in the view it hides.
  CSuperTitle::TrackMouse(CPoint(place.left + 5, place.top + 5));
  EXPECT_TRUE(bar.IsWindowVisible());
  CSuperTitle::TrackMouse(CPoint(owner.left + 100, owner.top + 200));
  EXPECT_FALSE(bar.IsWindowVisible());
  // A page frame that is not the active one shows no bar.
  g_titleActiveFrame = nullptr;
  // The same point showed the bar above, so only the missing active frame can keep it hidden now.
  CSuperTitle::TrackMouse(CPoint(owner.left + 100, owner.top + 2));
  EXPECT_FALSE(bar.IsWindowVisible());
}

TEST_F(FloatingTitleTest, ThePinZoomsTheUnitAndTheCloseAreaHidesTheBar) {
  CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
  CRect owner;
  m_view->GetWindowRect(&owner);
  CSuperTitle::TrackMouse(CPoint(owner.left + 100, owner.top + 2));
  CRect client;
  bar.GetClientRect(&client);
  // The pin is hit 20 pixels from the right end and the close area 4 pixels from it: x 147 and 163
  // in a client area 167 wide.
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 20, 5));
  ASSERT_EQ(m_view->m_commands.size(), 1u);
  EXPECT_EQ(m_view->m_commands[0], 29987u);
  EXPECT_EQ(m_view->m_nRefreshes, 1);
  EXPECT_EQ(bar.GetFlags(), TITLE_PINNED);
  EXPECT_EQ(CSuperTitle::GetCurrent(), &bar);
  // Windows reports the second press of a quick pair as a double click, so that message must work
  // the pin as well, or fast clicking would lose every other press.
  bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(client.right - 20, 5));
  EXPECT_EQ(m_view->m_commands.size(), 2u);
  EXPECT_EQ(bar.GetFlags(), TITLE_FLOATING);

  // Shows the window through CWnd directly, so that the hidden state checked after the click comes
  // from the close area.
  bar.CWnd::ShowWindow(SW_SHOW);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 4, 5));
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(m_view->m_commands.size(), 2u);
}

TEST_F(FloatingTitleTest, TheWindowButtonAsksTheSplitViewForItsMenuBelowTheButton) {
  CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
  CRect owner;
  m_view->GetWindowRect(&owner);
  CSuperTitle::TrackMouse(CPoint(owner.left + 100, owner.top + 2));
  // SendMessage returns only after the command is handled, so the recorded menu point can be read
  // at once.
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TITLE_WINDOW, 0), 0);
  ASSERT_EQ(m_view->m_menuPoints.size(), 1u);
  CRect button;
  // Hiding a window keeps its rectangle, so the button's place can still be read after the
  // command.
  bar.GetButton(IDC_TITLE_WINDOW)->GetWindowRect(&button);
  EXPECT_EQ(m_view->m_menuPoints[0], CPoint(button.left, button.bottom));
  EXPECT_FALSE(bar.IsWindowVisible());  // a chosen command hides the bar
}

TEST_F(FloatingTitleTest, ADestroyedBarLeavesTheSharedMap) {
  {
    CSuperTitle bar(m_view, IDD_SUPERTITLE, TITLE_FLOATING);
    // Makes this bar the current one, so its destruction has two shared places to clear: the
    // lookup and the current pointer.
    bar.ShowExclusive(-1);
    EXPECT_EQ(CSuperTitle::FindFloatingBar(m_view->m_hWnd), &bar);
  }
  EXPECT_EQ(CSuperTitle::FindFloatingBar(m_view->m_hWnd), nullptr);
  EXPECT_EQ(CSuperTitle::GetCurrent(), nullptr);
  // The mouse over the view finds no bar any more.
  CRect owner;
  m_view->GetWindowRect(&owner);
  CSuperTitle::TrackMouse(CPoint(owner.left + 100, owner.top + 2));
}

}  // namespace
