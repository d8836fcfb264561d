#pragma once
// The lines and fills of bars that each keep to pixel columns of their own (candles, volume and
// MACD sticks wider apart than a bar), drawn with solid one-pixel copy pens. No bar's pixels meet
// another's, and no two parts of one bar overlap, so all lines of one pen go in one call and the
// fills after them: a paint of a few hundred bars costs a few calls instead of a pen change and
// a line a part.
#include <vector>

#include "win32/Windows.h"

// The rows a candle's wick from highY to lowY covers, its end point left out as a line leaves it
// (none, top > bottom, where the two are equal).
struct WickRows {
  int top, bottom;
  WickRows(int highY, int lowY) : top(highY < lowY ? highY : lowY + 1), bottom(highY < lowY ? lowY - 1 : highY) {}
  // Whether it has rows and they meet or touch rows [from, to].
  bool Meets(int from, int to) const { return top <= bottom && top <= to + 1 && from <= bottom + 1; }
};

class CDC;
class CPen;
class CBrush;
class CPointMap;

class CBarStrokes {
 public:
  static constexpr int kSlots = 3;

  // A line from a to b with pen slot `pen`, its end point left out as LineTo leaves it.
  void Line(int pen, POINT a, POINT b) {
    Paths& paths = m_paths[pen];
    paths.points.push_back(a);
    paths.points.push_back(b);
    paths.counts.push_back(2);
    m_current = b;
    m_moved = true;
  }
  // A rectangle filled with brush slot `brush`.
  void Fill(int brush, const RECT& r) { m_fills.push_back(Filled{r, brush}); }
  // A candle as the chart painter draws one with a solid one-pixel copy pen: the wick from highY
  // to lowY, the inside of the body filled, the body's outline; pen and brush slot 0 when it closes
  // up, 1 when down (both brushes set).
  void Candle(BOOL up, int x, int highY, int lowY, const RECT& body);

  // Draws each pen's lines in one call, then each fill with brushes[slot] (none where the slot is
  // null); the DC keeps its pen, and its current position is where drawing the lines in turn would
  // have left it. Forgets what it drew.
  // With `toPixels` the points and the fills' corners go to the DC mapped by it: the caller has set
  // the DC's mapping aside, and moves to End() itself once it is back. Then fills of a slot with a
  // pen in `fillPens` (a solid pen of the brush's colour) go as that pen's columns, in one call.
  void Flush(CDC* dc, CPen* const* pens, CBrush* const* brushes, const CPointMap* toPixels = nullptr,
             CPen* const* fillPens = nullptr);
  // Flush that keeps what it drew (and the current position End() gives) for DrawAgain, until Clear.
  void FlushKept(CDC* dc, CPen* const* pens, CBrush* const* brushes, const CPointMap* toPixels = nullptr,
                 CPen* const* fillPens = nullptr);
  // What the last FlushKept drew, again in the same calls (the bars have not changed); the DC's
  // current position is left alone.
  void DrawAgain(CDC* dc, CPen* const* pens, CBrush* const* brushes, CPen* const* fillPens = nullptr) {
    Draw(dc, pens, brushes, fillPens);
  }
  // Forgets every bar.
  void Clear();
  bool IsEmpty() const;
  // Where the lines leave the current position; false when they leave it alone.
  bool End(POINT* at) const {
    *at = m_current;
    return m_moved;
  }

 private:
  struct Paths {
    std::vector<POINT> points;
    std::vector<DWORD> counts;
  };
  struct Filled {
    RECT r;
    int brush;
  };
  // The points and the fills' corners mapped by `toPixels`, and the fills of a slot with a fill pen
  // taken out as that pen's columns.
  void Prepare(const CPointMap* toPixels, CBrush* const* brushes, CPen* const* fillPens);
  // Each pen's lines in one call, each fill pen's columns in one call, then the other fills.
  void Draw(CDC* dc, CPen* const* pens, CBrush* const* brushes, CPen* const* fillPens);

  Paths m_paths[kSlots];
  std::vector<Filled> m_fills;
  Paths m_columns[kSlots];  // the fills of a slot as columns of its fill pen
  POINT m_current{0, 0};
  bool m_moved = false;
};
