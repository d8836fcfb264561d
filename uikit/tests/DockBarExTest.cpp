// The flat tool bars' docking: the frame's dock bars become the program's own, keeping the bars
// docked there, and a dropped bar goes behind the bars of its row.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/DockBarEx.h"

namespace {

struct DockBarExTest : ::testing::Test {
  CFrameWnd* frame = nullptr;
  CToolBar* bars = nullptr;
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "dock", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 400)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bars = new CToolBar[3];
    const UINT ids[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(bars[i].CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0),
                                   AFX_IDW_TOOLBAR + 1 + i));
      bars[i].SetButtons(ids, 3);
      EnableBarDockingEx(&bars[i], CBRS_ALIGN_ANY);
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) bars[i].DestroyWindow();
    delete[] bars;
    frame->DestroyWindow();
    platform::desktop::Pump();
  }
};

TEST_F(DockBarExTest, TheFramesDockBarsBecomeTheProgramsOwnAndKeepTheirBars) {
  frame->DockControlBar(&bars[0], AFX_IDW_DOCKBAR_TOP);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    EXPECT_TRUE(frame->GetControlBar(id)->IsKindOf(RUNTIME_CLASS(CDockBarEx))) << id;
  EXPECT_EQ(bars[0].m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_NE(dynamic_cast<CDockContextEx*>(bars[0].m_pDockContext), nullptr);
  // A second call changes nothing.
  CControlBar* top = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP), top);
}

TEST_F(DockBarExTest, ADroppedBarGoesBehindTheBarsOfItsRowOrToTheStart) {
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  auto* top = (CDockBar*)frame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
  // An empty row: the start edge.
  CRect dockRect;
  top->GetWindowRect(&dockRect);
  CRect drop(dockRect.left + 300, dockRect.top, dockRect.left + 360, dockRect.top + 20);
  EXPECT_EQ(PlaceDroppedBar(top, &bars[2], drop).left, dockRect.left);
  // Two bars in the row: the drop over the first lands after the second, its size kept.
  frame->DockControlBar(&bars[0], AFX_IDW_DOCKBAR_TOP);
  CRect first;
  bars[0].GetWindowRect(&first);
  CRect beside(first.right, first.top, first.right + 10, first.bottom);
  frame->DockControlBar(&bars[1], top, &beside);
  frame->RecalcLayout();
  CRect a, b;
  bars[0].GetWindowRect(&a);
  bars[1].GetWindowRect(&b);
  ASSERT_EQ(a.top, b.top);  // one row
  CRect over(a.left + 2, a.top, a.left + 62, a.top + a.Height());
  const CRect placed = PlaceDroppedBar(top, &bars[2], over);
  EXPECT_EQ(placed.left, std::max(a.right, b.right));
  EXPECT_EQ(placed.Width(), 60);
  // A drop below the row's extent matches no bar.
  CRect below = over;
  below.OffsetRect(0, a.Height() + 50);
  EXPECT_EQ(PlaceDroppedBar(top, &bars[2], below).left, dockRect.left);
}

}  // namespace
