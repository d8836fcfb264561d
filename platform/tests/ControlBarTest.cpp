// Control bars in a frame: the frame's layout gives each bar its edge and the view the rest, the
// View menu's commands show and hide bars, idle updates reach the bars' items, a status bar draws
// its panes' texts, and a tool bar from a toolbar resource sends its buttons' commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "WindowTestSupport.h"
#include "mfc/Afx.h"
#include "win32/RecordingDC.h"

namespace {

const UINT ID_INDICATOR_QUOTE = 0x7001;
const UINT ID_BUY = 0x8001, ID_SELL = 0x8002, ID_CHART = 0x8003;
const UINT IDR_TRADE = 300;
// For ID_BUY the part before the line break is the prompt that
// FlyByShowsTheCommandPromptWhileTheMouseRestsOnAButton expects in the status bar, and the part
// after it is the tip that ButtonTipComesFromTheCommandString expects. Keep both halves when
// editing it.
const platform::StringEntry kStrings[] = {
    {ID_BUY, "按最新价买入\n买入"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_QUOTE, "上证 3000.00"},
    {AFX_IDS_IDLEMESSAGE, "就绪"},
};
// The order fixes the pane numbers used throughout: 0 is the message pane made by ID_SEPARATOR, 1
// the quote, 2 CAPS and 3 NUM.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_QUOTE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};

int g_idleSeen = 0;  // idle updates that reached a plain child window
// Read by OnUpdateCaps, so a change shows in the pane only after the next idle update.
BOOL g_capsEnabled = TRUE;
// Commands the frame's handlers received, in order. It is global, so each fixture or test that
// counts commands clears it first.
std::vector<UINT> g_commands;

// The toolbar resource: version 1, 16 x 15 images, buy, sell, a separator and chart.
const WORD kTradeBar[] = {1, 16, 15, 4, ID_BUY, ID_SELL, 0, ID_CHART};

// A 48 x 15 strip of three 16 x 15 images, red, green and blue, as a packed 24-bit DIB.
struct Strip {
  // A row takes 48 * 3 = 144 bytes, already a multiple of 4, so the DIB needs no row padding. The
  // struct is 40 + 15 * 144 = 2200 bytes with the bits right behind the header, which lets
  // StripLookup hand it out whole.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 48, 15, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BYTE bits[15][144];
  Strip() {
    for (auto& row : bits)
      for (int x = 0; x < 48; ++x) {
        // For x = 20 this points at byte 60 of the row; 20 lies in 16..31, so only the green byte
        // becomes 255. All rows are alike, so the bottom-up order of a DIB with positive height
        // makes no difference.
        BYTE* px = &row[x * 3];  // blue, green, red
        px[0] = x >= 32 ? 255 : 0;
        px[1] = x >= 16 && x < 32 ? 255 : 0;
        px[2] = x < 16 ? 255 : 0;
      }
  }
};
const Strip kStrip;

// The name is an integer resource id carried in a pointer, so it is compared as a number and must
// not be read as a string. The data handed out is the global kStrip, so the pointer stays valid
// after the call.
bool StripLookup(HINSTANCE, LPCSTR name, const void** data, size_t* size) {
  if ((UINT_PTR)name != IDR_TRADE) return false;
  *data = &kStrip;
  *size = sizeof kStrip;
  return true;
}

// The frame makes its view from the runtime class in the create context, which needs the
// dynamic-creation macros. CView::OnDraw is pure virtual, so even a view that paints nothing has
// to override it.
class CBarView : public CView {
  DECLARE_DYNCREATE(CBarView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBarView, CView)

// A window of the frame that is neither a frame nor a bar and uses the idle message's number itself.
class CPlainChild : public CWnd {
public:
  // Counts deliveries of the idle message to this window; the idle test expects the count to stay
  // at 0.
  LRESULT OnOwnNotice(WPARAM, LPARAM) {
    ++g_idleSeen;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPlainChild, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnOwnNotice)
END_MESSAGE_MAP()

class CBarFrame : public CFrameWnd {
public:
  CStatusBar m_wndStatusBar;
  CToolBar m_wndToolBar;
  void OnUpdateCaps(CCmdUI* pCmdUI) { pCmdUI->Enable(g_capsEnabled); }
  void OnBuy() { g_commands.push_back(ID_BUY); }
  void OnSell() { g_commands.push_back(ID_SELL); }
  // Refuses on each update, so the sell button is greyed by any idle pass. A test that wants to
  // click it must enable it directly and run no idle update before the click.
  void OnUpdateSell(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateCaps)
  ON_COMMAND(ID_BUY, OnBuy)
  ON_COMMAND(ID_SELL, OnSell)
  ON_UPDATE_COMMAND_UI(ID_SELL, OnUpdateSell)
END_MESSAGE_MAP()

struct ControlBarTest : ::testing::Test {
  // Members are destroyed in reverse order, so this one outlives the application object below it.
  wintest::CleanDesktop clean;
  CWinApp app;
  // Made with new and never deleted here: a CFrameWnd deletes itself when its window is destroyed.
  // A test that destroys the frame must set this to null.
  CBarFrame* frame = nullptr;
  void SetUp() override {
    // The strings, the toolbar resource and the bitmap lookup are registered before any window
    // exists, because the idle prompt, LoadToolBar and SetIndicators look them up by id.
    platform::RegisterStrings(kStrings);
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(IDR_TRADE), kTradeBar, sizeof kTradeBar);
    platform::SetBitmapResourceLookup(&StripLookup);
    g_idleSeen = 0;
    g_capsEnabled = TRUE;
    g_commands.clear();
    // The new frame's window measures 640 x 480, since the rectangle runs from 20 to 660 and from
    // 20 to 500.
    frame = new CBarFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CBarView);
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 660, 500), nullptr,
                              nullptr, 0, &context));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->m_wndToolBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(frame->m_wndToolBar.LoadToolBar(IDR_TRADE));
    ASSERT_TRUE(frame->m_wndStatusBar.Create(frame));
    ASSERT_TRUE(frame->m_wndStatusBar.SetIndicators(kIndicators, 4));
    // The bars were made after the frame got its size, so they are laid out explicitly here; the
    // pump then lets posted messages, such as the one for the idle prompt, arrive before the test
    // body starts.
    frame->RecalcLayout();
    wintest::Pump();
  }
  void TearDown() override {
    // The null check comes first because a test may have destroyed the frame, and then even
    // reading m_hWnd would touch a deleted object.
    if (frame != nullptr && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
    platform::SetBitmapResourceLookup(nullptr);
  }
  // A click at the middle of a tool bar item, or at a point of the bar.
  void Click(CPoint pt) {
    HWND bar = frame->m_wndToolBar.m_hWnd;
    ::SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  }
  // GetItemRect answers in the bar's client coordinates, which are also what Click puts into its
  // mouse messages, so the result can be passed on unconverted.
  CPoint Middle(int index) {
    CRect r;
    frame->m_wndToolBar.GetItemRect(index, r);
    return r.CenterPoint();
  }
  // GetWindowRect answers in screen coordinates; mapping both corners to the frame makes the
  // result comparable with the frame's client rectangle.
  CRect RectInFrame(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    return r;
  }
  // The view is found by the child id that the frame gives its first pane, so no pointer to it has
  // to be kept.
  HWND View() { return ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST); }
  // This member hides the API function of the same name inside the fixture, which is why the call
  // in the body needs the leading colons.
  static std::string GetClassName(HWND hwnd) {
    char name[64] = {0};
    ::GetClassName(hwnd, name, sizeof name);
    return name;
  }
};

