// A stock's drawn-line file (".dawline"): loaded onto a figure of known scale, every line's
// handles and segments worked out and the lines drawn.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "charts/drawtools/UserDrawLine.h"
#include "fuzz/FuzzSupport.h"
#include "localdata/Records.h"
#include "mfc/DC.h"
#include "win32/RecordingDC.h"

namespace {

// Ten pixels a bar, 25 price units a pixel, on a 500 x 500 plot.
class FuzzLineFigure : public CQvMinuteFigure {
 public:
  FuzzLineFigure() {
    m_nId = DRAWN_LINE_FIGURE_ID;
    m_rcArea = RECT{0, 0, 500, 500};
    m_rcPlot = RECT{0, 0, 500, 500};
    m_pPainter = nullptr;
    for (int i = 0; i < 40; ++i) {
      KLineRecord r{};
      // Times are consecutive integers, not calendar dates: bar 30 gets 20240132. Prices repeat
      // every seven bars, from 10000 up to 10600.
      r.nTime = 20240102 + i;
      r.nOpen = r.nHigh = r.nLow = r.nClose = 10000 + 100 * (i % 7);
      bars.push_back(r);
    }
  }
  FigureValue LinePointToValue(int x, int y) override {
    // Bar i is centred on x = 10 + 10 * i, and the added 5 rounds to the nearest bar: x = 34 gives
    // bar 2, x = 35 gives bar 3.
    return FigureValue{std::floor((x - 10 + 5) / 10.0), 10000.0 + (450 - y) * 25.0};
  }
  POINT LineValueToPoint(double bar, double value) override {
    const double x = std::floor(10 + bar * 10), y = std::floor(450 - (value - 10000.0) / 25.0);
    // x == x is false only for NaN, which becomes 0. The clamp comes before the cast because
    // converting a double outside int's range is undefined. Bar 3 at 10100 gives (40, 446).
    return POINT{(int)std::fmax(-1e8, std::fmin(1e8, x == x ? x : 0)), (int)std::fmax(-1e8, std::fmin(1e8, y == y ? y : 0))};
  }
  const KLineRecord* GetLineBars(int* count, int* period) override {
    if (count) *count = (int)bars.size();
    if (period) *period = 16;
    // The figure keeps ownership; the pointer holds only while the vector is alive and not
    // resized.
    return bars.data();
  }
  std::vector<KLineRecord> bars;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  static const bool once = [] {
    GetPublicData()->BuildDefaultItems();
    RegisterDrawingTools();
    return true;
  }();
  (void)once;
  if (size > (1 << 20)) return 0;
  const std::string path = fuzz::WriteInput("line.dawline", data, size);
  // Declared before the figure, so it is destroyed after the figure that refers to it.
  CQvViewObj host;
  FuzzLineFigure figure;
  figure.SetHost(&host);
  CDrawnLineSet& lines = figure.GetDrawnLines();
  lines.LoadFromFile(path.c_str());
  platform::RecordingDC surface{500, 500};
  for (int i = 0; i < lines.GetCount() && i < 64; ++i) {
    auto* line = dynamic_cast<CUserDrawLine*>(lines.GetAt(i));
    if (!line) continue;
    // Every number from 1 to 15 is asked for, whatever the kind of line.
    for (int h = 1; h <= 15; ++h) {
      line->GetHandlePoint(h);
      line->GetSegment(h);
    }
  }
  lines.DrawLines(CDC::FromHandle(surface.Handle()), nullptr);
  lines.DestroyAll();
  return 0;
}
