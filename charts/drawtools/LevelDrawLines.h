#pragma once
// Golden-section, band and percentage levels: horizontal lines across the plot at fractions of
// the price distance between the two points.
#include "charts/drawtools/UserDrawLine.h"

class CLevelDrawLine : public CUserDrawLine {
 public:
  int GetHandleCount() override { return CountLevels(m_dLevels) + 2 + m_nFirstLevelHandle - 3; }
  POINT GetHandlePoint(int i) override;
  HCURSOR GetHandleCursor(int code) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;

  double m_dLevels[DRAWLINE_LEVELS] = {};

 protected:
  // firstLevelHandle: the handle of the first level (3 golden section, 4 band and percentage).
  CLevelDrawLine(const RECT* rect, CQvBase* figure, int command, int firstLevelHandle, BOOL percentLabels,
                 BOOL labelFirst);
  void SerializeTool(CArchive& ar) override;
  void CopyToolFrom(const CUserDrawLine& source) override;
  // The level of a handle; -1 for none.
  int LevelOfHandle(int i) const;

  int m_nFirstLevelHandle;
  BOOL m_bPercentLabels;
  BOOL m_bLabelFirst;
};

class CGoldenDrawLine : public CLevelDrawLine {
 public:
  CGoldenDrawLine(const RECT* rect, CQvBase* figure) : CLevelDrawLine(rect, figure, 30087, 3, FALSE, FALSE) {}
};

class CBandDrawLine : public CLevelDrawLine {
 public:
  CBandDrawLine(const RECT* rect, CQvBase* figure) : CLevelDrawLine(rect, figure, 30088, 4, TRUE, FALSE) {}
};

class CPercentDrawLine : public CLevelDrawLine {
 public:
  CPercentDrawLine(const RECT* rect, CQvBase* figure) : CLevelDrawLine(rect, figure, 30089, 4, TRUE, TRUE) {}
};