TEST_F(ControlBarTest, ToolBarOnTopStatusBarBelowAndTheViewBetweenFillTheClient) {
  // The second size is smaller than the first, and no RecalcLayout is called here: resizing the
  // frame must itself move the bars and the view.
  for (CSize size : {CSize(640, 480), CSize(500, 300)}) {
    frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    frame->GetClientRect(client);
    CRect tools = RectInFrame(frame->m_wndToolBar.m_hWnd);
    CRect status = RectInFrame(frame->m_wndStatusBar.m_hWnd);
    // Buttons 22 high, the bar's gaps of 2 above and below, and its border line toward the view.
    EXPECT_EQ(tools, CRect(0, 0, client.right, 27));
    EXPECT_GT(status.Height(), 10);
    EXPECT_EQ(status, CRect(0, client.bottom - status.Height(), client.right, client.bottom));
    EXPECT_EQ(RectInFrame(View()), CRect(0, tools.bottom, client.right, status.top));
  }
  EXPECT_EQ(::GetDlgCtrlID(frame->m_wndToolBar.m_hWnd), AFX_IDW_TOOLBAR);
  EXPECT_EQ(::GetDlgCtrlID(frame->m_wndStatusBar.m_hWnd), AFX_IDW_STATUS_BAR);
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &frame->m_wndToolBar);
}

TEST_F(ControlBarTest, ViewMenuCommandHidesAndShowsTheBar) {
  CRect client;
  frame->GetClientRect(client);
  CRect tools = RectInFrame(frame->m_wndToolBar.m_hWnd);
  // A zero high word and no lParam make this look like a menu choice rather than a control's
  // notification.
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
  EXPECT_EQ(RectInFrame(View()), CRect(0, tools.bottom, client.right, client.bottom));
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_EQ(RectInFrame(View()), client);

  // Stands in for a menu item and keeps what the update handler sets. Starting from -1 tells
  // "unchecked by the handler", which is 0, apart from "SetCheck was not called".
  struct CheckSeen : CCmdUI {
    int check = -1;
    void SetCheck(int n) override { check = n; }
  } seen;
  seen.m_nID = ID_VIEW_STATUS_BAR;
  seen.DoUpdate(frame, TRUE);
  EXPECT_EQ(seen.check, 0);

  // A delayed show waits for the next layout.
  frame->ShowControlBar(&frame->m_wndStatusBar, TRUE, TRUE);
  EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
  // IsVisible counts the pending show, whereas IsWindowVisible above still reports the real window
  // state. The idle message below carries out the show and lays out the frame again.
  EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_TRUE(frame->m_wndStatusBar.IsWindowVisible());
  EXPECT_EQ(RectInFrame(View()).bottom, RectInFrame(frame->m_wndStatusBar.m_hWnd).top);
}

