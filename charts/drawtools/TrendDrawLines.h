#pragma once
// The segment, the straight line, the parallel lines and the rectangle.
#include "charts/drawtools/UserDrawLine.h"

// A segment between its two points; the open-end defaults make it a ray or a line.
class CSegmentDrawLine : public CUserDrawLine {
 public:
  CSegmentDrawLine(const RECT* rect, CQvBase* figure, int command = 30084);
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;
};

// A line across the whole plot through its two points.
class CStraightDrawLine : public CSegmentDrawLine {
 public:
  CStraightDrawLine(const RECT* rect, CQvBase* figure) : CSegmentDrawLine(rect, figure, 30085) {}
};

// A base line and parallels at a distance and at multiples of it.
class CParallelDrawLine : public CUserDrawLine {
 public:
  CParallelDrawLine(const RECT* rect, CQvBase* figure);
  int GetHandleCount() override { return CountLevels(m_dLevels) + 3; }
  POINT GetHandlePoint(int i) override;
  HCURSOR GetHandleCursor(int code) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* view) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;

  double m_dLevels[DRAWLINE_LEVELS] = {};
  int m_nBaseDistance = 20;

 protected:
  void SerializeTool(CArchive& ar) override;
  void CopyToolFrom(const CUserDrawLine& source) override;
};

// Four edges; eight handles at the corners and edge midpoints.
class CRectDrawLine : public CUserDrawLine {
 public:
  CRectDrawLine(const RECT* rect, CQvBase* figure);
  int GetHandleCount() override { return 8; }
  POINT GetHandlePoint(int i) override;
  HCURSOR GetHandleCursor(int code) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;
};

// The edges of the points' rectangle in values: 1 top, 3 right, 5 bottom, 7 left.
CLineSegment RectEdgeSegment(CUserDrawLine& line, int i, int style);
// Draws each segment that is not empty.
void DrawSegment(CDC* dc, const CLineSegment& segment);
