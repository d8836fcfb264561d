// The painter's data model, paint pass, selection mark, figure groups and scale model.
#include "chartbase/ChartPainter.h"

#include <cmath>
#include <cstdarg>

#include "chartbase/ChartDC.h"
#include "chartbase/FigureGroup.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "mfc/GdiObject.h"

namespace {

// Colour ids of the entries every painter refers to.
enum : short {
  kChartBackground = 47,
  kGridVert = 20,
  kGridHorz = 19,
  kBorder = 21,
  kTick = 22,
  kScaleText = 24,
  kTitle = 46,
  kHighlightBack = 89,
};

// What a cell refers to when the settings have no such entry: a visible one-pixel pen.
ColorSetting* FallbackColor() {
  // A function-local static lives until the program ends, so cells in painters can point at it
  // without owning it.
  static ColorSetting fallback(RGB(128, 128, 128), 0, 1);
  return &fallback;
}

// The painter owns the returned cell but not the entry it points to. The fallback keeps the inner
// pointer non-null, which is why the drawing code can write **borderColor without a check.
ColorSetting** NewCell(int id) {
  ColorSetting* entry = PainterColor(id);
  return new ColorSetting*(entry ? entry : FallbackColor());
}

bool gSharedInitDone = false;
int gMarkButtonWidth = 0;

}  // namespace

// The result is null when neither lookup finds the id, so callers test it or supply a fallback.
ColorSetting* PainterColor(int id) {
  CPublicData* settings = GetPublicData();
  ColorSetting* entry = settings->GetColorItem(id);
  return entry ? entry : settings->GetColorMember(id);
}

COLORREF PainterColorOr(int id, COLORREF fallback) {
  ColorSetting* entry = PainterColor(id);
  return entry ? entry->color : fallback;
}

// ---- missing values

int AllValuesValid(const int* first, ...) {
  va_list args;
  va_start(args, first);
  int result = 1;
  // The list must end with a null pointer, because nothing else stops the walk. A list whose first
  // pointer is already null counts as valid.
  for (const int* p = first; p != nullptr; p = va_arg(args, const int*))
    if (*p == PAINTER_INVALID_HIGH || *p == PAINTER_INVALID_LOW) {
      result = 0;
      // Leaves the loop instead of returning, so that va_end still runs.
      break;
    }
  va_end(args);
  return result;
}

int AllDoublesValid(const double* first, ...) {
  va_list args;
  va_start(args, first);
  int result = 1;
  // A double holds both int32 marks exactly, so plain equality finds them.
  for (const double* p = first; p != nullptr; p = va_arg(args, const double*))
    if (*p == 2147483647.0 || *p == -2147483648.0) {
      result = 0;
      break;
    }
  va_end(args);
  return result;
}

int AllFloatsValid(const float* first, ...) {
  va_list args;
  va_start(args, first);
  int result = 1;
  for (const float* p = first; p != nullptr; p = va_arg(args, const float*)) {
    // Floats that do not fit an int32 can only be the marks' neighbours: treat them as marks.
    const double v = *p;
    // A float cannot hold 2147483647; the nearest one is 2147483648. An equality test would
    // therefore miss the upper mark, and the range tests also keep the cast within int.
    const int n = v >= 2147483647.0 ? PAINTER_INVALID_HIGH : v <= -2147483648.0 ? PAINTER_INVALID_LOW : (int)v;
    if (n == PAINTER_INVALID_HIGH || n == PAINTER_INVALID_LOW) {
      result = 0;
      break;
    }
  }
  va_end(args);
  return result;
}

// The first line runs through (a,b) and (c,d), the second through (e,f) and (g,h). Both are
// endless, so the crossing may lie outside the given points. Parallel or coincident lines have a
// zero determinant, give FALSE and leave the outputs alone. For (0,0)-(2,2) and (0,2)-(2,0), det
// is -8, p is 0 and q is -4, which gives (1,1).
BOOL LineIntersection(double a, double b, double c, double d, double e, double f, double g, double h, double* x,
                      double* y) {
  const double det = (a - c) * (f - h) - (b - d) * (e - g);
  if (det == 0) return FALSE;
  const double p = a * d - b * c, q = e * h - f * g;
  if (x) *x = (p * (e - g) - (a - c) * q) / det;
  if (y) *y = (p * (f - h) - (b - d) * q) / det;
  return TRUE;
}

