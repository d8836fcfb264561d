/*
 * Passes drawing calls on to CDC and, while m_bPrinting is set, first exchanges the colour, pen or
 * brush. With m_nKeepColor at 0 these exchanges apply whatever the colour; otherwise only white
 * pens and text and black fills are replaced. The print pen and brush are shared by all CChartDC
 * objects, and CreateChartPrintObjects must have made them before anything is printed.
 */
#include "chartbase/ChartDC.h"

namespace {
CBrush* g_pPrintBrush = nullptr;
CPen* g_pPrintPen = nullptr;
COLORREF g_printTextColor = 0;
constexpr COLORREF kWhite = 0xFFFFFF;
}  // namespace

// A second call changes nothing, so pointers handed out earlier stay valid.
void CreateChartPrintObjects() {
  if (!g_pPrintBrush) g_pPrintBrush = new CBrush(kWhite);
  if (!g_pPrintPen) g_pPrintPen = new CPen(PS_SOLID, 1, g_printTextColor);
}
CBrush* GetChartPrintBrush() { return g_pPrintBrush; }
CPen* GetChartPrintPen() { return g_pPrintPen; }
COLORREF GetChartPrintTextColor() { return g_printTextColor; }

CChartDC::CChartDC() : m_chOwnsDC(1), m_nKeepColor(1) {}

CChartDC::CChartDC(CDC* source) : m_chOwnsDC(0), m_nKeepColor(1) {
  if (!source) return;
  m_hDC = source->m_hDC;
  m_hAttribDC = source->m_hAttribDC;
  m_bPrinting = source->m_bPrinting;
}

CChartDC::~CChartDC() {
  // Borrowed handles are dropped here, because the CDC destructor would otherwise delete a DC that
  // still belongs to the source.
  if (!m_chOwnsDC) m_hDC = m_hAttribDC = nullptr;
}

CGdiObject* CChartDC::SelectStockObject(int index) { return CDC::SelectStockObject(index); }

CFont* CChartDC::SelectObject(CFont* font) { return CDC::SelectObject(font); }

COLORREF CChartDC::SetBkColor(COLORREF color) {
  if (m_bPrinting && !m_nKeepColor) color = kWhite;
  return CDC::SetBkColor(color);
}

COLORREF CChartDC::SetTextColor(COLORREF color) {
  if (m_bPrinting && (!m_nKeepColor || color == kWhite)) color = g_printTextColor;
  return CDC::SetTextColor(color);
}

CPen* CChartDC::SelectObject(CPen* pen) {
  if (m_bPrinting && g_pPrintPen) {
    LOGPEN lp{};
    // A null pen, or one whose data can't be read, does not count as white and is passed on unless
    // all colours are replaced.
    BOOL white = pen && pen->GetLogPen(&lp) && lp.lopnColor == kWhite;
    if (!m_nKeepColor || white) pen = g_pPrintPen;
  }
  return CDC::SelectObject(pen);
}

BOOL CChartDC::SubstitutesBrush(CBrush* brush) const {
  if (!m_bPrinting) return FALSE;
  if (!m_nKeepColor) return TRUE;
  LOGBRUSH lb{};
  // Colour 0 is black, the dark screen background that would cover the paper with ink.
  return brush && brush->GetLogBrush(&lb) && lb.lbColor == 0;
}

CBrush* CChartDC::SelectObject(CBrush* brush) {
  if (SubstitutesBrush(brush) && g_pPrintBrush) brush = g_pPrintBrush;
  return CDC::SelectObject(brush);
}

CGdiObject* CChartDC::SelectObject(CGdiObject* object) { return CDC::SelectObject(object); }

void CChartDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (SubstitutesBrush(brush)) brush = g_pPrintBrush;
  CDC::FillRect(rect, brush);
}

void CChartDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (m_bPrinting && (!m_nKeepColor || color == 0)) color = kWhite;
  CDC::FillSolidRect(rect, color);
}

void CChartDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  if (m_bPrinting && (!m_nKeepColor || color == 0)) color = kWhite;
  CDC::FillSolidRect(x, y, cx, cy, color);
}

BOOL CChartDC::FillRgn(CRgn* region, CBrush* brush) {
  if (m_bPrinting && !m_nKeepColor) brush = g_pPrintBrush;
  return CDC::FillRgn(region, brush);
}

BOOL CChartDC::FloodFill(int x, int y, COLORREF color) {
  if (m_bPrinting && !m_nKeepColor) color = kWhite;
  return CDC::FloodFill(x, y, color);
}
