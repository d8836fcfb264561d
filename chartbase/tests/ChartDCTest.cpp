/*
 * Checks how the chart DC changes colours, pens and text when it prints, and that it leaves them
 * alone on screen. The fixture draws through a wrapper around a 20x20 memory DC, then reads pixels
 * and DC state back from the memory DC itself, so the tests see what really reached GDI. Setting
 * the printing flag on that DC is enough to stand for a printer.
 */
#include "chartbase/ChartDC.h"

#include <gtest/gtest.h>

#include "mfc/GdiObject.h"

namespace {

class ChartDCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateChartPrintObjects();
    screen = ::GetDC(nullptr);
    mem.Attach(::CreateCompatibleDC(screen));
    // Made from the screen DC because a fresh memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    bitmap.Attach(::CreateCompatibleBitmap(screen, 20, 20));
    old = ::SelectObject(mem.m_hDC, bitmap.m_hObject);
  }
  // The bitmap must leave the DC before the members are destroyed: GDI does not delete a bitmap
  // that is still selected.
  void TearDown() override {
    ::SelectObject(mem.m_hDC, old);
    ::ReleaseDC(nullptr, screen);
  }
  COLORREF Fill(CChartDC& dc, COLORREF color) {
    dc.FillSolidRect(0, 0, 4, 4, color);
    return ::GetPixel(mem.m_hDC, 1, 1) & 0xFFFFFF;
  }
  HDC screen = nullptr;
  CDC mem;
  CBitmap bitmap;
  HGDIOBJ old = nullptr;
};

TEST_F(ChartDCTest, PrintingKeepsColoursButTurnsBlackGroundsWhite) {
  mem.m_bPrinting = TRUE;
  CChartDC dc(&mem);
  EXPECT_EQ(Fill(dc, 0), 0xFFFFFFu);
  EXPECT_EQ(Fill(dc, RGB(255, 0, 0)), (COLORREF)RGB(255, 0, 0));
  dc.SetTextColor(0xFFFFFF);
  EXPECT_EQ(::GetTextColor(mem.m_hDC), GetChartPrintTextColor());
  dc.SetTextColor(RGB(0, 0, 255));
  EXPECT_EQ(::GetTextColor(mem.m_hDC), (COLORREF)RGB(0, 0, 255));
  CPen white(PS_SOLID, 1, 0xFFFFFF);
  dc.SelectObject(&white);
  EXPECT_EQ(::GetCurrentObject(mem.m_hDC, OBJ_PEN), GetChartPrintPen()->m_hObject);
  EXPECT_FALSE(dc.IsMonoPrinting());
}

TEST_F(ChartDCTest, MonochromePrintingWhitensEveryFillAndBlackensText) {
  mem.m_bPrinting = TRUE;
  CChartDC dc(&mem);
  dc.SetKeepColor(0);
  EXPECT_TRUE(dc.IsMonoPrinting());
  EXPECT_EQ(Fill(dc, RGB(255, 0, 0)), 0xFFFFFFu);
  dc.SetTextColor(RGB(0, 255, 0));
  EXPECT_EQ(::GetTextColor(mem.m_hDC), 0u);
  dc.SetBkColor(RGB(1, 2, 3));
  EXPECT_EQ(::GetBkColor(mem.m_hDC), 0xFFFFFFu);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  dc.SelectObject(&red);
  EXPECT_EQ(::GetCurrentObject(mem.m_hDC, OBJ_PEN), GetChartPrintPen()->m_hObject);
}

TEST_F(ChartDCTest, ScreenDrawingPassesThroughAndTheBorrowedDCSurvives) {
  {
    CChartDC dc(&mem);
    EXPECT_EQ(Fill(dc, 0), 0u);
    dc.SetTextColor(0xFFFFFF);
    EXPECT_EQ(::GetTextColor(mem.m_hDC), 0xFFFFFFu);
  }
  // The wrapper is gone by now, so this drawing fails if its destructor deleted the DC it was
  // lent.
  mem.FillSolidRect(0, 0, 2, 2, RGB(9, 9, 9));
  EXPECT_EQ(::GetPixel(mem.m_hDC, 0, 0) & 0xFFFFFF, (COLORREF)RGB(9, 9, 9));
}

}  // namespace