// Accepts the 3 by 3 pixel block around either end.
BOOL PointNearEnds(POINT p, POINT a, POINT b) {
  return (std::abs(p.x - a.x) <= 1 && std::abs(p.y - a.y) <= 1) || (std::abs(p.x - b.x) <= 1 && std::abs(p.y - b.y) <= 1);
}

// The tolerance is measured straight up and down, not at right angles to the segment. For
// (0,0)-(10,20) the line is at y 10 when x is 5, so (5,16) hits with a distance of 6 and (5,18)
// misses with 8.
BOOL PointNearSegment(POINT p, POINT a, POINT b) {
  if (PointNearEnds(p, a, b)) return TRUE;
  const int lo = a.x < b.x ? a.x : b.x, hi = a.x < b.x ? b.x : a.x;
  if (p.x < lo || p.x > hi) return FALSE;
  // A vertical segment has no slope and would divide by zero below. The range test above has
  // already forced p.x to equal a.x here.
  if (a.x == b.x) {
    const int top = a.y < b.y ? a.y : b.y, bottom = a.y < b.y ? b.y : a.y;
    return p.y >= top && p.y <= bottom;
  }
  const double lineY = a.y + (double)(b.y - a.y) * (p.x - a.x) / (b.x - a.x);
  return std::fabs(p.y - lineY) < 8;
}

// ---- construction

CChartPainter::CChartPainter() { Init(); }

CChartPainter::CChartPainter(CQvMinuteFigure* figure) {
  Init();
  // The figure is only referred to; the destructor does not delete it.
  owner = figure;
}

CChartPainter::~CChartPainter() {
  for (ColorSetting*** cell : {&backgroundColor, &gridVertColor, &gridHorzColor, &borderColor, &tickColor,
                               &scaleTextColor, &titleColor}) {
    delete *cell;
    *cell = nullptr;
  }
}

// Can run again on a painter in use: it frees the old cells before making new ones, which relies
// on the members starting out null. The owner, the figure lists, lastPoint and m_nMode keep their
// values.
void CChartPainter::Init() {
  plotRect = RECT{0, 0, 0, 0};
  keepDc = printing = 0;
  savedBkMode = 0;
  printScale = 8;
  style = 0x50010;
  lineIndex = -1;
  valueMin = valueMax = 0;
  valueStep = 1.0;
  referenceValue = 0;
  valueDivisor = 1;
  valueDecimals = valueOption = 0;
  gridValues.RemoveAll();
  axisMin = axisMax = 0;
  axisStep = 1.0;
  axisOrigin = 0;
  axisDivisor = 1;
  axisDecimals = axisOption = 0;
  delete backgroundColor;
  delete gridVertColor;
  delete gridHorzColor;
  delete borderColor;
  delete tickColor;
  delete scaleTextColor;
  delete titleColor;
  backgroundColor = NewCell(kChartBackground);
  gridVertColor = NewCell(kGridVert);
  gridHorzColor = NewCell(kGridHorz);
  borderColor = NewCell(kBorder);
  tickColor = NewCell(kTick);
  scaleTextColor = NewCell(kScaleText);
  titleColor = NewCell(kTitle);
  xUnitsPerPixel = yUnitsPerPixel = 0;
  dataX0 = dataY0 = dataX1 = dataY1 = 0;
  placeLeft = placeTop = 0;
  placeRight = placeBottom = 1;
  plotMinSide = 0;
  textAlignH = textAlignV = 0;
  hideRightScale = 0;
  scaleKind = 0;
  marginSpecs[0] = {66, 45, 70};
  marginSpecs[1] = {20, 20, 30};
  marginSpecs[2] = {55, 35, 60};
  marginSpecs[3] = {23, 20, 30};
  // SetMargins reads style, so style has to be set first. The default 0x50010 contains the left
  // and right margin bits only, so the margins become 66 left, 55 right and 0 at top and bottom.
  SetMargins(marginSpecs[0].size, marginSpecs[1].size, marginSpecs[2].size, marginSpecs[3].size);
  outerRect = areaRect = RECT{0, 0, 0, 0};
  dc = nullptr;
  SetRectEmpty(&markRect);
  plotBox = {0, 0, 0, 0, 0, 0};
  tickColumns = tickRows = 50;
  gridColumns = gridRows = 10;
  leftTextGap = topTextGap = rightTextGap = 3;
  bottomTextGap = 4;
  ticksPerColumn = ticksPerRow = 5;
  labelCacheA = labelCacheB = 0;
  // The shared font record is reset once per process, not once per painter, so building another
  // painter does not undo later changes to it.
  if (!gSharedInitDone) {
    gSharedInitDone = true;
    LOGFONT& lf = SharedLogFont();
    lf = LOGFONT{};
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    gMarkButtonWidth = 0;
  }
}

