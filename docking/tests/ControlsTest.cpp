// The flat button and colour button, the framework status bar and the flat combo box.
#include <gtest/gtest.h>

#include <vector>

#include "docking/PaintManagerXP.h"
#include "docking/UiButton.h"
#include "docking/UiComboBox.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiStatusControlBar.h"
#include "docking/tests/Canvas.h"

namespace {

// A visible top-level window at a known place that records the commands and colours it gets.
class Host : public CWnd {
public:
  struct Got {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  Host() {
    CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr);
  }
  ~Host() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == CUiColorButton::MsgColorChangedFinally()) got.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Got> got;
};

// Mouse input the way the layer delivers it: the cursor moves, then the button messages.
void Press(CWnd& w, CPoint client, UINT msg) {
  CPoint screen = client;
  w.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  w.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
  if (msg) w.SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(client.x, client.y));
}

TEST(UiButton, ASplitButtonReportsMainClicksAndKnowsItsArrowPart) {
  Host host;
  CUiButton button;
  ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &host, 77));
  button.SetSplitDropDown(true);
  EXPECT_EQ(button.GetArrowPartRect().left, 89);
  EXPECT_EQ(button.HitTest(CPoint(92, 5)), 2);
  EXPECT_EQ(button.HitTest(CPoint(40, 5)), 1);
  EXPECT_EQ(button.HitTest(CPoint(200, 5)), 0);
  // Down on the arrow, up on the main part: nothing.
  Press(button, CPoint(92, 5), WM_LBUTTONDOWN);
  Press(button, CPoint(40, 5), WM_LBUTTONUP);
  EXPECT_TRUE(host.got.empty());
  // Down and up on the main part: one command with the id and the button's handle.
  Press(button, CPoint(40, 5), WM_LBUTTONDOWN);
  Press(button, CPoint(40, 5), WM_LBUTTONUP);
  ASSERT_EQ(host.got.size(), 1u);
  EXPECT_EQ(host.got[0].w, (WPARAM)MAKEWPARAM(77, 0));
  EXPECT_EQ(host.got[0].l, (LPARAM)button.m_hWnd);
  // The second press of a double click is no second click.
  host.got.clear();
  Press(button, CPoint(40, 5), WM_LBUTTONDOWN);
  Press(button, CPoint(40, 5), WM_LBUTTONUP);
  Press(button, CPoint(40, 5), WM_LBUTTONDBLCLK);
  Press(button, CPoint(40, 5), WM_LBUTTONUP);
  EXPECT_EQ(host.got.size(), 1u);
}

TEST(UiButton, AlignmentAndDefaultStyle) {
  Host host;
  CUiButton button;
  ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(0, 0, 80, 24), &host, 1));
  EXPECT_TRUE(button.IsDefaultButton());
  EXPECT_EQ(button.GetStyle() & 0xF, 0u);  // a plain push button from now on
  button.SetContentAlignment(3);
  EXPECT_EQ(button.GetContentAlignment(), 5u);
  button.SetContentAlignment(1);
  EXPECT_EQ(button.GetContentAlignment(), 1u);
}

TEST(UiButton, PaintsThroughTheInstalledStyle) {
  GetPaintManagerHolder().SetPaintManagerClass(RUNTIME_CLASS(CUiPaintManager));
  Host host;
  CUiButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 24), &host, 1));
  Canvas c(60, 24);
  button.PaintButton(c.dc(), false);
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.At(59, 23), GetSysColor(COLOR_BTNSHADOW));
  button.SetFlatLook(true);
  button.PaintButton(c.dc(), false);
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNFACE));
  GetPaintManagerHolder().SetPaintManagerObject(nullptr);
}

TEST(UiColorButton, AFinalColourOfMinusOneShowsBlackAndIsPassedOn) {
  Host host;
  CUiColorButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 24), &host, 5));
  button.m_clrCurrent = RGB(255, 0, 0);
  button.SendMessage(CUiColorButton::MsgColorChangedFinally(), (WPARAM)(COLORREF)-1, 9);
  EXPECT_EQ(button.m_clrCurrent, 0u);
  ASSERT_EQ(host.got.size(), 1u);
  EXPECT_EQ(host.got[0].w, (WPARAM)(COLORREF)-1);
  EXPECT_EQ(host.got[0].l, 9);
  // A split colour button's main part reports the current colour.
  host.got.clear();
  button.SetSplitDropDown(true);
  button.m_clrCurrent = RGB(0, 0, 255);
  button.OnClicked(false, false);
  ASSERT_EQ(host.got.size(), 1u);
  EXPECT_EQ(host.got[0].w, (WPARAM)RGB(0, 0, 255));
}