// The bar's height is its font's line and the pane borders: a larger font makes a taller bar, and
// the height agrees with the font measured on the screen.
TEST_F(ControlBarTest, StatusBarHeightFollowsItsFont) {
  CStatusBar& bar = frame->m_wndStatusBar;
  // Measures a font independently of the bar, on a screen DC. The old font is selected back before
  // the DC is released.
  auto screenLine = [](HFONT font) {
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, font);
    TEXTMETRIC tm{};
    ::GetTextMetrics(screen, &tm);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return (int)tm.tmHeight;
  };
  // SB_GETBORDERS fills three widths: horizontal border, vertical border and the gap between
  // panes. Only the vertical one, borders[1], enters the height.
  int borders[3] = {0, 0, 0};
  bar.SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
  // Insetting an empty rectangle turns the inset into a negative height: an inset of 2 in all
  // leaves Height() at -2. Subtracting it in the expected value below therefore adds the 2 back.
  CRect inside(0, 0, 0, 0);
  bar.CalcInsideRect(inside, TRUE);
  LOGFONT big{};
  // A negative height asks for 40 units of character height without the internal leading, so the
  // cell that tmHeight reports can be taller than 40.
  big.lfHeight = -40;
  strcpy(big.lfFaceName, "宋体");
  CFont large;
  ASSERT_TRUE(large.CreateFontIndirect(&big));
  // The smaller font must come first, because each pass expects a taller bar than the one before
  // it.
  const HFONT fonts[] = {(HFONT)::GetStockObject(DEFAULT_GUI_FONT), (HFONT)large.m_hObject};
  int last = 0;
  for (HFONT font : fonts) {
    bar.SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
    const int expected = screenLine(font) + 2 + 2 * borders[1] - inside.Height();
    const CSize size = bar.CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(size.cy, expected);
    EXPECT_GT(size.cy, last);
    last = size.cy;
  }
  // The bar outlives this function but the local CFont does not, so the stock font is put back
  // before the large one is deleted.
  bar.SendMessage(WM_SETFONT, (WPARAM)fonts[0], FALSE);
}

TEST_F(ControlBarTest, PanesShowTheirTextsAndTheFramesMessages) {
  CStatusBar& bar = frame->m_wndStatusBar;
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_CAPS), 2);
  EXPECT_STREQ((LPCSTR)bar.GetPaneText(1), "上证 3000.00");
  EXPECT_STREQ((LPCSTR)bar.GetPaneText(0), "就绪");  // the idle prompt, posted at creation

  frame->SetMessageText("正在连接行情主站");
  EXPECT_STREQ((LPCSTR)bar.GetPaneText(0), "正在连接行情主站");
  ASSERT_TRUE(bar.SetPaneText(1, "上证 3012.50"));

  // The recorder must exist before the redraw, since the test looks up the texts drawn by that one
  // repaint.
  platform::DrawRecorder rec(bar.m_hWnd);
  bar.RedrawWindow();
  const platform::DrawCall* quote = rec.FindText("上证 3012.50");
  ASSERT_NE(quote, nullptr);
  CRect pane;
  bar.GetItemRect(1, pane);
  CRect drawn(quote->rect);
  EXPECT_TRUE(pane.PtInRect(drawn.TopLeft())) << drawn.left << "," << drawn.top;
  EXPECT_EQ(quote->textColor, ::GetSysColor(COLOR_BTNTEXT));
  ASSERT_NE(rec.FindText("正在连接行情主站"), nullptr);

  // Panes follow one another from the left; the message pane takes what is left.
  CRect first, last, client;
  bar.GetItemRect(0, first);
  bar.GetItemRect(3, last);
  bar.GetClientRect(client);
  EXPECT_EQ(first.left, 0);
  EXPECT_GT(first.Width(), pane.Width());
  // Together the two checks let the last pane end 0 to 2 pixels short of the client's right edge.
  EXPECT_LE(last.right, client.right);
  EXPECT_GE(last.right, client.right - 2);
}

