// Flat controls: hover tracking, the flat button's faces and its indicator menu, the XP tool bar's
// button faces and its placeholder separators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/FlatButton.h"
#include "uikit/FlatComboBox.h"
#include "uikit/XPDraw.h"
#include "uikit/XPToolBar.h"
#include "win32/RecordingDC.h"
#include "globals/Messages.h"

namespace desk = platform::desktop;

namespace {

struct FlatFixture : ::testing::Test {
  CWnd host;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "host",
                              WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
  }
  void TearDown() override {
    host.DestroyWindow();
    desk::Pump();
  }
  std::vector<platform::DrawCall> Paint(CWnd& w) {
    platform::DrawRecorder rec;
    w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    desk::Pump();
    return rec.Calls();
  }
};

TEST(HoverTrackerTest, EntersOnceAndLeavesOnlyFromTheTrackedWindow) {
  HoverTracker t;
  t.Init(nullptr, 0);
  HWND child = (HWND)0x1234;
  EXPECT_TRUE(t.OnMouseMove(nullptr));
  EXPECT_FALSE(t.OnMouseMove(nullptr));
  EXPECT_FALSE(t.OnMouseMove(child));  // into a child: still hovering, tracking moves
  EXPECT_TRUE(t.IsHovering());
  EXPECT_FALSE(t.OnMouseLeave(nullptr));  // the owner is no longer the tracked window
  EXPECT_TRUE(t.OnMouseLeave(child));
  EXPECT_FALSE(t.IsHovering());
  static_assert(sizeof(HoverTracker) == 2 * sizeof(HWND) + 3);
}

TEST_F(FlatFixture, AnOrdinaryIdClicksAndTheFacesFollowHoverAndState) {
  CFlatButton button(28778);
  ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &host, 28778));
  EXPECT_EQ(button.GetStyle() & 0xF, (DWORD)BS_OWNERDRAW);

  auto faceOf = [](const std::vector<platform::DrawCall>& calls) {
    for (auto& c : calls)
      if (c.kind == platform::DrawKind::Rectangle) return c;
    return platform::DrawCall();
  };
  auto flat = faceOf(Paint(button));
  EXPECT_EQ(flat.brushColor, AdjustSysColor(COLOR_BTNFACE, 20, 0));
  EXPECT_EQ(flat.penColor, flat.brushColor);  // no visible border

  desk::MouseMove(100 + 50, 100 + 20);
  desk::Pump();
  EXPECT_TRUE(button.IsHovering());
  auto calls = Paint(button);
  auto hot = faceOf(calls);
  EXPECT_EQ(hot.penColor, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(hot.brushColor, AdjustSysColor(COLOR_HIGHLIGHT, 80, -66));
  int texts = 0;
  for (auto& c : calls)
    if (c.kind == platform::DrawKind::Text && c.text == "确定") ++texts;
  EXPECT_EQ(texts, 2);  // the shadow, then the raised text

  desk::MouseMove(100 + 300, 100 + 150);  // onto the host, off the button
  desk::Pump();
  EXPECT_FALSE(button.IsHovering());

  // Disabled while hovered: flat with grey text.
  desk::MouseMove(100 + 50, 100 + 20);
  desk::Pump();
  button.EnableWindow(FALSE);
  calls = Paint(button);
  EXPECT_EQ(faceOf(calls).brushColor, AdjustSysColor(COLOR_BTNFACE, 20, 0));
  const platform::DrawCall* text = nullptr;
  for (auto& c : calls)
    if (c.kind == platform::DrawKind::Text && c.text == "确定") text = &c;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textColor, GetSysColor(COLOR_GRAYTEXT));
}

// A page frame stand-in that records the formulas it is sent.
struct FakeFrame : CWnd {
  std::vector<LPARAM> formulas;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == g_nMsgCompileDragData && wParam == 0x1002) formulas.push_back(lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};
FakeFrame* g_frame = nullptr;
int g_formula = 42;