class Frame : public CFrameWnd {
public:
  Frame() { Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)); }
  ~Frame() override { DestroyWindow(); }
  void PostNcDestroy() override {}  // lives on the stack
};

TEST(UiStatusControlBar, OnlyTheStatusBarPassesNotificationsOnAndItsBackgroundFollowsTheStyle) {
  Frame frameWnd;
  CUiStatusControlBar statusBar;
  Frame* frame = &frameWnd;
  CUiStatusControlBar* status = &statusBar;
  ASSERT_TRUE(status->Create(frame));
  const UINT panes[] = {0, 1, 2};
  status->SetIndicators(panes, 3);
  EXPECT_TRUE(CUiPaintManagerHolder::IsNotificationSource(status));
  EXPECT_FALSE(CUiPaintManagerHolder::IsNotificationSource(frame));
  EXPECT_EQ(status->m_clrBackground, GetPaintManager()->GetColor(1000));
  GetPaintManagerHolder().SetPaintManagerClass(RUNTIME_CLASS(CUiPaintManager));
  status->SyncBackgroundColor();
  EXPECT_EQ(status->m_clrBackground, GetSysColor(COLOR_BTNFACE));
  GetPaintManagerHolder().SetPaintManagerObject(nullptr);
  status->DestroyWindow();
}

TEST(UiComboBox, CompletesTypedTextFromTheList) {
  Host host;
  CUiComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 200), &host, 3));
  ASSERT_NE(combo.m_pEditHook, nullptr);
  combo.AddString("Abc");
  combo.AddString("abd");
  CEdit* edit = combo.m_pEditHook;
  combo.EnableAutoComplete(false);  // the two letters arrive as typed text
  edit->SetWindowText("ab");
  edit->SendMessage(EM_SETSEL, 2, 2);
  combo.EnableAutoComplete(true);
  combo.m_nFlags |= CUiComboBox::kCompletionArmed;
  host.SendMessage(WM_COMMAND, MAKEWPARAM(3, CBN_EDITUPDATE), (LPARAM)combo.m_hWnd);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, "Abc");
  DWORD sel = (DWORD)edit->SendMessage(EM_GETSEL);
  EXPECT_EQ(LOWORD(sel), 2);
  EXPECT_EQ(HIWORD(sel), 3);
  // Pasting does not complete.
  edit->SendMessage(WM_PASTE);
  EXPECT_FALSE(combo.m_nFlags & CUiComboBox::kCompletionArmed);
  // A disabled combo keeps an enabled, read-only edit part.
  combo.EnableWindow(FALSE);
  EXPECT_TRUE(edit->IsWindowEnabled());
  EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
}

}  // namespace

namespace {

TEST(UiButton, ItsMenuOpensAsAFrameworkPopupMenu) {
  Host host;
  CUiButton button;
  ASSERT_TRUE(button.Create("Menu", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &host, 78));
  button.m_menu.CreateMenu();
  HMENU drop = ::CreatePopupMenu();
  ::AppendMenu(drop, MF_STRING, 901, "One");
  ::AppendMenu(button.m_menu.GetSafeHmenu(), MF_POPUP, (UINT_PTR)drop, "Menu");
  EXPECT_TRUE(button.HasDropDownMenu());
  EXPECT_TRUE(button.TrackDropDownMenu(false));
  EXPECT_TRUE(CUiPopupMenuWnd::IsAnyMenuOpen());
  CUiPopupMenuWnd::CloseOpenMenus();
  // A button without a menu reports its click instead.
  CUiButton plain;
  ASSERT_TRUE(plain.Create("Plain", WS_CHILD | WS_VISIBLE, CRect(10, 50, 110, 80), &host, 79));
  EXPECT_FALSE(plain.TrackDropDownMenu(false));
}

}  // namespace
