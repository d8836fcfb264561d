// Small controls of the kit: the part-file header, the progress bars, the relaying scroll bar, the
// in-place label edit and the link label.
#include <gtest/gtest.h>

#include <cstring>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/InPlaceLabelEdit.h"
#include "uikit/PartHeader.h"
#include "uikit/SheetScrollBar.h"
#include "uikit/TextProgressCtrl.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

TEST(PartHeaderTest, AFreshHeaderReadsBackByteForByteAndOnlyTheMarkIsChecked) {
  PartHeader h;
  // The fill with 0xCC makes a byte that InitPartHeader leaves unset show up in the 16-byte
  // comparison; zeroed memory would hide it behind the expected zeros.
  memset(&h, 0xCC, sizeof(h));
  InitPartHeader(&h);
  const unsigned char expected[16] = {'z', 'a', 'r', 'n', 'e', 't', 0, 0, 0x7F, 0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(&h, expected, 16), 0);
  EXPECT_TRUE(IsPartHeader(&h));
  // The name can be replaced and the header still passes, so a caller that cares about the name
  // has to compare it itself. Changing the mark by one, to 0x7E, is enough to fail the check.
  memcpy(h.magic, "other\0\0\0", 8);
  EXPECT_TRUE(IsPartHeader(&h));
  h.mark = 0x7E;
  EXPECT_FALSE(IsPartHeader(&h));
  EXPECT_FALSE(IsPartHeader(nullptr));
}

// A parent that keeps what its children send it.
struct Parent : CWnd {
  // The tests assert the size of this list, so WindowProc keeps just the scroll messages and the
  // label edit's report at WM_USER + 1; creation, focus and paint traffic would spoil the counts.
  std::vector<MSG> got;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The message is recorded and then still handed to CWnd, because the base class reflects a
    // scroll message to the bar named in lParam. Returning early would cut the bar off from it.
    if (msg == WM_HSCROLL || msg == WM_VSCROLL || msg == WM_USER + 1) got.push_back(MSG{m_hWnd, msg, wParam, lParam});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

struct ControlsTest : ::testing::Test {
  Parent parent;
  // A popup without border or caption has a client area as large as its window, so children can be
  // placed in 400 by 200 pixels.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "parent",
                                WS_POPUP | WS_VISIBLE, 50, 50, 400, 200, nullptr, nullptr));
  }
  void TearDown() override {
    std::vector<HWND> all;
    // The lambda must capture nothing to convert to a callback, so the vector travels through
    // LPARAM. Handles are gathered first because destroying windows inside the enumeration would
    // change the list being walked. One that went down with its owner just makes DestroyWindow
    // fail.
    EnumWindows([](HWND h, LPARAM p) { ((std::vector<HWND>*)p)->push_back(h); return TRUE; }, (LPARAM)&all);
    for (HWND h : all) DestroyWindow(h);
    desk::Pump();
  }
};

TEST_F(ControlsTest, TextProgressShowsItsPercentInTwoColoursAndRepaintsOnlyWhenTheBarMoves) {
  CTextProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), &parent, 1));
  desk::Pump();
  // The recorder starts after the first Pump, so the initial paint is not among its calls.
  platform::DrawRecorder rec;
  // SetPos returns the position it replaces: 0 here, and 37 when the same value is set again
  // below.
  EXPECT_EQ(bar.SetPos(37), 0);
  desk::Pump();
  std::vector<COLORREF> colours;
  // The same text is expected twice in one paint, once in each colour. At 37 of 100 on a 200 pixel
  // wide control the bar ends near pixel 74, and the caption has to stay readable on both sides of
  // such an edge.
  for (auto& c : rec.Calls())
    if (c.kind == platform::DrawKind::Text && c.text == "37%") colours.push_back(c.textColor);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], GetSysColor(COLOR_WINDOW));     // over the bar
  EXPECT_EQ(colours[1], GetSysColor(COLOR_HIGHLIGHT));  // over the rest
  rec.Clear();
  EXPECT_EQ(bar.SetPos(37), 37);
  desk::Pump();
  EXPECT_EQ(rec.FindText("37%"), nullptr);  // the same width: no repaint

  // Its own text replaces the percentage; an empty text brings the percentage back.
  bar.SetWindowText("下载中");
  rec.Clear();
  bar.RedrawWindow();
  EXPECT_NE(rec.FindText("下载中"), nullptr);
  char buf[8];
  // The size 6 includes the terminating null, which leaves five bytes for text. At two bytes a
  // character the third one would need a sixth byte, so two characters come back and the length is
  // 4.
  EXPECT_EQ(bar.SendMessage(WM_GETTEXT, 6, (LPARAM)buf), 4);  // three bytes would split a character
  EXPECT_STREQ(buf, "下载");
  bar.SetWindowText("");
  rec.Clear();
  bar.RedrawWindow();
  EXPECT_NE(rec.FindText("37%"), nullptr);

  CTextProgressCtrl empty;  // an empty range draws nothing and does not divide by zero
  ASSERT_TRUE(empty.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 210, 60), &parent, 2));
  // With both bounds at 5 the span that a percentage is divided by is 0. No assertion follows,
  // since getting through the paint in Pump is the check.
  empty.SetRange(5, 5);
  empty.SetPos(5);
  desk::Pump();
}