TEST_F(FlatFixture, AnIndicatorButtonSendsTheChosenFormulaToThePageFrame) {
  FakeFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 500, 100, 200, 200, nullptr,
                             nullptr));
  g_frame = &frame;
  FlatButtonServices& s = GetFlatButtonServices();
  FlatButtonServices saved = s;
  s.activeChildFrame = [] { return (CWnd*)g_frame; };
  s.buildIndicatorMenu = [](CWnd*, CMenu* menu, int) {
    menu->AppendMenu(MF_STRING, 9001, "MACD\tMACD");
    menu->AppendMenu(MF_STRING, 9002, "无公式");
  };
  s.findFormula = [](LPCSTR name) -> void* { return strcmp(name, "MACD") == 0 ? &g_formula : nullptr; };

  CFlatButton button(CFlatButton::kOscillators);
  ASSERT_TRUE(button.Create("指标", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 34), &host, 100));
  // The menu opens under the button; Escape closes it without a choice.
  desk::KeyDown(VK_ESCAPE);
  desk::KeyUp(VK_ESCAPE);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(frame.formulas.empty());
  // Down and Enter choose the first item, whose second tab part names a known formula.
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_RETURN);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ASSERT_EQ(frame.formulas.size(), 1u);
  EXPECT_EQ(frame.formulas[0], (LPARAM)&g_formula);
  // The second item has no formula part: nothing is sent.
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_DOWN);
  desk::PressKey(VK_RETURN);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(frame.formulas.size(), 1u);

  // Without a page frame the button does nothing at all.
  s.activeChildFrame = [] { return (CWnd*)nullptr; };
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  s = saved;
  frame.DestroyWindow();
}

TEST_F(FlatFixture, FrameButtonGlyphsTakeTheirColoursFromTheLook) {
  platform::RecordingDC dc(40, 40, GetSysColor(COLOR_BTNFACE));
  CXPFrameButton down(XPFB_DOWN | XPFB_XPLOOK | XPFB_HOT, CRect(0, 0, 16, 20));
  {
    platform::DrawRecorder rec;
    down.Draw(CDC::FromHandle(dc.Handle()));
    bool hotFace = false, blackArrow = false;
    for (auto& c : rec.Calls()) {
      if (c.kind == platform::DrawKind::Rectangle && c.brushColor == AdjustSysColor(COLOR_HIGHLIGHT, 70, -57))
        hotFace = true;
      if (c.kind == platform::DrawKind::Line && c.penColor == RGB(0, 0, 0)) blackArrow = true;
    }
    EXPECT_TRUE(hotFace);
    EXPECT_TRUE(blackArrow);
  }
  // The arrow's one-pixel tip sits two pixels under the middle in the XP look.
  EXPECT_EQ(dc.Pixel(8, 12), RGB(0, 0, 0));
  EXPECT_NE(dc.Pixel(7, 12), RGB(0, 0, 0));
  EXPECT_EQ(dc.Pixel(5, 9), RGB(0, 0, 0));  // the widest line, 7 pixels, three rows up
}

