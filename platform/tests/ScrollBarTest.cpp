// A window's own scroll bars: clamping, showing and hiding by what there is to scroll, clicks.
#include "WindowTestSupport.h"
#include "display/Desktop.h"

using namespace wintest;
namespace desk = platform::desktop;

namespace {

struct ScrollBarTest : ::testing::Test {
  CleanDesktop clean;
  HWND w = nullptr;
  void SetUp() override {
    w = CreateWindow(LoggingClass(), "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
    desk::Pump();
    ClearLog();
  }
  int ClientWidth() {
    RECT rc;
    GetClientRect(w, &rc);
    return rc.right;
  }
};

TEST_F(ScrollBarTest, PositionsAreKeptWithinTheRangeAndPage) {
  struct Case {
    int min, max;
    UINT page;
    int pos, wantPos;
    UINT wantPage;
  } cases[] = {
      {0, 99, 10, 95, 90, 10},   // the last page still fits
      {0, 99, 10, -5, 0, 10},
      {0, 99, 0, 99, 99, 0},     // no page: the position reaches the maximum
      {10, 20, 50, 15, 10, 11},  // a page larger than the range is cut to it
      {0, 0x7FFFFFFF, 100, 7, 7, 100},  // the whole 32-bit range, as the quote report sets it
  };
  for (const Case& c : cases) {
    SCROLLINFO si{sizeof si, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), c.wantPos);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
    EXPECT_EQ(out.nPos, c.wantPos);
    EXPECT_EQ(out.nPage, c.wantPage);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), c.wantPos);
  }
  EXPECT_EQ(SetScrollPos(w, SB_HORZ, 30, FALSE), 0);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 30);
}

TEST_F(ScrollBarTest, BarsComeAndGoWithWhatThereIsToScroll) {
  EXPECT_EQ(ClientWidth(), 200);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(ClientWidth(), 200 - GetSystemMetrics(SM_CXVSCROLL));
  si.nMax = 9;  // everything fits in one page
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(ClientWidth(), 200);
  si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);  // stays, disabled
  ShowScrollBar(w, SB_VERT, FALSE);
  EXPECT_EQ(ClientWidth(), 200);
}

TEST_F(ScrollBarTest, ClicksOnArrowsAndTrackScroll) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  desk::Pump();
  ClearLog();
  int x = 100 + 200 - 8;
  desk::Click(x, 100 + 200 - 8);  // the down arrow
  desk::Click(x, 100 + 150);      // the track below the thumb
  desk::Pump();
  std::vector<int> codes;
  for (const Logged& l : TakeLog())
    if (l.hwnd == w && l.msg == WM_VSCROLL) codes.push_back(LOWORD(l.wParam));
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}

}  // namespace