TEST_F(ControlBarTest, IdleUpdateDisablesAPaneAndReachesOnlyFramesAndBars) {
  CPlainChild child;
  // The child is a direct child of the frame, so it would be counted if idle updates went to child
  // windows without regard to their kind.
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, 0x5000));
  g_capsEnabled = FALSE;
  app.OnIdle(0);
  EXPECT_EQ(g_idleSeen, 0);
  CStatusBar& bar = frame->m_wndStatusBar;
  EXPECT_TRUE(bar.GetPaneStyle(2) & SBPS_DISABLED);
  // The pane's text is not lost while it is disabled: enabling it again brings "CAP" back below
  // without another SetPaneText.
  EXPECT_EQ(bar.GetStatusBarCtrl().GetText(2), CString(""));  // a disabled pane shows nothing
  EXPECT_EQ(bar.GetStatusBarCtrl().GetText(3), CString("NUM"));

  g_capsEnabled = TRUE;
  app.OnIdle(0);
  EXPECT_FALSE(bar.GetPaneStyle(2) & SBPS_DISABLED);
  EXPECT_EQ(bar.GetStatusBarCtrl().GetText(2), CString("CAP"));
}

}  // namespace

namespace {

TEST_F(ControlBarTest, ToolBarResourceGivesButtonsImagesAndPlaces) {
  CToolBar& bar = frame->m_wndToolBar;
  // The separator counts as a button, so chart has index 3 although it is only the third command.
  ASSERT_EQ(bar.GetToolBarCtrl().GetButtonCount(), 4);
  UINT id, style;
  int image;
  bar.GetButtonInfo(2, id, style, image);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(LOWORD(style), TBSTYLE_SEP);
  bar.GetButtonInfo(3, id, style, image);
  EXPECT_EQ(id, ID_CHART);
  EXPECT_EQ(image, 2);  // separators take no image
  EXPECT_EQ(bar.CommandToIndex(ID_CHART), 3);
  // A button is its image plus 7 in each direction: 16 + 7 = 23 and 15 + 7 = 22.
  EXPECT_EQ(bar.m_sizeButton, CSize(23, 22));
  EXPECT_EQ(bar.m_sizeImage, CSize(16, 15));

  CRect first, chart;
  bar.GetItemRect(0, first);
  bar.GetItemRect(3, chart);
  EXPECT_EQ(first, CRect(0, 0, 23, 22));
  // Two buttons of 23 and a separator of 8 put chart at 54..77. Item rectangles are in client
  // coordinates, so the bar's outer gaps do not shift them.
  EXPECT_EQ(chart, CRect(2 * 23 + 8, 0, 3 * 23 + 8, 22));

  // Each button draws its own image of the strip.
  platform::DrawRecorder rec(bar.m_hWnd);
  bar.RedrawWindow();
  std::vector<platform::DrawCall> images = rec.Calls(platform::DrawKind::Image);
  // Three images for four items: the separator draws none. The third must lie in chart's
  // rectangle, and the blue read below shows that it came from columns 32..47 of the strip.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_TRUE(chart.PtInRect(CRect(images[2].rect).CenterPoint()));
  CClientDC dc(&bar);
  CPoint c = chart.CenterPoint();
  EXPECT_EQ(dc.GetPixel(c.x, c.y), RGB(0, 0, 255));
}

TEST_F(ControlBarTest, BrokenToolBarResourcesAreRefused) {
  static const WORD kWrongVersion[] = {2, 16, 15, 1, ID_BUY};
  static const WORD kShortHeader[] = {1, 16, 15};
  // The header counts 9 items but only two ids follow, so a loader that trusted the count would
  // read past the data. Only the registered size reveals it.
  static const WORD kFewerIdsThanCounted[] = {1, 16, 15, 9, ID_BUY, ID_SELL};
  struct Case {
    const WORD* data;
    size_t size;
  } cases[] = {{kWrongVersion, sizeof kWrongVersion},
               {kShortHeader, sizeof kShortHeader},
               {kFewerIdsThanCounted, sizeof kFewerIdsThanCounted}};
  // Each case gets its own resource id, 900 to 902, so that no case can find the data registered
  // for another.
  UINT name = 900;
  for (const Case& c : cases) {
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(name), c.data, c.size);
    EXPECT_FALSE(frame->m_wndToolBar.LoadToolBar(name)) << name;
    ++name;
  }
  EXPECT_FALSE(frame->m_wndToolBar.LoadToolBar(999));  // no such resource
}

TEST_F(ControlBarTest, ClickOnAButtonSendsItsCommandToTheFrame) {
  Click(Middle(0));
  EXPECT_EQ(g_commands, std::vector<UINT>{ID_BUY});
  // Between buttons, or let go away from the button pressed: nothing.
  CRect sep;
  frame->m_wndToolBar.GetItemRect(2, sep);
  Click(sep.CenterPoint());
  HWND bar = frame->m_wndToolBar.m_hWnd;
  // The button is pressed and then released at y = 200, well below the 27-pixel bar. It has to
  // come up again without a command, so g_commands still holds just the first click.
  CPoint down = Middle(0);
  ::SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
  EXPECT_TRUE(frame->m_wndToolBar.GetToolBarCtrl().IsButtonPressed(ID_BUY));
  ::SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(down.x, 200));
  ::SendMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(down.x, 200));
  EXPECT_FALSE(frame->m_wndToolBar.GetToolBarCtrl().IsButtonPressed(ID_BUY));
  EXPECT_EQ(g_commands, std::vector<UINT>{ID_BUY});
}

