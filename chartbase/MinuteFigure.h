#pragma once
// The time-series figure base as far as the chart base uses it: its painter, its flags word and
// the range of bars it shows; and the painter's style word and mode value.
#include "chartbase/QvDrawObj.h"

class CChartPainter {
 public:
  virtual ~CChartPainter() = default;
  int SetModeValue(int value) {
    m_nMode = value;
    return value;
  }
  int GetModeValue() const { return m_nMode; }

  int m_nStyle = 0;
  int m_nMode = 0;
  RECT m_rect{};
};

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
