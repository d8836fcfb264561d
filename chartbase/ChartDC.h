#pragma once
// The drawing context every chart, grid and panel painter draws through. It wraps a paint or
// print DC and, while printing, swaps colours so that dark screen backgrounds come out white on
// paper and white lines and text come out in the print colour.
#include "mfc/DC.h"

class CChartDC : public CDC {
 public:
  CChartDC();
  // Borrows the source's handles and printing flag; the source keeps its DC.
  explicit CChartDC(CDC* source);
  ~CChartDC() override;

  BOOL IsMonoPrinting() const { return m_bPrinting && !m_nKeepColor; }
  void SetKeepColor(int keep) { m_nKeepColor = keep; }
  int GetKeepColor() const { return m_nKeepColor; }

  CGdiObject* SelectStockObject(int index) override;
  CFont* SelectObject(CFont* font) override;
  COLORREF SetBkColor(COLORREF color) override;
  COLORREF SetTextColor(COLORREF color) override;

  using CDC::SelectObject;
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CGdiObject* SelectObject(CGdiObject* object);
  void FillRect(LPCRECT rect, CBrush* brush);
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  BOOL FloodFill(int x, int y, COLORREF color);

 private:
  BOOL SubstitutesBrush(CBrush* brush) const;

  signed char m_chOwnsDC;
  int m_nKeepColor;
};

// The white print brush and the print pen of the print text colour, made once.
void CreateChartPrintObjects();
CBrush* GetChartPrintBrush();
CPen* GetChartPrintPen();
COLORREF GetChartPrintTextColor();