BOOL CChartPainter::OwnerOptionSet() const { return owner != nullptr && (owner->m_wFlags & 1) != 0; }

// ---- paint pass

void CChartPainter::BeginPaint(CChartDC* paintDc) {
  // With keepDc set and no printing, the DC already held stays in use and paintDc is ignored.
  if (printing || !keepDc) {
    dc = paintDc;
    // EndPaint puts this mode back, so the two calls must come in pairs.
    if (dc) savedBkMode = dc->SetBkMode(TRANSPARENT);
  }
  if (!dc) return;
  FillBackground();
  DrawBorder(**borderColor, 0);
}

void CChartPainter::EndPaint() {
  // This must be the same test as in BeginPaint, and printing may only be cleared after it.
  // Otherwise a print pass on a painter with keepDc set would hold on to the printer's DC.
  if (printing || !keepDc) {
    if (dc) dc->SetBkMode(savedBkMode);
    dc = nullptr;
    printing = 0;
  }
}

void CChartPainter::FillBackground() {
  if (!(style & 0x800) || !dc) return;
  CBrush brush((*backgroundColor)->color);
  CBrush* old = dc->SelectObject(&brush);
  dc->Rectangle(&areaRect);
  // The local brush is destroyed on return, and GDI cannot delete an object that is still selected
  // into a DC, so the old one goes back first.
  dc->SelectObject(old);
}

// A positive inset moves the frame inwards on all four sides. When printing it is multiplied by
// printScale, so an inset of 2 at scale 8 becomes 16. A negative pen style in the entry stands for
// a solid pen.
void CChartPainter::DrawBorder(const ColorSetting& entry, int inset) {
  if (!(style & 0x1000) || !dc) return;
  CPen pen(entry.penStyle < 0 ? PS_SOLID : entry.penStyle, entry.penWidth, entry.color);
  CPen* old = dc->SelectObject(&pen);
  const int d = printing ? inset * printScale : inset;
  const RECT& r = outerRect;
  dc->MoveTo(r.left + d, r.top + d);
  dc->LineTo(r.left + d, r.bottom - d);
  dc->LineTo(r.right - d, r.bottom - d);
  dc->LineTo(r.right - d, r.top + d);
  dc->LineTo(r.left + d, r.top + d);
  dc->SelectObject(old);
}

// Style bit 0x80 turns on the bottom scale and 0x10 the left one, while 0x400 selects the centred
// variant. The default style has only 0x10 of these. The text alignment set here stays in force
// afterwards.
void CChartPainter::DrawScales() {
  if (style & 0x80) {
    SetTextAlign(1, 0);
    DrawBottomScale();
  }
  if (style & 0x10) {
    SetTextAlign(2, 4);
    if (style & 0x400)
      DrawLeftScaleCentred();
    else
      DrawLeftScale();
  }
}

// The centred variant is drawn whatever the owner is; the ordinary one needs an owner whose option
// bit 0 is clear.
void CChartPainter::DrawRightSideScale() {
  if (hideRightScale || !(style & 0x40)) return;
  if (style & 0x400)
    DrawRightScaleCentred();
  else if (HasPlainOwner())
    DrawRightScale();
}