TEST_F(ControlBarTest, CommandUIDisablesButtonsAndDisabledButtonsSendNothing) {
  CToolBarCtrl& ctrl = frame->m_wndToolBar.GetToolBarCtrl();
  // The enabled states come from this idle pass, so it has to run before the checks and before the
  // clicks on the greyed buttons.
  app.OnIdle(0);
  EXPECT_TRUE(ctrl.IsButtonEnabled(ID_BUY));     // a command handler
  EXPECT_FALSE(ctrl.IsButtonEnabled(ID_SELL));   // its update handler says no
  EXPECT_FALSE(ctrl.IsButtonEnabled(ID_CHART));  // no handler at all
  EXPECT_TRUE(frame->m_wndToolBar.GetButtonStyle(1) & TBBS_DISABLED);
  Click(Middle(1));
  Click(Middle(3));
  EXPECT_TRUE(g_commands.empty());
}

TEST_F(ControlBarTest, CheckButtonsToggleAndCheckGroupsKeepOneDown) {
  CToolBar& bar = frame->m_wndToolBar;
  bar.SetButtonStyle(0, TBBS_CHECKGROUP);
  bar.SetButtonStyle(1, TBBS_CHECKGROUP);
  // Sell has to take clicks here, but its update handler refuses it; an idle update between this
  // line and the clicks would grey it again.
  frame->m_wndToolBar.GetToolBarCtrl().EnableButton(ID_SELL);
  struct Step {
    int click;
    // The third step clicks sell while it is already down, and it stays down: a group member is
    // released only by a click on another member.
    bool buyDown, sellDown;
  } steps[] = {{0, true, false}, {1, false, true}, {1, false, true}, {0, true, false}};
  for (const Step& s : steps) {
    Click(Middle(s.click));
    EXPECT_EQ((bar.GetButtonStyle(0) & TBBS_CHECKED) != 0, s.buyDown) << s.click;
    EXPECT_EQ((bar.GetButtonStyle(1) & TBBS_CHECKED) != 0, s.sellDown) << s.click;
  }
  // Unlike a group member, a check box comes up on its second click. Chart has no command handler,
  // so an idle update before these clicks would grey it and they would do nothing.
  bar.SetButtonStyle(3, TBBS_CHECKBOX);
  Click(Middle(3));
  EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_CHECKED);
  Click(Middle(3));
  EXPECT_FALSE(bar.GetButtonStyle(3) & TBBS_CHECKED);
}

TEST_F(ControlBarTest, ButtonTipComesFromTheCommandString) {
  platform::ManualClock clock;
  // Declared after the clock it uses, so it is destroyed first and never outlives it.
  platform::ScopedClock useClock(clock);
  HWND tip = (HWND)frame->m_wndToolBar.SendMessage(TB_GETTOOLTIPS);
  ASSERT_NE(tip, nullptr);
  ::SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
  frame->SetActiveWindow();
  CPoint at = Middle(0);
  ::SendMessage(frame->m_wndToolBar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  // Advances by exactly the initial delay of 100 milliseconds set above, so the tip falls due
  // without real waiting; the pump then lets it appear.
  clock.Advance(100);
  wintest::Pump();
  ASSERT_TRUE(::IsWindowVisible(tip));
  char text[64] = {0};
  ::GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "买入");
}

}  // namespace

