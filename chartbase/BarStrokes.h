#pragma once
// The lines and fills of bars that each keep to pixel columns of their own (candles, volume and
// MACD sticks wider apart than a bar). No bar's pixels meet another's, so all lines of one pen go
// in one call and the fills after them; only a bar's own parts keep their order, by layer (a
// candle's wick under the inside of its body under its outline). A paint of a few hundred bars
// costs a few calls instead of a pen change and a line a part.
#include <vector>

#include "win32/Windows.h"

class CDC;
class CPen;
class CBrush;

class CBarStrokes {
 public:
  static constexpr int kLayers = 3;
  static constexpr int kSlots = 3;

  // A line from a to b with pen slot `pen`, its end point left out as LineTo leaves it.
  void Line(int layer, int pen, POINT a, POINT b) {
    Paths& paths = m_paths[layer][pen];
    paths.points.push_back(a);
    paths.points.push_back(b);
    paths.counts.push_back(2);
    m_current = b;
    m_moved = true;
  }
  // The outline of (left, top) to (right, bottom), both corners drawn, as one closed polyline.
  void Outline(int layer, int pen, int left, int top, int right, int bottom);
  // A rectangle filled with brush slot `brush`.
  void Fill(int layer, int brush, const RECT& r) { m_fills[layer].push_back(Filled{r, brush}); }
  // A candle as the chart painter draws one: the wick from highY to lowY, the inside of the body
  // filled, the body's outline; pen and brush slot 0 when it closes up, 1 when down.
  void Candle(BOOL up, int x, int highY, int lowY, const RECT& body);

  // Draws layer by layer, each pen's lines in one call, then each fill with brushes[slot] (none
  // where the slot is null); the DC keeps its pen, and its current position is where drawing
  // the lines in turn would have left it. Forgets what it drew.
  void Flush(CDC* dc, CPen* const* pens, CBrush* const* brushes);
  bool IsEmpty() const;

 private:
  struct Paths {
    std::vector<POINT> points;
    std::vector<DWORD> counts;
  };
  struct Filled {
    RECT r;
    int brush;
  };
  Paths m_paths[kLayers][kSlots];
  std::vector<Filled> m_fills[kLayers];
  POINT m_current{0, 0};
  bool m_moved = false;
};
