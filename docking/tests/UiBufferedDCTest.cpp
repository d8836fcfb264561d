// The buffered drawing context: what reaches the target, and when.
#include <gtest/gtest.h>

#include "Canvas.h"
#include "docking/UiBufferedDC.h"

namespace {

// Two colours far apart, so a pixel read back tells at once which fill reached the canvas last.
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TEST(UiBufferedDC, DrawingReachesTheTargetOnlyWhenFinishedWithCopy) {
  Canvas canvas(40, 40);
  // The context covers just the middle of the canvas: (15, 15) lies inside this rectangle and (5,
  // 5) outside it, which the pixel checks below rest on.
  CRect rc(10, 10, 30, 30);
  {
    CUiBufferedDC dc(&canvas.dc(), &rc, CUiBufferedDC::kBuffer);
    ASSERT_TRUE(dc.IsBuffered());
    dc.FillSolidRect(10, 10, 20, 20, kRed);  // the target's coordinates
    EXPECT_EQ(canvas.At(15, 15), canvas.m_fill);
    dc.Finish(true);
    EXPECT_EQ(canvas.At(15, 15), kRed);
    EXPECT_EQ(canvas.At(5, 5), canvas.m_fill);
    // After Finish the destructor copies nothing more.
    canvas.dc().FillSolidRect(&rc, kBlue);
  }
  // Red here would mean a second copy over the blue painted since Finish.
  EXPECT_EQ(canvas.At(15, 15), kBlue);

  {
    CUiBufferedDC dc(&canvas.dc(), &rc, CUiBufferedDC::kBuffer);
    dc.FillSolidRect(&rc, kRed);
    // Finish(false) drops the red fill, so the blue from the first block must remain.
    dc.Finish(false);
  }
  EXPECT_EQ(canvas.At(15, 15), kBlue);
}

TEST(UiBufferedDC, CopyingTheTargetFirstKeepsWhatIsNotRedrawn) {
  Canvas canvas(40, 40);
  canvas.dc().FillSolidRect(0, 0, 40, 40, kBlue);
  CRect rc(0, 0, 40, 40);
  {
    CUiBufferedDC dc(&canvas.dc(), &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kCopyTarget |
                                            CUiBufferedDC::kFillBackground);
    // No Finish in this block: the destructor does the copy. Red covers 10 by 10 pixels, so (20,
    // 20) shows what the buffer held before any drawing, the target's blue and not a background
    // fill.
    dc.FillSolidRect(0, 0, 10, 10, kRed);
  }
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(canvas.At(20, 20), kBlue);
}

TEST(UiBufferedDC, PrinterTargetsAndUnbufferedUseAreDrawnDirectly) {
  Canvas canvas(40, 40);
  // Set by hand on the canvas's context; it makes the buffered context do without a buffer
  // although kBuffer is asked for.
  canvas.dc().m_bPrinting = TRUE;
  CRect rc(0, 0, 20, 20);
  {
    CUiBufferedDC dc(&canvas.dc(), &rc, CUiBufferedDC::kBuffer);
    EXPECT_FALSE(dc.IsBuffered());
    EXPECT_TRUE(dc.IsPrinting());
    dc.FillSolidRect(0, 0, 5, 5, kRed);
    EXPECT_EQ(canvas.At(2, 2), kRed);
    dc.Finish(true);
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
  }
  canvas.dc().m_bPrinting = FALSE;
  EXPECT_NE(canvas.dc().GetSafeHdc(), nullptr);  // the target's handle survives
}

TEST(UiBufferedDC, DibSectionGivesItsPixelsAndDeviceCoordinatesStartAtZero) {
  Canvas canvas(40, 40);
  CRect rc(20, 20, 30, 30);
  CUiBufferedDC dc(&canvas.dc(), &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kDib32 | CUiBufferedDC::kDeviceCoords);
  ASSERT_NE(dc.m_pBits, nullptr);
  // With kDeviceCoords, (0, 0) stands for the rectangle's corner: the fill lands at (20, 20) to
  // (30, 30) on the canvas, so (25, 25) turns red.
  dc.FillSolidRect(0, 0, 10, 10, kRed);
  // Rows run bottom-up, each pixel 0x00RRGGBB.
  EXPECT_EQ(((const DWORD*)dc.m_pBits)[0] & 0xFFFFFF, 0xFF0000u);
  dc.Finish(true);
  EXPECT_EQ(canvas.At(25, 25), kRed);
  // The pixel pointer goes with the buffer, so it must not be used after Finish.
  EXPECT_EQ(dc.m_pBits, nullptr);
}

}  // namespace
