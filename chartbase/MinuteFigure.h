#pragma once
// The time-series figure base as far as the chart base uses it: its painter, its flags word, the
// range of bars it shows, and what its painter asks of it.
#include "chartbase/QvDrawObj.h"

class CChartPainter;

class CQvMinuteFigure : public CQvDrawObj {
 public:
  explicit CQvMinuteFigure(const RECT* area = nullptr) : CQvDrawObj(area) {}
  // One past the last bar shown.
  int GetVisibleEnd() const;
  CChartPainter* GetPainter() const { return m_pPainter; }

  CChartPainter* m_pPainter = nullptr;
  WORD m_wFlags = 0;
  int m_nBarCount = 0;
  int m_nShownCount = 0;
  int m_nFirstShown = 0;  // kept by the K-line figures and those derived from them
  int m_nTitleEnd = 0;    // x where the figure's title line ended

  // What the painter asks of its owner; the figures with data override them.
  // Bar i's open and close and the previous bar's close; false outside the bars.
  virtual BOOL GetBarPrices(int, double*, double*, double*) { return FALSE; }
  // The time label of a position in format 2, 3 or 4; false without a data object.
  virtual BOOL GetTimeAxisLabel(int, CString&, int) { return FALSE; }
  // Style word of the figure's data object (0x400000, 0x200000: date-only labels).
  virtual DWORD GetDataObjectStyle() { return 0; }
  // Flag bits of the figure's technical-analysis object.
  virtual DWORD GetIndicatorObjectFlags() { return 0; }
  // Whether the figure is the current one of its host (parameter highlight of the title).
  virtual BOOL IsCurrentOfHost() { return FALSE; }
  // The colour the first colouring indicator of the figure's page gives a bar; false for none.
  virtual BOOL GetBarColour(int, COLORREF&) { return FALSE; }
  // Lays the figure out again; mode 2 keeps its rectangle.
  virtual int SetFigureRect(const RECT*, CQvViewObj*, int) { return 0; }
};

// What the figure group asks of a K-line figure.
class CKLineFigureOps {
 public:
  virtual ~CKLineFigureOps() = default;
  // 0 for an ordinary figure.
  virtual BYTE GetSecondaryFlag() = 0;
  virtual int OnKLineEvent(void* target, INT_PTR value, const BYTE* event) = 0;
  // The formula of the figure's indicator and the indicator's flag byte; null / 0 without one.
  virtual class CExpression* GetIndicatorFormula() = 0;
  virtual BYTE GetIndicatorFlag() = 0;
  virtual BOOL HasIndicator() = 0;
};