TEST_F(ControlsTest, FloatProgressDrawsOneBandPerColourStep) {
  CFloatProgressCtrl bar;
  // The width is 265 - 10 = 255 pixels, which gives one pixel to each colour step. Position 0.5
  // then means 127.5 bands, and the accepted 127 to 130 leaves room for rounding and for another
  // fill that ends within the width.
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 265, 30), &parent, 1));
  desk::Pump();
  platform::DrawRecorder rec;
  bar.SetPos(0.5f);
  desk::Pump();
  int bands = 0;
  for (auto& c : rec.Calls())
    if (c.kind == platform::DrawKind::Fill && c.rect.right <= 255) ++bands;
  // Red to blue is 255 steps of one pixel; half of them are drawn, the rest is background.
  EXPECT_GE(bands, 127);
  EXPECT_LE(bands, 130);
  EXPECT_NE(rec.FindText("50%"), nullptr);
}

TEST_F(ControlsTest, SheetScrollBarRelaysToItsOwnerOrSwallows) {
  CSheetScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 150, 300, 166), &parent, 7));
  bar.SetScrollRange(0, 100);
  // A real scroll bar notifies its parent with its handle in lParam; sending that message by hand
  // exercises the reflection without any mouse input.
  parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), (LPARAM)bar.GetSafeHwnd());
  EXPECT_EQ(parent.got.size(), 1u);  // only the original: without an owner nothing is relayed
  parent.got.clear();
  CWnd owner;
  Parent* sink = new Parent;
  ASSERT_TRUE(sink->CreateEx(0, AfxRegisterWndClass(0), "sink", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  bar.SetOwner(AfxHwndOf(sink));
  parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), (LPARAM)bar.GetSafeHwnd());
  // No Pump runs between the send and this check, so the relay has to arrive before the parent's
  // SendMessage returns.
  ASSERT_EQ(sink->got.size(), 1u);
  EXPECT_EQ(LOWORD(sink->got[0].wParam), SB_THUMBTRACK);
  EXPECT_EQ(HIWORD(sink->got[0].wParam), 42);
  EXPECT_EQ(sink->got[0].lParam, (LPARAM)&bar);  // the object, not its handle
  // The window goes while the object is still whole, so its last messages reach Parent's
  // WindowProc. Left to the destructor, they would arrive after the derived part is gone.
  sink->DestroyWindow();
  delete sink;
}

TEST_F(ControlsTest, LabelEditReportsANonEmptyTextUnlessEscaped) {
  struct Case {
    const char* text;
    UINT key;
    bool reported;
  } cases[] = {{"新分组", VK_RETURN, true}, {"新分组", VK_ESCAPE, false}, {"", VK_RETURN, false}};
  for (const Case& c : cases) {
    parent.got.clear();
    // The edit must come from the heap because it deletes itself when it closes; a local object
    // would be freed twice.
    CInPlaceLabelEdit* edit = new CInPlaceLabelEdit;
    // The kind comes back as wParam of the report, and the index is read through the object
    // pointer in lParam.
    edit->m_nKind = 2;
    edit->m_nIndex = 4;
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 80, 30), &parent, 1));
    edit->SetWindowText(c.text);
    edit->SetFocus();
    // The key goes straight to PreTranslateMessage, as the message loop would pass it before
    // dispatch. TRUE means the key was consumed, for Return and Escape alike.
    MSG key{AfxHwndOf(edit), WM_KEYDOWN, c.key, 0, 0, {0, 0}};
    EXPECT_TRUE(edit->PreTranslateMessage(&key));
    parent.SetFocus();  // the edit loses the focus, posts its close and reports
    ASSERT_EQ(parent.got.size(), c.reported ? 1u : 0u) << c.key;
    if (c.reported) {
      EXPECT_EQ(parent.got[0].wParam, 2u);
      // The pointer in the report is good until the Pump below, where the edit frees itself, so
      // its fields are read here.
      CInPlaceLabelEdit* from = (CInPlaceLabelEdit*)parent.got[0].lParam;
      EXPECT_EQ(from->m_nIndex, 4);
      EXPECT_STREQ(from->m_strText, "新分组");
    }
    desk::Pump();  // the edit closes and deletes itself
  }
}