void CChartPainter::FillMarginStrip(int side) {
  if (!HasPlainOwner() || !dc) return;
  DWORD bit = (DWORD)side;
  // A side of -1 means the right strip if the style has a right margin, else the left one. Other
  // values go to GetMarginRect as they are.
  if (side == -1) bit = (style & 0x40000) ? 0x40000 : 0x10000;
  const RECT strip = GetMarginRect(bit);
  ColorSetting* entry = PainterColor(kHighlightBack);
  dc->FillSolidRect(&strip, entry ? entry->color : 0);
}

// ---- selection mark

void CChartPainter::SetMarkRect(int left, int top, int right, int bottom, CQvBase* self, int mode) {
  const RECT r{left, top, right, bottom};
  // Mode 0 sets the mark and turns it on through style bit 0x100000, unless the rectangle is
  // empty. Mode 2 changes nothing. Mode 3 stores the rectangle without touching the bit. Any other
  // mode only replaces a mark that is not empty.
  if (mode == 0) {
    markRect = r;
    if (!IsRectEmpty(&markRect)) style |= 0x100000;
    if (siblingFigures && self) {
      // One mark per page: the others drop theirs.
      for (INT_PTR i = 0; i < siblingFigures->GetSize(); ++i) {
        // The list holds untyped pointers, so each is first taken as CQvBase; the dynamic cast
        // then passes over entries that are not minute figures.
        auto* child = dynamic_cast<CQvMinuteFigure*>((CQvBase*)siblingFigures->GetAt(i));
        if (!child || child == self || !child->m_pPainter) continue;
        if (child->m_pPainter->style & 0x100000) child->m_pPainter->ClearMarkRect();
      }
    }
  } else if (mode == 2) {
  } else if (mode == 3) {
    markRect = r;
  } else if (!IsRectEmpty(&markRect)) {
    markRect = r;
  }
}

void CChartPainter::ClearMarkRect() {
  // A rectangle stored by mode 3 while the bit is clear is left as it is.
  if (!(style & 0x100000)) return;
  style &= ~0x100000u;
  SetRectEmpty(&markRect);
}

RECT CChartPainter::GetMarkButtonRect() const {
  if (!(style & 0x100000)) return RECT{0, 0, 0, 0};
  return RECT{markRect.left, markRect.top, markRect.left + gMarkButtonWidth, markRect.bottom};
}

// ---- figure groups

CQvBase* CChartPainter::FindFigureGroup(CQvBase* figure) const {
  // A null figure stands for the owner. Groups are matched by figure id, not by pointer, and the
  // first group that contains the id wins.
  if (!figure) figure = owner;
  if (!figureGroups || figureGroups->GetSize() == 0 || !figure) return nullptr;
  for (INT_PTR i = 0; i < figureGroups->GetSize(); ++i) {
    auto* group = (CFigureGroup*)figureGroups->GetAt(i);
    if (group && group->ContainsId(figure->GetId())) return group;
  }
  return nullptr;
}

BOOL CChartPainter::IsInFirstGroup() const {
  if (!figureGroups || figureGroups->GetSize() < 1 || !owner) return FALSE;
  auto* first = (CFigureGroup*)figureGroups->GetAt(0);
  return first && first->ContainsId(owner->GetId());
}

CQvBase* CChartPainter::FindAdjacentShownFigure(CQvBase* figure, BOOL forward) const {
  auto* group = (CFigureGroup*)FindFigureGroup(figure);
  if (!group) return nullptr;
  SHORT index = 0;
  // A group was found, so figure and owner cannot both be null here.
  if (!group->IndexOfId((figure ? figure : owner)->GetId(), &index)) return nullptr;
  const int count = group->GetCount();
  // Walks away from the figure, passing over hidden and null entries, and does not wrap round at
  // the end. In a group of shown, hidden, shown, going forward from position 0 gives position 2.
  for (int i = forward ? index + 1 : index - 1; forward ? i < count : i >= 0; forward ? ++i : --i) {
    CQvBase* f = group->GetFigure((SHORT)i);
    if (f && f->IsShown()) return f;
  }
  return nullptr;
}

