/*
 * Maps a drawing command id to the tool's defaults and to a new line object of the matching class.
 * Both lookups answer null for an id that is no tool, so a caller can pass any command and test
 * the result. RegisterDrawingTools has to run before the charts can create lines this way: it
 * installs the factory and then registers the tool bar's resources.
 */
#include "charts/drawtools/DrawLineCatalogue.h"

#include "charts/drawtools/CycleDrawLines.h"
#include "charts/drawtools/DrawToolBar.h"
#include "charts/drawtools/LevelDrawLines.h"
#include "charts/drawtools/MarkDrawLines.h"
#include "charts/drawtools/RegressionDrawLines.h"
#include "charts/drawtools/TrendDrawLines.h"

namespace {

// Indexed by command minus 30082, so the rows must stay in id order without a gap; a row out of
// place would hand a tool another one's settings key and levels. Slots of the twelve levels that a
// row leaves out are zero, which the level lines read as unused.
const DrawLineToolInfo kTools[] = {
    {30082, "VakSpeedLine", DRAWLINE_OPEN_SECOND, {0.5, 0.75}},
    {30083, "spline", DRAWLINE_OPEN_SECOND, {0.125, 0.25, 0.333, 0.5}},
    {30084, "trendline", 0, {}},
    {30085, "LongLine", DRAWLINE_OPEN_BOTH, {}},
    {30086, "prline", DRAWLINE_OPEN_BOTH, {}},
    {30087, "GoldenLine", DRAWLINE_OPEN_BOTH, {0.236, 0.382, 0.5, 0.618, 1.618, 2.618}},
    {30088, "bdline", DRAWLINE_OPEN_BOTH, {0.25, 0.33, 0.5}},
    {30089, "PercentLine", DRAWLINE_OPEN_BOTH, {0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.667, 0.75, 0.875}},
    {30090, "HGLine", 0, {}},
    {30091, "HGDLine", 0, {}},
    {30092, "HGChannel", DRAWLINE_OPEN_SECOND, {}},
    {30093, "dengbi", DRAWLINE_OPEN_BOTH, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {30094, "FeiBoNaQi", DRAWLINE_OPEN_BOTH, {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}},
    {30095, "dwrect", 0, {}},
    {30096, "ArcLine1", 0, {}},
    {30097, "ArcLine2", 0, {0.666666, 0.611111, 0.5, 0.388888, 0.333333}},
    {30098, "Text", 0, {}},
    {30099, "UpArrow", 0, {}},
    {30100, "DownArrow", 0, {}},
};

// Returns the line as its base type for SetDrawnLineFactory. CreateUserDrawLine cannot be
// installed directly, because a pointer to a function with another return type does not convert.
CDrawnLine* MakeLine(int command, const RECT* rect, CQvBase* figure) { return CreateUserDrawLine(command, rect, figure); }

}  // namespace

const DrawLineToolInfo* FindDrawLineToolInfo(int command) {
  // 30101 to 30107 are commands such as delete or save and have no row. For a tool, 30097 gives
  // index 15, the ArcLine2 row.
  if (command < ID_DRAWLINE_SPEED || command > ID_DRAWLINE_DOWN_ARROW) return nullptr;
  return &kTools[command - ID_DRAWLINE_SPEED];
}

CUserDrawLine* CreateUserDrawLine(int command, const RECT* rect, CQvBase* figure) {
  switch (command) {
    case ID_DRAWLINE_SEGMENT:
      return new CSegmentDrawLine(rect, figure);
    case ID_DRAWLINE_STRAIGHT:
      return new CStraightDrawLine(rect, figure);
    case ID_DRAWLINE_PARALLEL:
      return new CParallelDrawLine(rect, figure);
    case ID_DRAWLINE_RECT:
      return new CRectDrawLine(rect, figure);
    case ID_DRAWLINE_GOLDEN:
      return new CGoldenDrawLine(rect, figure);
    case ID_DRAWLINE_BAND:
      return new CBandDrawLine(rect, figure);
    case ID_DRAWLINE_PERCENT:
      return new CPercentDrawLine(rect, figure);
    case ID_DRAWLINE_REGRESSION:
      return new CRegressionLine(rect, figure);
    case ID_DRAWLINE_REGRESSION_BAND:
      return new CRegressionBandLine(rect, figure);
    case ID_DRAWLINE_REGRESSION_CHANNEL:
      return new CRegressionChannelLine(rect, figure);
    case ID_DRAWLINE_CYCLE:
      return new CCycleDrawLine(rect, figure);
    case ID_DRAWLINE_FIBONACCI:
      return new CFibonacciDrawLine(rect, figure);
    case ID_DRAWLINE_GANN_BOX:
      return new CGannFanDrawLine(rect, figure);
    case ID_DRAWLINE_SPEED:
      return new CSpeedDrawLine(rect, figure);
    case ID_DRAWLINE_ARC:
      return new CArcDrawLine1(rect, figure);
    case ID_DRAWLINE_ARCS:
      return new CArcDrawLine2(rect, figure);
    case ID_DRAWLINE_TEXT:
      return new CTextDrawLine(rect, figure);
    case ID_DRAWLINE_UP_ARROW:
    case ID_DRAWLINE_DOWN_ARROW:
      // One class serves both arrows, so it is also told which command it stands for.
      return new CUpDownArrowLine(rect, figure, command);
    default:
      return nullptr;
  }
}

void RegisterDrawingTools() {
  SetDrawnLineFactory(MakeLine);
  RegisterDrawingResources();
}
