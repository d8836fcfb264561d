#pragma once
// Least-squares lines over the closes of the bars between the two points: the fitted line, the
// band through the largest excursions above and below it, and the channel whose band runs on.
#include "charts/drawtools/UserDrawLine.h"

class CRegressionLine : public CUserDrawLine {
 public:
  CRegressionLine(const RECT* rect, CQvBase* figure);
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* view) override;
  POINT GetHandlePoint(int i) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;
  // Fits the line to the closes of the bars from the first point's to the second point's.
  virtual void Recalculate();

  DrawLineValueRect m_fit;

 protected:
  void SerializeTool(CArchive& ar) override;
  void CopyToolFrom(const CUserDrawLine& source) override;
  // The fit over bars [i0, i1]: slope and intercept per bar from i0; FALSE when nothing is fitted.
  BOOL Fit(double* slope, double* intercept, int* i0, int* i1);
};

class CRegressionBandLine : public CRegressionLine {
 public:
  CRegressionBandLine(const RECT* rect, CQvBase* figure);
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;
  void Recalculate() override;

  double m_dAbove = 0, m_dBelow = 0;
  DrawLineValueRect m_upper, m_lower;

 protected:
  void SerializeTool(CArchive& ar) override;
  void CopyToolFrom(const CUserDrawLine& source) override;
  // The style bits the band's outer lines are clipped with.
  virtual int OuterStyle() const { return 0; }
};

class CRegressionChannelLine : public CRegressionBandLine {
 public:
  CRegressionChannelLine(const RECT* rect, CQvBase* figure);

 protected:
  int OuterStyle() const override { return m_nStyle; }
};