// Gives the direct neighbour even if it is hidden, where FindAdjacentShownFigure would go on
// searching.
CQvBase* CChartPainter::FindAdjacentFigure(CQvBase* figure, BOOL forward) const {
  auto* group = (CFigureGroup*)FindFigureGroup(figure);
  if (!group) return nullptr;
  SHORT index = 0;
  if (!group->IndexOfId((figure ? figure : owner)->GetId(), &index)) return nullptr;
  const int i = forward ? index + 1 : index - 1;
  return i >= 0 && i < group->GetCount() ? group->GetFigure((SHORT)i) : nullptr;
}

BOOL CChartPainter::IsUpBar(int i) const {
  double open = 0, close = 0, previous = 0;
  if (!owner || !owner->GetBarPrices(i, &open, &close, &previous)) return FALSE;
  // When close equals open, the previous price decides. Open 10, close 10 and previous 10.2 is a
  // down bar; with previous 10 it is an up bar.
  if (close != open) return close > open;
  return close >= previous;
}

const void* CChartPainter::GetOwnerDataValue(int which) const {
  return owner ? owner->GetDataObjectValue(which != 0 ? 1 : 0) : nullptr;
}

// ---- scale model

void CChartPainter::SetValueRange(double min, double max, double step, double reference, int divisor, int decimals,
                                  int option, int) {
  // The limits are taken as given, so a range may start at -1. In the other parameters -1 means
  // keep the present value, and the reference also ignores 2147483647.
  valueMin = min;
  valueMax = max;
  if (step != -1.0) valueStep = step;
  if (reference != -1.0 && reference != 2147483647.0) referenceValue = reference;
  if (divisor != -1) valueDivisor = divisor;
  if (decimals != -1) valueDecimals = decimals;
  if (option != -1) valueOption = option;
}

void CChartPainter::SetHorizontalRange(double min, double max, double step, double origin, int divisor,
                                       int decimals, int option, int) {
  // Unlike in SetValueRange, -1 leaves the limits unchanged here too.
  if (min != -1.0) axisMin = min;
  if (max != -1.0) axisMax = max;
  if (step != -1.0) axisStep = step;
  if (origin != -1.0) axisOrigin = origin;
  if (divisor != -1) axisDivisor = divisor;
  if (decimals != -1) axisDecimals = decimals;
  if (option != -1) axisOption = option;
}

// A side whose style bit is clear gets no margin. The result depends on style at the time of the
// call, and the plot area follows only at the next SetPlotRect.
void CChartPainter::SetMargins(int left, int top, int right, int bottom) {
  margins.left = (style & 0x10000) ? left : 0;
  margins.top = (style & 0x20000) ? top : 0;
  margins.right = (style & 0x40000) ? right : 0;
  margins.bottom = (style & 0x80000) ? bottom : 0;
}

void CChartPainter::SetMarginSpec(int size, int second, int third, int side) {
  // Changes the candidate only; the margins in force stay as they are until SetMargins is called.
  if (MarginSpec* spec = GetMarginSpec(side)) *spec = {size, second, third};
}

MarginSpec* CChartPainter::GetMarginSpec(int side) {
  const int s = side & 0xFF;
  // Sides 0 to 3 are left, top, right and bottom. Higher bits are refused as well, so 0x103 gives
  // null although its low byte is 3, and so does -1.
  return s <= 3 && (side & ~0xFF) == 0 ? &marginSpecs[s] : nullptr;
}

void CChartPainter::SetPlacement(double left, double top, double right, double bottom) {
  placeLeft = left;
  placeTop = top;
  placeRight = right;
  placeBottom = bottom;
}

void CChartPainter::SetTextGaps(BYTE left, BYTE top, BYTE right, BYTE bottom) {
  leftTextGap = left;
  topTextGap = top;
  rightTextGap = right;
  bottomTextGap = bottom;
}