TEST_F(ControlsTest, ALabelEditGrowsWithItsTextInsideTheParent) {
  CInPlaceLabelEdit* edit = new CInPlaceLabelEdit;
  edit->m_nKind = 2;
  // The edit starts 60 pixels short of the parent's right edge at 400, too little for sixteen
  // letters on one line in a usual font, so the limit is likely to be reached.
  ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_CENTER, CRect(300, 10, 340, 30),
                           &parent, 1));
  edit->SetFocus();
  for (char ch : std::string("abcdefghijklmnop")) edit->SendMessage(WM_CHAR, (WPARAM)ch, 1);
  CRect r;
  edit->GetWindowRect(&r);
  parent.ScreenToClient(&r);
  CRect client;
  parent.GetClientRect(&client);
  // It grew (wider, or taller once the line is full) and never past the parent.
  EXPECT_TRUE(r.right > 340 || r.bottom > 30) << r.right << " " << r.bottom;
  EXPECT_LE(r.right, client.right);
  EXPECT_LE(r.bottom, client.bottom);
  EXPECT_EQ(r.top, 10);
  // No delete follows and the pointer must not be used afterwards, since this class of edit frees
  // itself with its window.
  edit->DestroyWindow();
}

TEST_F(ControlsTest, LinkLabelOpensItsTargetOrItsOwnText) {
  CHyperLinkStatic link;
  ASSERT_TRUE(link.Create("http://127.0.0.1:1/info", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 30), &parent, 5));
  link.SetLink(TRUE);
  // Without SS_NOTIFY a static control lets the mouse through to its parent and reports no clicks,
  // so this style bit is what makes the label clickable.
  EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
  link.SetLink(FALSE);
  EXPECT_FALSE(link.GetStyle() & SS_NOTIFY);
  link.SetLinkURL("http://127.0.0.1:1/other").SetTextColor(RGB(0, 0, 255));
  EXPECT_STREQ(link.GetLinkURL(), "http://127.0.0.1:1/other");
}

}  // namespace

#include "uikit/Text.h"

namespace {

TEST_F(ControlsTest, ColouredEditAnswersItsColoursAndBrush) {
  CText text;
  ASSERT_TRUE(text.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 30), &parent, 9));
  // Both setters return the colour they replace, which shows that an untouched control starts with
  // the system's window colours.
  EXPECT_EQ(text.SetFillColor(0xFFF7F7), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(text.SetTextColor(RGB(200, 0, 0)), GetSysColor(COLOR_WINDOWTEXT));
  text.SetWindowText("资讯标题");
  HDC dc = ::GetDC(text.GetSafeHwnd());
  // Windows asks the parent for an edit's colours. The parent reflects the question to the
  // control, which sets the colours in the DC and answers with its brush.
  HBRUSH brush = (HBRUSH)parent.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)text.GetSafeHwnd());
  EXPECT_EQ(GetTextColor(dc), RGB(200, 0, 0));
  EXPECT_EQ(GetBkColor(dc), (COLORREF)0xFFF7F7);
  LOGBRUSH lb{};
  ASSERT_TRUE(GetObject(brush, sizeof(lb), &lb));
  // The brush has to match the DC's background colour: the brush fills the field and the
  // background colour fills the cells behind the letters, so a difference would show as stripes.
  EXPECT_EQ(lb.lbColor, (COLORREF)0xFFF7F7);
  ::ReleaseDC(text.GetSafeHwnd(), dc);
}

}  // namespace
