#pragma once
// Tools that derive time lines, a box with its fan, speed lines or arcs from their two points and
// a level list: cycle and Fibonacci time lines, the Gann box, speed-resistance lines, the half
// ellipse and the concentric half circles.
#include "charts/drawtools/UserDrawLine.h"

// What the six share: a level list (none for the half ellipse) kept in the file.
class CLevelListLine : public CUserDrawLine {
 public:
  double m_dLevels[DRAWLINE_LEVELS] = {};
  int LevelCount() const { return CountLevels(m_dLevels); }
  // v(k), k from 1: the k-th positive level.
  double Level(int k) const;
  // Only the two points are handles with a place on the screen.
  POINT GetHandlePoint(int i) override;

 protected:
  CLevelListLine(const RECT* rect, CQvBase* figure, int command);
  void SerializeTool(CArchive& ar) override { SerializeLevels(ar, m_dLevels); }
  void CopyToolFrom(const CUserDrawLine& source) override;
  // Draws "%i" into the 60 × 20 box left-aligned at x above the bottom.
  void DrawTimeLabel(CDC* dc, int x, int bottom, int value);
};

class CCycleDrawLine : public CLevelListLine {
 public:
  CCycleDrawLine(const RECT* rect, CQvBase* figure) : CLevelListLine(rect, figure, 30093) {}
  int GetHandleCount() override { return LevelCount(); }
  HCURSOR GetHandleCursor(int code) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;

 protected:
  CCycleDrawLine(const RECT* rect, CQvBase* figure, int command) : CLevelListLine(rect, figure, command) {}
  // The number written under time line i; -1 for none.
  virtual int LabelOf(int i);
};

class CFibonacciDrawLine : public CCycleDrawLine {
 public:
  CFibonacciDrawLine(const RECT* rect, CQvBase* figure) : CCycleDrawLine(rect, figure, 30094) {}
  void Draw(CDC* dc, const RECT* clip) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;

 protected:
  int LabelOf(int i) override;
};

// The Gann box and the speed-resistance lines: 4g + 5 segments from the two points and the
// levels, of which each tool draws its own.
class CFanDrawLine : public CLevelListLine {
 public:
  int GetHandleCount() override { return 4 * LevelCount() + 5; }
  void DrawShape(CDC* dc) override;

 protected:
  using CLevelListLine::CLevelListLine;
};

class CGannFanDrawLine : public CFanDrawLine {
 public:
  CGannFanDrawLine(const RECT* rect, CQvBase* figure) : CFanDrawLine(rect, figure, 30083) {}
  HCURSOR GetHandleCursor(int code) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;
};

class CSpeedDrawLine : public CFanDrawLine {
 public:
  CSpeedDrawLine(const RECT* rect, CQvBase* figure) : CFanDrawLine(rect, figure, 30082) {}
  HCURSOR GetHandleCursor(int code) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;
};

// Half an ellipse centred below or above the second point, through the first.
class CArcDrawLine1 : public CUserDrawLine {
 public:
  CArcDrawLine1(const RECT* rect, CQvBase* figure);
  int HitTest(int x, int y, CQvViewObj* view, int click, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;
};

// Half circles around the first point at fractions of the distance to the second.
class CArcDrawLine2 : public CLevelListLine {
 public:
  CArcDrawLine2(const RECT* rect, CQvBase* figure) : CLevelListLine(rect, figure, 30097) {}
  int GetHandleCount() override { return LevelCount() + 3; }
  int HitTest(int x, int y, CQvViewObj* view, int click, INT_PTR flags) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* dc) override;

  double m_dHandleDistance = 1.0;

 protected:
  void SerializeTool(CArchive& ar) override;
  void CopyToolFrom(const CUserDrawLine& source) override;
};