namespace {

const UINT IDD_QUOTE_BAR = 7000;
const platform::DialogItem kQuoteBarItems[] = {
    {"Button", (int)ID_BUY, 4, 2, 40, 14, BS_PUSHBUTTON, "买入"},
    {"Button", (int)ID_CHART, 48, 2, 40, 14, BS_PUSHBUTTON, "图表"},
    {"Static", 7001, 92, 4, 80, 10, SS_LEFT, "600000 浦发银行"},
};
const platform::DialogTemplate kQuoteBar[] = {
    {IDD_QUOTE_BAR, WS_CHILD, 0, 0, 200, 18, nullptr, kQuoteBarItems, 3},
};

// Reuses the whole frame set-up, then swaps the tool bar for a dialog bar made from a template.
// TearDown is inherited and destroys the frame's window, and the bar's with it, before the bar
// member itself goes.
struct DialogBarTest : ControlBarTest {
  CDialogBar bar;
  void SetUp() override {
    ControlBarTest::SetUp();
    platform::RegisterDialogTemplates(kQuoteBar);
    // With the tool bar gone the dialog bar is the only one at the top, so the tests can expect it
    // to start at y = 0.
    frame->m_wndToolBar.DestroyWindow();
    ASSERT_TRUE(bar.Create(frame, IDD_QUOTE_BAR, WS_VISIBLE | CBRS_TOP, 0xE820 + 5));
    frame->RecalcLayout();
  }
};

TEST_F(DialogBarTest, TakesItsTemplateHeightAcrossTheTopAndFollowsItsDefaultSize) {
  EXPECT_STREQ(GetClassName(bar.m_hWnd).c_str(), "AfxControlBar70s");
  CRect client;
  frame->GetClientRect(client);
  CRect rect = RectInFrame(bar.m_hWnd);
  EXPECT_GT(bar.m_sizeDefault.cy, 18);  // dialog units become pixels
  EXPECT_EQ(rect, CRect(0, 0, client.right, bar.m_sizeDefault.cy));
  EXPECT_EQ(RectInFrame(View()).top, rect.bottom);
  ASSERT_NE(bar.GetDlgItem(7001), nullptr);

  // A bar closed to one pixel keeps one pixel; the view takes the rest.
  bar.m_sizeDefault.cy = 1;
  frame->RecalcLayout();
  EXPECT_EQ(RectInFrame(bar.m_hWnd).Height(), 1);
  EXPECT_EQ(RectInFrame(View()).top, 1);
}

TEST_F(DialogBarTest, ButtonsCommandTheFrameAndGreyWithoutAHandler) {
  ::SendMessage(::GetDlgItem(bar.m_hWnd, ID_BUY), BM_CLICK, 0, 0);
  EXPECT_EQ(g_commands, std::vector<UINT>{ID_BUY});
  // The same idle pass that serves tool bar buttons greys a plain push button by its command id:
  // buy has a handler in the frame, chart has none.
  app.OnIdle(0);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, ID_BUY)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, ID_CHART)));
}

}  // namespace
namespace {

// The bar's gaps and border line lie outside its client area; they are painted with the bar.
TEST_F(ControlBarTest, BarsPaintTheirBordersAfterLayout) {
  frame->SetWindowPos(nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
  frame->UpdateWindow();
  wintest::Pump();
  CToolBar& bar = frame->m_wndToolBar;
  // A window DC has its origin at the window's corner, so it reaches the gaps and the border line,
  // which a client DC would leave out.
  CWindowDC dc(&bar);
  CRect window;
  bar.GetWindowRect(window);
  EXPECT_EQ(dc.GetPixel(2, 10), ::GetSysColor(COLOR_BTNFACE));                  // left gap
  EXPECT_EQ(dc.GetPixel(window.Width() - 3, 10), ::GetSysColor(COLOR_BTNFACE));  // right gap
  EXPECT_EQ(dc.GetPixel(40, window.Height() - 1), ::GetSysColor(COLOR_BTNSHADOW));  // the line toward the view
}

}  // namespace

namespace {

TEST_F(ControlBarTest, DockedOnTheLeftAToolBarStandsUpright) {
  CToolBar& bar = frame->m_wndToolBar;
  // Both the bar and the frame must allow docking before DockControlBar is called, and the bar can
  // go only to a side that both allow: here left or right.
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
  frame->DockControlBar(&bar);  // the first side both allow
  frame->RecalcLayout();
  EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_LEFT);
  EXPECT_EQ(bar.GetBarStyle() & CBRS_BORDER_ANY, (DWORD)CBRS_BORDER_RIGHT);
  CRect client;
  frame->GetClientRect(client);
  CRect tools = RectInFrame(bar.m_hWnd);
  CRect status = RectInFrame(frame->m_wndStatusBar.m_hWnd);
  EXPECT_EQ(tools.left, 0);
  EXPECT_EQ(tools.top, 0);
  // 28 in all: a gap of 2 on each side of a 23-wide button, plus 1 for the border line.
  EXPECT_EQ(tools.Width(), 2 + 23 + 2 + 1);  // the gaps turn with the bar; its line faces the view
  // 86 in all: end gaps of 6, three buttons of 22 and the separator of 8. The bar keeps this
  // length although the dock bar around it is taller.
  EXPECT_EQ(tools.bottom, 6 + 3 * 22 + 8 + 6);  // its own length: the gaps turn too
  // The left dock bar holding it runs down to the status bar.
  EXPECT_EQ(RectInFrame(::GetParent(bar.m_hWnd)), CRect(0, 0, tools.right, status.top));
  EXPECT_EQ(RectInFrame(View()), CRect(tools.right, 0, client.right, status.top));
  // One button to a row, the separator a gap between them.
  CRect sell, chart;
  bar.GetItemRect(1, sell);
  bar.GetItemRect(3, chart);
  EXPECT_EQ(sell, CRect(0, 22, 23, 44));
  // Buy and sell fill 0..44 and the separator takes 8, so chart stands at 52..74.
  EXPECT_EQ(chart, CRect(0, 44 + 8, 23, 44 + 8 + 22));