struct XPToolBarTest : FlatFixture {
  CXPToolBar bar;
  CImageList images;
  HBITMAP strip = nullptr;
  void SetUp() override {
    FlatFixture::SetUp();
    ASSERT_TRUE(bar.CreateEx(&host, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 1);
    HDC screen = GetDC(nullptr);
    strip = CreateCompatibleBitmap(screen, 64, 16);
    ReleaseDC(nullptr, screen);
    images.Add(CBitmap::FromHandle(strip), RGB(255, 0, 255));
    bar.GetToolBarCtrl().SetImageList(&images);
    TBBUTTON buttons[] = {
        {0, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {1, 102, 0, TBSTYLE_BUTTON, {}, 0, 0},                        // disabled
        {2, 103, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {-1, 104, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_SEP, {}, 0, 0},  // a placeholder
    };
    bar.GetToolBarCtrl().AddButtons(5, buttons);
    bar.SetWindowPos(nullptr, 0, 0, 300, 26, SWP_NOZORDER);
  }
  void TearDown() override {
    bar.DestroyWindow();
    DeleteObject(strip);
    FlatFixture::TearDown();
  }
};

TEST_F(XPToolBarTest, FacesFollowEnabledHotAndCheckedStates) {
  CRect first, disabled, checked;
  bar.GetToolBarCtrl().GetItemRect(0, &first);
  bar.GetToolBarCtrl().GetItemRect(1, &disabled);
  bar.GetToolBarCtrl().GetItemRect(2, &checked);
  auto calls = Paint(bar);
  // A disabled button shows only its silhouette; an enabled one its image at offset 3.
  auto imagesAt = [&](const std::vector<platform::DrawCall>& cs, int x, int y) {
    int n = 0;
    for (auto& c : cs)
      if (c.kind == platform::DrawKind::Image && c.rect.left == x && c.rect.top == y) ++n;
    return n;
  };
  EXPECT_EQ(imagesAt(calls, first.left + 3, first.top + 3), 1);
  EXPECT_EQ(imagesAt(calls, disabled.left + 3, disabled.top + 3), 0);
  // A checked button that is not hot is framed with the lightest tint.
  bool checkedFrame = false;
  for (auto& c : calls)
    if (c.kind == platform::DrawKind::Rectangle && c.rect.left == checked.left &&
        c.brushColor == AdjustSysColor(COLOR_HIGHLIGHT, 80, -66) && c.penColor == GetSysColor(COLOR_HIGHLIGHT))
      checkedFrame = true;
  EXPECT_TRUE(checkedFrame);
  // The plain separator is a line in a darker face colour.
  bool sepLine = false;
  for (auto& c : calls)
    if (c.kind == platform::DrawKind::Line && c.penColor == AdjustSysColor(COLOR_BTNFACE, -15, 0)) sepLine = true;
  EXPECT_TRUE(sepLine);

  // Hot: the image is lifted to offset 2 over its silhouette at offset 4.
  bar.SendMessage(TB_SETHOTITEM, 0);
  calls = Paint(bar);
  bool lifted = false, hotFrame = false;
  for (auto& c : calls) {
    if (c.kind == platform::DrawKind::Image && c.rect.left == first.left + 2 && c.rect.top == first.top + 2) lifted = true;
    if (c.kind == platform::DrawKind::Rectangle && c.rect.left == first.left &&
        c.brushColor == AdjustSysColor(COLOR_HIGHLIGHT, 70, -57))
      hotFrame = true;
  }
  EXPECT_TRUE(lifted);
  EXPECT_TRUE(hotFrame);
}

TEST_F(XPToolBarTest, APlaceholderIsHiddenOnlyWhileAVerticalLayoutAsks) {
  struct Case {
    BYTE mode;
    bool hidden;
  } cases[] = {{1, true}, {2, false}, {0, true}};  // 0: as stored
  for (const Case& c : cases) {
    bar.m_layoutMode = c.mode;
    TBBUTTON b{};
    bar.DefWindowProc(TB_GETBUTTON, 4, (LPARAM)&b);
    EXPECT_EQ((b.fsState & TBSTATE_HIDDEN) != 0, c.hidden) << (int)c.mode;
    // A plain separator is never touched.
    bar.DefWindowProc(TB_GETBUTTON, 3, (LPARAM)&b);
    EXPECT_FALSE(b.fsState & TBSTATE_HIDDEN);
  }
  bar.m_layoutMode = 0;
  bar.CalcDynamicLayout(-1, LM_VERTDOCK | LM_HORZ);
  EXPECT_EQ(bar.m_layoutMode, 0);
}

// A control bar that keeps the commands its children send it (not their notifications, which
// carry the child's window); docking makes it a dockable bar.
struct RecordingBar : CControlBar {
  std::vector<UINT> commands;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && lParam == 0) {
      commands.push_back(LOWORD(wParam));
      return 0;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
  }
};

TEST_F(FlatFixture, AFlatComboCountsAsHoveredOverItselfOrItsEdit) {
  CFlatComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 34), &host, 500));
  ASSERT_NE(combo.m_edit.m_hWnd, nullptr);
  EXPECT_EQ(combo.m_edit.m_hWnd, ::GetWindow(combo.m_hWnd, GW_CHILD));
  struct Step {
    CWnd* target;
    UINT message;
    bool hovering;
  } const steps[] = {
      {&combo, WM_MOUSEMOVE, true},        {&combo.m_edit, WM_MOUSEMOVE, true},
      {&combo, WM_MOUSELEAVE, true},       // the edit is the tracked window now
      {&combo.m_edit, WM_MOUSELEAVE, false}, {&combo.m_edit, WM_MOUSEMOVE, true},
      {&combo.m_edit, WM_MOUSELEAVE, false},
  };
  for (const Step& step : steps) {
    step.target->SendMessage(step.message, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(combo.IsHovering(), step.hovering) << step.message;
  }
  // Hovered, the frame and the drop-down button light up; a plain parent gives the flat button.
  combo.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(combo.GetButtonStyle(), (WORD)(XPFB_XPLOOK | XPFB_DOWN | XPFB_FLAT | XPFB_HOT));
  const auto calls = Paint(combo);
  bool highlighted = false;
  for (const auto& c : calls)
    if (c.kind == platform::DrawKind::Rectangle && c.penColor == ::GetSysColor(COLOR_HIGHLIGHT)) highlighted = true;
  EXPECT_TRUE(highlighted);
  // A picture for a person to look at, when asked for.
  if (const char* out = std::getenv("QV_TEST_OUTPUT")) {
    combo.AddString("上证指数");
    combo.SetCurSel(0);
    desk::Pump();
    EXPECT_TRUE(desk::SaveWindowPng(host.m_hWnd, (std::string(out) + "/flat-combo-hover.png").c_str()));
  }
  combo.m_edit.SendMessage(WM_MOUSELEAVE);
  combo.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(combo.GetButtonStyle(), (WORD)(XPFB_XPLOOK | XPFB_DOWN | XPFB_FLAT));
  combo.EnableWindow(FALSE);
  EXPECT_EQ(combo.GetButtonStyle(), (WORD)(XPFB_XPLOOK | XPFB_DOWN | XPFB_FLAT | XPFB_DISABLED));
}