// Placement cuts outerRect out of the area, and the margins then cut the plot out of outerRect.
// With an area 1000 wide, full placement and margins of 66 and 55, the plot runs from 66 to 945.
// Set margins, placement and data window first: the units per pixel are worked out here, and a
// later change of the data window does not update them.
void CChartPainter::SetPlotRect(RECT rect) {
  areaRect = rect;
  const double w = rect.right - rect.left, h = rect.bottom - rect.top;
  outerRect.left = (int)(w * placeLeft + rect.left);
  outerRect.top = (int)(h * placeTop + rect.top);
  outerRect.right = (int)(rect.right - w * (1 - placeRight));
  outerRect.bottom = (int)(rect.bottom - h * (1 - placeBottom));
  plotRect.left = outerRect.left + margins.left;
  plotRect.top = outerRect.top + margins.top;
  plotRect.right = outerRect.right - margins.right;
  plotRect.bottom = outerRect.bottom - margins.bottom;
  plotBox = {plotRect.left, plotRect.right, plotRect.top, plotRect.bottom, plotRect.right - plotRect.left,
             plotRect.bottom - plotRect.top};
  // Zero marks an axis without a scale, and ValueToPoint tests for it before dividing.
  xUnitsPerPixel = plotBox.width != 0 ? (dataX1 - dataX0) / plotBox.width : 0;
  yUnitsPerPixel = plotBox.height != 0 ? (dataY1 - dataY0) / plotBox.height : 0;
  plotMinSide = plotBox.height < plotBox.width ? plotBox.height : plotBox.width;
  // Only the vertical extent of the mark is set; its left and right stay. With a size of 20 it
  // runs from 1 to 19 pixels below the outer top.
  markRect.top = outerRect.top + 1;
  markRect.bottom = outerRect.top + marginSpecs[1].size - 1;
}

void CChartPainter::SetPrintRect(HDC printer, RECT rect) {
  const int s = printer ? GetDeviceCaps(printer, HORZRES) + GetDeviceCaps(printer, VERTRES) : 0;
  printScale = s != 0 ? (std::abs(rect.right - rect.left) + std::abs(rect.bottom - rect.top)) / s : 1;
  printing = 1;
  SetPlotRect(rect);
}

// Besides storing the window this selects scale kind 4, which ValueToPixel reads as base-10
// logarithms. CTimeChartPainter::SetDataWindow does not reset the kind, so going back to a linear
// scale takes a SetScaleKind call.
bool CChartPainter::SetLogDataWindow(double x0, double y0, double x1, double y1) {
  dataX0 = x0;
  dataY0 = y0;
  dataX1 = x1;
  dataY1 = y1;
  scaleKind = 4;
  return true;
}

int TruncPixel(double v) {
  // Only NaN differs from itself. It would pass both range tests below and reach a cast that is
  // undefined for it.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return (int)0x80000000;
  return (int)v;
}

// Returns the distance from valueMin in pixels, not a screen coordinate. With a height of 200 and
// a range of 1 to 100, the value 10 gives 18 on a linear scale and 100 on a logarithmic one. The
// logarithm of zero is minus infinity and that of a negative number NaN; TruncPixel turns both
// into an int.
int CChartPainter::ValueToPixel(double v) const {
  const double H = plotBox.height, r = valueMax - valueMin;
  double (*f)(double) = nullptr;
  if (scaleKind == 4) f = [](double x) { return std::log10(x); };
  if (scaleKind == 5) f = [](double x) { return std::log(x); };
  if (f) {
    if (r != 0) return TruncPixel((f(v) - f(valueMin)) * H / (f(valueMax) - f(valueMin)));
    if (valueMin == 2147483647.0) return TruncPixel(f(v) * H + 0.5);
    return TruncPixel((f(v) - f(valueMin)) * H + 0.5);
  }
  // A range of zero width cannot be divided by, so the two lines below scale the bare difference
  // by the height instead; valueMin itself then gives 0.
  if (r != 0) return TruncPixel((v - valueMin) * H / r);
  if (valueMin == 2147483647.0) return TruncPixel(v * H + 0.5);
  return TruncPixel((v - valueMin) * H + 0.5);
}