  // An explicit dock bar id moves the bar to that side instead of the first allowed one. The left
  // dock bar is then empty and gives its width back to the view.
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_RIGHT);
  frame->RecalcLayout();
  EXPECT_EQ(RectInFrame(bar.m_hWnd).right, client.right);
  EXPECT_EQ(RectInFrame(View()).left, 0);
}

TEST_F(ControlBarTest, ADockableToolBarStillClicksItsButtonsAndFloatsWhenDraggedByItsGap) {
  CToolBar& bar = frame->m_wndToolBar;
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&bar);
  frame->RecalcLayout();
  Click(Middle(0));
  EXPECT_EQ(g_commands, std::vector<UINT>{ID_BUY});
  EXPECT_FALSE(bar.IsFloating());

  // Grabbed by the gap before its first button and dropped over the view, it floats.
  CRect window;
  bar.GetWindowRect(window);
  CPoint to(window.left + 200, window.top + 150);
  // The move and the release carry client coordinates, while the non-client press below carries
  // screen coordinates. They are posted before the press is sent because the press starts a drag
  // that takes them from the queue and returns only once the button is up.
  bar.ScreenToClient(&to);
  ::PostMessage(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ::SendMessage(bar.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(window.left + 2, window.top + 10));
  ASSERT_TRUE(bar.IsFloating());
  // While floating, the bar's parent frame is the small frame made for it, no longer the main one.
  CFrameWnd* mini = bar.GetParentFrame();
  ASSERT_NE(mini, frame);
  EXPECT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
  frame->RecalcLayout();
  EXPECT_EQ(RectInFrame(View()).top, 0);

  // Its buttons still command the frame it came from, which also closes the small frame with it.
  Click(Middle(0));
  // The extra parentheses keep the macro from taking the comma inside the braces as an argument
  // separator.
  EXPECT_EQ(g_commands, (std::vector<UINT>{ID_BUY, ID_BUY}));
  // The handle is saved first because the small frame goes with the main one, after which the mini
  // pointer must not be used.
  HWND hMini = mini->m_hWnd;
  frame->DestroyWindow();
  // The frame has deleted itself; the null keeps TearDown from using it.
  frame = nullptr;
  EXPECT_FALSE(::IsWindow(hMini));
}

}  // namespace

namespace {

// A status bar that draws its own quote pane.
class CQuoteStatusBar : public CStatusBar {
public:
  // Holds the itemID of each draw request, which for a status bar is the pane index.
  std::vector<UINT> drawn;
  CRect lastRect;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    drawn.push_back(lpDIS->itemID);
    lastRect = lpDIS->rcItem;
    ::FillRect(lpDIS->hDC, &lpDIS->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  }
};

TEST_F(ControlBarTest, OwnerDrawnPaneIsDrawnByTheBar) {
  CQuoteStatusBar bar;
  // A second status bar in the same frame takes the next id, so that it does not share
  // AFX_IDW_STATUS_BAR with the fixture's bar.
  ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR + 1));
  ASSERT_TRUE(bar.SetIndicators(kIndicators, 4));
  bar.SetPaneInfo(1, ID_INDICATOR_QUOTE, SBPS_OWNERDRAW, 80);
  frame->RecalcLayout();
  bar.RedrawWindow();
  // Exactly one entry, 1: panes without SBPS_OWNERDRAW must not come to DrawItem, and one redraw
  // asks for the quote pane once.
  ASSERT_EQ(bar.drawn, std::vector<UINT>{1});
  CRect pane;
  bar.GetItemRect(1, pane);
  EXPECT_TRUE(pane.PtInRect(bar.lastRect.CenterPoint()));
  CClientDC dc(&bar);
  CPoint c = bar.lastRect.CenterPoint();
  EXPECT_EQ(dc.GetPixel(c.x, c.y), RGB(0, 0, 0));
}

TEST_F(ControlBarTest, ToolBarLayoutIsSavedAndRestoredThroughTheRegistry) {
  ScratchFolder folder;
  // Points the registry at a file in the scratch folder. This has to come before SaveState, or the
  // layout would be written to whatever store was set earlier.
  platform::SetRegistryStoreFile(folder.Path() + "/registry");
  CToolBarCtrl& ctrl = frame->m_wndToolBar.GetToolBarCtrl();
  const char* kKey = "Software\\Qv\\Bars";
  ctrl.SaveState(HKEY_CURRENT_USER, kKey, "Trade");
  ctrl.DeleteButton(0);
  // After buy is deleted the order is sell, separator, chart; moving index 0 to 2 gives separator,
  // chart, sell. Restoring must therefore both bring a button back and undo a move.
  ctrl.MoveButton(0, 2);  // sell after chart
  ASSERT_EQ(ctrl.GetButtonCount(), 3);
  ctrl.RestoreState(HKEY_CURRENT_USER, kKey, "Trade");
  ASSERT_EQ(ctrl.GetButtonCount(), 4);
  const UINT expected[] = {ID_BUY, ID_SELL, 0, ID_CHART};
  for (int i = 0; i < 4; ++i) {
    TBBUTTON b{};
    ASSERT_TRUE(ctrl.GetButton(i, &b));
    EXPECT_EQ((UINT)b.idCommand, expected[i]) << i;
  }
  // Nothing saved under a name: the buttons stay as they are.
  ctrl.DeleteButton(3);
  ctrl.RestoreState(HKEY_CURRENT_USER, kKey, "Other");
  EXPECT_EQ(ctrl.GetButtonCount(), 3);
}