TEST_F(FlatFixture, AFlatCombosWindowMakesRoomForSevenItemsWhileItsFieldTakesTheAskedHeight) {
  CFlatComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 34), &host, 500));
  const int item = (int)combo.SendMessage(CB_GETITEMHEIGHT, 0);
  const int border = ::GetSystemMetrics(SM_CYBORDER);
  std::vector<int> windowHeights;
  for (int asked : {30, 40}) {
    combo.SetWindowPos(nullptr, 0, 0, 150, asked, SWP_NOMOVE | SWP_NOZORDER);
    CRect rc;
    combo.GetWindowRect(rc);
    windowHeights.push_back(rc.Height());
    EXPECT_EQ(combo.SendMessage(CB_GETITEMHEIGHT, (WPARAM)-1), asked - 6) << asked;
  }
  // The selection field's height is read once: the window keeps its height whatever is asked.
  EXPECT_EQ(windowHeights[0], windowHeights[1]);
  EXPECT_GE(windowHeights[0], item * 7 + border * 7);
}

TEST_F(FlatFixture, EnterOnAFlatComboOfADockableBarSendsItsIdToTheBar) {
  RecordingBar dockable, fixed;
  for (RecordingBar* bar : {&dockable, &fixed})
    ASSERT_TRUE(bar->CreateEx(0, AfxRegisterWndClass(0), "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &host, 0));
  dockable.EnableDocking(CBRS_ALIGN_ANY);
  CFlatComboBox onDockable, onFixed;
  ASSERT_TRUE(onDockable.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(2, 2, 120, 24), &dockable, 501));
  ASSERT_TRUE(onFixed.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(2, 2, 120, 24), &fixed, 502));
  for (CFlatComboBox* combo : {&onDockable, &onFixed}) {
    MSG msg{combo->m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    combo->PreTranslateMessage(&msg);
  }
  EXPECT_EQ(dockable.commands, std::vector<UINT>{501});
  EXPECT_TRUE(fixed.commands.empty());
  // Escape closes an open list and sends nothing.
  onDockable.SendMessage(CB_SHOWDROPDOWN, TRUE);
  ASSERT_TRUE(onDockable.SendMessage(CB_GETDROPPEDSTATE));
  MSG escape{onDockable.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  onDockable.PreTranslateMessage(&escape);
  EXPECT_FALSE(onDockable.SendMessage(CB_GETDROPPEDSTATE));
  EXPECT_EQ(dockable.commands.size(), 1u);
  EXPECT_EQ(onDockable.GetButtonStyle() & XPFB_FLAT, 0) << "on a dockable bar the button is not flat";
}

TEST_F(FlatFixture, AFrameButtonIsHotWhileThePointIsOnItAndKeepsHearingTheMouse) {
  CXPFrameButton button(XPFB_XPLOOK | XPFB_DOWN, CRect(20, 20, 36, 40));
  button.OnHoverMove(&host, CPoint(25, 30));
  EXPECT_TRUE(button.m_style & XPFB_HOT);
  // The timer still runs: killing it reports that it was there.
  EXPECT_TRUE(::KillTimer(host.m_hWnd, CXPFrameButton::kHoverTimer));
  button.OnHoverMove(&host, CPoint(25, 30));
  button.OnHoverMove(&host, CPoint(5, 5));
  EXPECT_FALSE(button.m_style & XPFB_HOT);
  EXPECT_FALSE(::KillTimer(host.m_hWnd, CXPFrameButton::kHoverTimer)) << "leaving stops the timer";
  button.OnHoverMove(nullptr, CPoint(25, 30));
  EXPECT_FALSE(button.m_style & XPFB_HOT) << "no window, nothing to track";
}

}  // namespace