POINT* CChartPainter::ValueToPoint(POINT* out, double x, double y) {
  POINT p{0, 0};
  if (xUnitsPerPixel != 0) p.x = TruncPixel((x - dataX0) / xUnitsPerPixel) + plotBox.left;
  // Screen y grows downwards, so the value is taken off the bottom. With bottom 500, dataY0 0 and
  // 0.5 units per pixel, a y of 100 lands on 300.
  if (yUnitsPerPixel != 0) p.y = TruncPixel(plotBox.bottom - (y - dataY0) / yUnitsPerPixel);
  // Keeps y strictly inside the frame, one pixel from either edge, while x is not limited. An axis
  // without a scale leaves y at 0 before this step.
  if (p.y <= plotBox.top) p.y = plotBox.top + 1;
  if (p.y >= plotBox.bottom) p.y = plotBox.bottom - 1;
  lastPoint = p;
  if (out) *out = p;
  return out;
}

RECT CChartPainter::GetPlotRect() const { return RECT{plotBox.left, plotBox.top, plotBox.right, plotBox.bottom}; }

RECT CChartPainter::GetTitleStripRect() const {
  return RECT{plotBox.left + 1, outerRect.top + 1, plotBox.left + plotBox.width + 1,
              outerRect.top + margins.top - 1};
}

RECT CChartPainter::GetMarginRect(DWORD side) const {
  // If several side bits are set, the first in the order left, top, right, bottom counts. Each
  // strip spans the whole outer rectangle along its side, so neighbouring strips share the corner.
  RECT r = outerRect;
  if (side & 0x10000)
    r.right = plotBox.left;
  else if (side & 0x20000)
    r.bottom = plotBox.top;
  else if (side & 0x40000)
    r.left = plotBox.right;
  else if (side & 0x80000)
    r.top = plotBox.bottom;
  else
    r = RECT{0, 0, 0, 0};
  return r;
}

int CChartPainter::CalcPercentLabelWidth(CDC* measureDc) {
  // -1 tells the caller that nothing could be measured.
  if (!measureDc || valueMax == 0 || !owner) return -1;
  if (!OwnerOptionSet()) return margins.right;
  CFont* old = measureDc->SelectObject(GetScaleFont(6));
  const double p = referenceValue != 0 ? std::fabs((valueMax - referenceValue) / referenceValue) * 100 : 0;
  CString format, text;
  // The format is built in two steps: this gives "%.2f%%", which then prints the number with a
  // percent sign. A maximum of 11 over a reference of 10 is measured as "10.00%".
  format.Format("%%.%df%%%%", 2);
  text.Format(format, p);
  const int width = measureDc->GetTextExtent(text).cx + rightTextGap;
  if (old) measureDc->SelectObject(old);
  return width;
}

// ---- the concrete painter

bool CTimeChartPainter::SetDataWindow(double x0, double y0, double x1, double y1) {
  dataX0 = x0;
  dataY0 = y0;
  dataX1 = x1;
  dataY1 = y1;
  return true;
}

// A -1 in the rectangle marks a coordinate that is not given. The conversion writes both halves of
// a point, so the -1 values are put back afterwards and reach the base class unchanged.
int CTimeChartPainter::HitTestShape(int flags, POINT point, RECT rect, int index) {
  POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
  if (rect.left != -1 || rect.top != -1) ValueToPointF(&a, (float)rect.left, (float)rect.top);
  if (rect.right != -1 || rect.bottom != -1) ValueToPointF(&b, (float)rect.right, (float)rect.bottom);
  if (rect.left == -1) a.x = -1;
  if (rect.top == -1) a.y = -1;
  if (rect.right == -1) b.x = -1;
  if (rect.bottom == -1) b.y = -1;
  return CChartPainter::HitTestShape(flags, point, RECT{a.x, a.y, b.x, b.y}, index);
}

// Reverses ValueToPoint: with bottom 500, dataY0 0 and 0.5 units per pixel, y 300 gives 100. The
// round trip is not exact, since ValueToPoint truncates and limits y. Either output may be null.
void CTimeChartPainter::PointToValue(POINT point, float* outX, float* outY) {
  if (outX) *outX = (float)((point.x - plotBox.left) * xUnitsPerPixel + dataX0);
  if (outY) *outY = (float)((plotBox.bottom - point.y) * yUnitsPerPixel + dataY0);
}