// The arrow part of a drop-down button asks the frame for its menu instead of sending the command.
struct DropDownFrame : CBarFrame {
  int dropped = 0;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    NMTOOLBAR* nm = (NMTOOLBAR*)lParam;
    // The code is tested before iItem is read: each notification starts with an NMHDR, but only
    // tool bar notifications continue as NMTOOLBAR.
    if (nm->hdr.code == TBN_DROPDOWN && nm->iItem == (int)ID_BUY) ++dropped;
    return CBarFrame::OnNotify(wParam, lParam, pResult);
  }
};

TEST(ToolBarDropDown, ArrowPartNotifiesAndTheRestCommands) {
  wintest::CleanDesktop clean;
  // This test does not use the fixture, so it registers the resource and the lookup, clears
  // g_commands and removes the lookup again itself.
  platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(IDR_TRADE), kTradeBar, sizeof kTradeBar);
  platform::SetBitmapResourceLookup(&StripLookup);
  g_commands.clear();
  DropDownFrame* f = new DropDownFrame;
  ASSERT_TRUE(f->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
  CToolBar& bar = f->m_wndToolBar;
  ASSERT_TRUE(bar.CreateEx(f, TBSTYLE_FLAT));
  ASSERT_TRUE(bar.LoadToolBar(IDR_TRADE));
  // The extended style adds the separate arrow and TBBS_DROPDOWN marks the button that gets it;
  // with both, the button grows from 23 to 37.
  bar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  bar.SetButtonStyle(0, TBBS_DROPDOWN);
  f->RecalcLayout();
  CRect r;
  bar.GetItemRect(0, r);
  EXPECT_EQ(r.Width(), 23 + 14);
  struct Case {
    int x;
    int dropped;
    size_t commands;
  } cases[] = {{r.right - 3, 1, 0}, {r.left + 5, 1, 1}};
  for (const Case& c : cases) {
    LPARAM at = MAKELPARAM(c.x, r.top + 5);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    bar.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(f->dropped, c.dropped) << c.x;
    EXPECT_EQ(g_commands.size(), c.commands) << c.x;
  }
  f->DestroyWindow();
  platform::SetBitmapResourceLookup(nullptr);
}

}  // namespace

namespace {

TEST_F(ControlBarTest, IdleUpdatesReachTheBarsOfEveryTopLevelFrame) {
  // This frame is not the application's main window, so its buttons change state only if the idle
  // pass goes beyond m_pMainWnd.
  CBarFrame* second = new CBarFrame;
  ASSERT_TRUE(second->Create(nullptr, "第二窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350)));
  ASSERT_TRUE(second->m_wndToolBar.Create(second));
  ASSERT_TRUE(second->m_wndToolBar.LoadToolBar(IDR_TRADE));
  app.OnIdle(0);
  EXPECT_TRUE(second->m_wndToolBar.GetToolBarCtrl().IsButtonEnabled(ID_BUY));
  EXPECT_FALSE(second->m_wndToolBar.GetToolBarCtrl().IsButtonEnabled(ID_CHART));
  second->DestroyWindow();
}

}  // namespace

namespace {

TEST_F(ControlBarTest, FlyByShowsTheCommandPromptWhileTheMouseRestsOnAButton) {
  CToolBar& bar = frame->m_wndToolBar;
  // The flag is added to the present style, because setting CBRS_FLYBY alone would drop the bar's
  // alignment and border bits.
  bar.SetBarStyle(bar.GetBarStyle() | CBRS_FLYBY);
  CPoint on = Middle(0);
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(on.x, on.y));
  EXPECT_STREQ((LPCSTR)frame->m_wndStatusBar.GetPaneText(0), "按最新价买入");
  CRect sep;
  bar.GetItemRect(2, sep);
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(sep.CenterPoint().x, sep.CenterPoint().y));
  EXPECT_STREQ((LPCSTR)frame->m_wndStatusBar.GetPaneText(0), "就绪");
  // Hovering again puts the command prompt back, so that the check after the leave message cannot
  // pass on the idle text left from the separator.
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(on.x, on.y));
  bar.SendMessage(WM_MOUSELEAVE);
  EXPECT_STREQ((LPCSTR)frame->m_wndStatusBar.GetPaneText(0), "就绪");
}

}  // namespace
