// The program's control bar: sizing runs the framework's handling and then RecalcLayout once;
// and the market-specific tail of quote records.
#include <gtest/gtest.h>

#include "app/UiControlBarTev.h"
#include "display/Desktop.h"
#include "foundation/CodeInfo.h"

namespace {

// Checks two separate things: how the control bar reacts to creation and sizing, and where the
// market-specific part of a quote record starts. The subclass counts layouts and can make creation
// fail on request, so the test sees the framework's calls from outside.
struct CountingBar : CUiControlBarTev {
  int layouts = 0;
  bool failCreate = false;
  int OnCreate(LPCREATESTRUCT cs) override { return failCreate ? -1 : CUiControlBarTev::OnCreate(cs); }
  void RecalcLayout() override { ++layouts; }
};

TEST(UiControlBarTevTest, SizingLaysOutOnceAndAFailedCreateMakesNoWindow) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  CountingBar bar;
  ASSERT_TRUE(bar.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), frame, 4101));
  // Creation may already have laid the bar out; counting starts afresh so that only the move is
  // measured.
  bar.layouts = 0;
  bar.MoveWindow(0, 0, 120, 60);
  EXPECT_EQ(bar.layouts, 1);
  bar.DestroyWindow();
  CountingBar failing;
  failing.failCreate = true;
  EXPECT_FALSE(failing.Create(AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), frame, 4103));
  EXPECT_EQ(failing.GetSafeHwnd(), nullptr);
  frame->DestroyWindow();
  platform::desktop::Pump();
}

TEST(UiControlBarTevTest, MarketRecordTails) {
  // Left unfilled because only addresses are compared, not contents.
  BYTE base[256];
  struct Case {
    WORD type;
    // Types of one market can differ: 0x1100 has its tail at 80, but 0x1101 at 112.
    int offset;  // -1: none
  } cases[] = {{0x1100, 80}, {0x110E, 80}, {0x1101, 112}, {0x1000, 112}, {0x2101, 108},
               {0x4501, 96}, {0x5000, 96},  {0x8100, 24},  {0x3100, -1}};
  for (const Case& c : cases) {
    CodeInfo code{c.type, {'0', '0', '0', '0', '0', '1'}};
    BYTE* tail = GetMarketRecordField(&code, base);
    if (c.offset < 0) {
      EXPECT_EQ(tail, nullptr) << std::hex << c.type;
    } else {
      EXPECT_EQ(tail, base + c.offset) << std::hex << c.type;
    }
  }
  EXPECT_EQ(GetMarketRecordField(nullptr, base), nullptr);
}

}  // namespace
