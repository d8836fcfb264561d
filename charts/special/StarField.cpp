/*
 * Plots the stocks of a category as stars, with one quote item on each axis, and lets the user
 * read values, pick a stock and change the items. LoadCategory collects the stocks and BuildPoints
 * makes a first set of points from them; a short timer then sends the quote request, and
 * OnCommData rebuilds the points from the answer. Points refer to stocks by index into m_stocks,
 * so the two lists must change together. The figure reads the page's points and keeps the ranges
 * and plot rectangle, which Layout must renew after the points are rebuilt. Input ends in the
 * shared cross position and value texts.
 */
#include "charts/special/StarField.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/CommonIndicators.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SettingsFiles.h"
#include "chartbase/StockItemValues.h"
#include "charts/special/SpecialMenus.h"
#include "companions/RecvSend/CommNotice.h"
#include "companions/RecvSend/PacketTypes.h"
#include "foundation/FileRoutines.h"
#include "foundation/RecordSort.h"
#include "foundation/RequesterIds.h"
#include "foundation/SharedUtils.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/MarketTable.h"
#include "market/Packets.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "mfc/DC.h"
#include "mfc/File.h"
#include "mfc/ImageList.h"
#include "pages/ChartPageOps.h"
#include "pages/PageMenus.h"
#include "pages/PaneDrawing.h"
#include "win32/Dialogs.h"

namespace {

// These count intervals, not lines: Draw labels 5 columns and 11 rows, ends included, and dots in
// the 3 and 9 lines between, since the frame closes the outside.
constexpr int kColumns = 4, kRows = 10;
// The bottom margin holds two strips: the axis labels from 2 to 18 pixels under the plot, and the
// axis title in the 20 pixels from 18 to 38.
constexpr int kMarginLeft = 64, kMarginTop = 22, kMarginRight = 12, kMarginBottom = 38;
// The value boxes run this far along their margins from the cursor.
constexpr int kValueBoxLength = 100;
// Points beyond this many stocks are not kept: the request's count is 16-bit.
constexpr int kMaxStars = 0x7FFF;
// The position in the table decides the command: entry i is stored under the key kXItems + i, so
// 29192 stands for 11174.
const WORD kDefaultX[] = {11151, 11172, 11174, 11173, 11181, 11182, 11182, 11190, 11192, 11199};
// Stored the same way from kYItems on, so 29213 stands for 10050.
const WORD kDefaultY[] = {10055, 10056, 10050, 10057, 10051, 10052, 10067, 10070, 10071, 10072};

// The item commands of the menu: the two presets, then the entries of 选择X轴 and 选择Y轴.
constexpr UINT kPriceStars = 29179, kRiseStars = 29180, kXItems = 29190, kYItems = 29211, kItemsEach = 20;

void WriteProfile(LPCSTR section, LPCSTR key, int value) {
  CString text;
  text.Format("%d", value);
  WriteIniString(section, key, text, nullptr, nullptr);
}

// The callers ask for two keys because a section may hold just the "Current" entry, which must not
// pass for a filled item list.
BOOL SectionHasKeys(LPCSTR section, int atLeast) {
  CStringArray keys;
  ReadIniNames(section, keys, nullptr, nullptr);
  return keys.GetSize() >= atLeast;
}

// Writes ten numbered keys; kItemsEach leaves room for twenty commands per axis, and those without
// a key read back as 0.
void WriteDefaults(LPCSTR section, int firstCommand, const WORD* items) {
  for (int i = 0; i < 10; ++i) {
    CString key;
    key.Format("%d", firstCommand + i);
    WriteProfile(section, key, items[i]);
  }
}

// Axis label decimals: none for the counting items.
int AxisDecimals(int item, int decimals) {
  return item == 10051 || item == 10052 || item == 10072 || item == 11151 ? 0 : decimals;
}

// Builds the format first and then applies it: 2 decimals give "%.2f", and a count outside 0 to 6
// is brought to the nearer limit, so 9 gives "%.6f".
CString Number(double value, int decimals) {
  CString format, text;
  format.Format("%%.%df", std::max(0, std::min(decimals, 6)));
  text.Format(format, value);
  return text;
}

// A colour id without an entry gives the fallback, so drawing does not depend on the settings
// being complete.
COLORREF SettingColour(int id, COLORREF fallback) {
  ColorSetting* entry = PainterColor(id);
  return entry ? entry->color : fallback;
}

}  // namespace

// The result is not empty: an item the catalogue has no caption for is shown by its number.
CString StarItemCaption(int item) {
  if (item == 11157 || item == 11155) return "流通盘(万股)";
  CString caption = GetColumnCaption(item);
  if (caption.IsEmpty()) caption.Format("%d", item);
  return caption;
}

// ---- the figure

CDrawTStarField::CDrawTStarField(CCutStarField* page, const RECT* area) : CQvDrawObj(area), m_pPage(page) {
  SetDisplayName("[星空图]");
}

// The plot rectangle derives from the area, so it is worked out again after the base class has
// moved it.
int CDrawTStarField::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  const int moved = CQvDrawObj::MoveTo(rect, notify);
  Layout();
  return moved;
}

// Finds the extremes of the points first to last; a negative or reversed pair means all points.
// With no points the ranges stay zero.
void CDrawTStarField::ComputeRanges(int first, int last) {
  m_dXMax = m_dXMin = m_dYMin = m_dYMax = 0;
  m_nXMaxIndex = m_nXMinIndex = 0;
  const std::vector<StarPoint>& points = m_pPage->GetPoints();
  if (points.empty()) return;
  if (first < 0 || last < 0 || last < first) first = 0, last = (int)points.size() - 1;
  last = std::min(last, (int)points.size() - 1);
  // y enters the comparison at the figure's decimals, as the prices it shows.
  const double scale = std::pow(10.0, std::max(0, std::min(m_nDecimals, 6)));
  // The first point seeds both ranges, so data lying wholly below or above zero does not pull zero
  // into the range.
  bool any = false;
  for (int i = first; i <= last; ++i) {
    const StarPoint& p = points[(size_t)i];
    if (!any) {
      m_dXMax = m_dXMin = p.x, m_nXMaxIndex = m_nXMinIndex = i;
      m_dYMax = m_dYMin = p.y;
      any = true;
      continue;
    }
    if (p.x > m_dXMax) m_dXMax = p.x, m_nXMaxIndex = i;
    if (p.x < m_dXMin) m_dXMin = p.x, m_nXMinIndex = i;
    // Cutting y to the shown decimals keeps invisible differences from raising the maximum: at 2
    // decimals 10.509 becomes 1050, which is not above a maximum of 10.50, also 1050.
    const double y = std::trunc(p.y * scale);
    if (y > m_dYMax * scale) m_dYMax = p.y;
    if (y < m_dYMin * scale) m_dYMin = p.y;
  }
  int xItem = 0, yItem = 0;
  m_pPage->GetAxisItems(&xItem, &yItem);
  // A rise axis spans at most -11.1 to 11.1, so rises from -14 to 20 are cut to those limits and
  // one outlier cannot squeeze the rest together. StarPosition puts the stars beyond on the plot's
  // edge.
  if (xItem == STAR_RISE_ITEM) m_dXMax = std::min(m_dXMax, 11.1), m_dXMin = std::max(m_dXMin, -11.1);
  if (yItem == STAR_RISE_ITEM) m_dYMax = std::min(m_dYMax, 11.1), m_dYMin = std::max(m_dYMin, -11.1);
  // Equal ends would make the range zero wide; a width of one keeps the later divisions and the
  // axis labels meaningful.
  if (m_dYMax == m_dYMin) m_dYMax = m_dYMin + 1;
  if (m_dXMax == m_dXMin) m_dXMax = m_dXMin + 1;
}

// Must run after the points are rebuilt as well as after a move, because it renews the ranges
// along with the rectangle.
void CDrawTStarField::Layout() {
  ComputeRanges(-1, -1);
  RECT a;
  GetAreaRect(&a);
  m_rcPlot = RECT{a.left + kMarginLeft, a.top + kMarginTop, a.right - kMarginRight, a.bottom - kMarginBottom};
  // An area smaller than its margins gives an empty plot rather than a reversed one; hit tests
  // then fail and the grid loops in Draw do not run.
  if (m_rcPlot.right < m_rcPlot.left) m_rcPlot.right = m_rcPlot.left;
  if (m_rcPlot.bottom < m_rcPlot.top) m_rcPlot.bottom = m_rcPlot.top;
}

// Inverse of StarPosition inside the inset plot. With a range of 0 to 20 over 400 pixels, a pixel
// 100 from the left gives 5. Pixels outside are moved to the nearest edge first, so the result
// stays within the ranges, and a plot without width or height gives 0.
void CDrawTStarField::PointToValue(int x, int y, double* xValue, double* yValue) const {
  RECT r = m_rcPlot;
  ::InflateRect(&r, -STAR_INSET, -STAR_INSET);
  const int w = r.right - r.left, h = r.bottom - r.top;
  *xValue = w <= 0 ? 0 : m_dXMin + (double)(std::clamp<int>(x, r.left, r.right) - r.left) / w * (m_dXMax - m_dXMin);
  *yValue = h <= 0 ? 0 : m_dYMin + (double)(r.bottom - std::clamp<int>(y, r.top, r.bottom)) / h * (m_dYMax - m_dYMin);
}

// Collects the indices of the stars close to a value pair; found is cleared first, and the count
// is returned.
int CDrawTStarField::FindPointsNear(std::vector<int>& found, double xValue, double yValue) const {
  found.clear();
  RECT r = m_rcPlot;
  ::InflateRect(&r, -STAR_INSET, -STAR_INSET);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 0;
  // The reach is STAR_INSET pixels turned into axis units, so it covers the same distance on
  // screen whatever the ranges are.
  const double dx = (m_dXMax - m_dXMin) * STAR_INSET / w, dy = (m_dYMax - m_dYMin) * STAR_INSET / h;
  int xItem = 0, yItem = 0;
  m_pPage->GetAxisItems(&xItem, &yItem);
  const std::vector<StarPoint>& points = m_pPage->GetPoints();
  for (int i = 0; i < (int)points.size(); ++i) {
    const StarPoint& p = points[(size_t)i];
    if (std::fabs(p.x - xValue) < dx && std::fabs(p.y - yValue) < dy) {
      found.push_back(i);
    } else if (yItem == STAR_RISE_ITEM && std::fabs(p.x - xValue) < 2 * dx &&
               ((p.y >= m_dYMax && yValue > m_dYMax - 2 * dy) || (p.y <= m_dYMin && yValue < m_dYMin + dy))) {
      // Stars beyond the capped rise are drawn on the edge and found there.
      found.push_back(i);
    } else if (xItem == STAR_RISE_ITEM && std::fabs(p.y - yValue) < 2 * dy &&
               ((p.x >= m_dXMax && xValue > m_dXMax - dx) || (p.x <= m_dXMin && xValue < m_dXMin + dx))) {
      found.push_back(i);
    }
    // This early exit relies on the points being in ascending x, the order BuildPoints leaves. It
    // waits for 2 * dx because the edge rule for y reaches that far. On a rise axis it is off,
    // since stars far beyond the cap are still drawn on the right edge and must be tested.
    if (p.x > xValue + 2 * dx && xItem != STAR_RISE_ITEM) break;
  }
  return (int)found.size();
}

// A pixel between the plot's frame and its inset still counts; PointToValue takes it as the
// nearest end of the range.
int CDrawTStarField::FindPointsAt(std::vector<int>& found, POINT point) const {
  found.clear();
  if (!::PtInRect(&m_rcPlot, point)) return 0;
  double x, y;
  PointToValue(point.x, point.y, &x, &y);
  return FindPointsNear(found, x, y);
}

// Returns 0 when no star is near the pixel, and 1 once one has been chosen and made the page's
// stock.
int CDrawTStarField::SelectNearest(POINT point) {
  std::vector<int> found;
  if (FindPointsAt(found, point) == 0) return 0;
  double x, y;
  PointToValue(point.x, point.y, &x, &y);
  const std::vector<StarPoint>& points = m_pPage->GetPoints();
  int best = found[0];
  // A negative distance marks that nothing has been measured yet. Distances are in axis units
  // rather than pixels, so the axis with the larger numbers weighs more, and on a tie the earlier
  // star stays.
  double nearest = -1;
  for (int i : found) {
    const double d = std::sqrt((points[(size_t)i].y - y) * (points[(size_t)i].y - y) +
                               (points[(size_t)i].x - x) * (points[(size_t)i].x - x));
    if (nearest < 0 || d < nearest) nearest = d, best = i;
  }
  StarPoint chosen = points[(size_t)best];
  m_pPage->SelectStock(m_pPage->StockOf(chosen));
  return 1;
}

// The axis texts are filled for a pixel outside the plot too, with the values of the nearest edge;
// the tip is filled only inside, with one block for each star found.
int CDrawTStarField::GetPointInfo(CString& tip, CString& xText, CString& yText, POINT point) const {
  tip.Empty();
  double x, y;
  PointToValue(point.x, point.y, &x, &y);
  xText = Number(x, m_nDecimals);
  yText = Number(y, m_nDecimals);
  if (!::PtInRect(&m_rcPlot, point)) return 1;
  std::vector<int> found;
  FindPointsAt(found, point);
  CString format;
  const int d = std::max(0, std::min(m_nDecimals, 6));
  // The doubled percent signs survive the first formatting: with d = 2 the tip lines end in
  // "%.2f", ready for the values of each star.
  format.Format(" X    :%%.%df\r\n Y    :%%.%df\r\n", d, d);
  for (int i : found) {
    const StarPoint& p = m_pPage->GetPoints()[(size_t)i];
    const CStockInfo* stock = m_pPage->StockOf(p);
    if (!stock) continue;
    CString part;
    // The code is taken as six characters and the name is bounded by its array, so neither read
    // looks for a terminator beyond the field.
    part.Format("代码:%s\r\n名称:%s\r\n", (LPCSTR)CString(stock->m_code.szCode, 6),
                (LPCSTR)CString(stock->m_szName, (int)strnlen(stock->m_szName, sizeof stock->m_szName)));
    tip += part;
    part.Format(format, p.x, p.y);
    tip += part;
  }
  return 1;
}

// Images 91 to 93 follow trend 0 to 2, and the selected ones come three later: a falling selected
// star is 91 + 1 + 3 = 95. A trend above 2 falls back to 91.
int CDrawTStarField::ImageOf(const StarPoint& point) {
  if (point.trend > 2) return 91;
  return 91 + point.trend + ((point.flags & STAR_SELECTED) ? 3 : 0);
}

// Expects finite values; Draw filters out the others, because limiting does not remove a NaN. The
// low end of x lands STAR_INSET pixels inside the left edge, and y is counted upwards from the
// bottom.
POINT CDrawTStarField::StarPosition(const StarPoint& p) const {
  const RECT& r = m_rcPlot;
  // A span too small to divide by counts as 1, which also covers the zero ranges left by an empty
  // point list.
  const double xSpan = std::fabs(m_dXMax - m_dXMin) < 0.00005 ? 1 : m_dXMax - m_dXMin;
  const double ySpan = std::fabs(m_dYMax - m_dYMin) < 0.00005 ? 1 : m_dYMax - m_dYMin;
  const double fx = std::clamp((p.x - m_dXMin) / xSpan, -1e6, 1e6), fy = std::clamp((p.y - m_dYMin) / ySpan, -1e6, 1e6);
  int x = std::max<int>(r.left, r.left + STAR_INSET + (int)std::trunc(fx * (r.right - r.left - 2 * STAR_INSET)));
  int y = std::max<int>(r.top, r.bottom - STAR_INSET - (int)std::trunc(fy * (r.bottom - r.top - 2 * STAR_INSET)));
  // With the lower limits above, this holds the star inside the plot, so one beyond a capped range
  // sits on the frame instead of vanishing.
  return POINT{std::min<int>(r.right, x), std::min<int>(r.bottom, y)};
}

// Paints the whole area from the background up, so the rectangle passed in is not used. The plot
// and ranges must already be set by Layout.
void CDrawTStarField::Draw(CDC* dc, const RECT*) {
  if (!dc) return;
  RECT a;
  GetAreaRect(&a);
  const COLORREF back = SettingColour(4, RGB(0, 0, 0)), grid = RGB(128, 0, 0), text = SettingColour(46, RGB(192, 192, 192));
  dc->FillSolidRect(&a, back);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* font = CChartPainter::GetScaleFont(6);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  CPen framePen(PS_SOLID, 1, grid), dotPen(PS_DOT, 1, grid);
  CPen* oldPen = dc->SelectObject(&framePen);
  dc->MoveTo(m_rcPlot.left, m_rcPlot.top);
  dc->LineTo(m_rcPlot.left, m_rcPlot.bottom);
  dc->LineTo(m_rcPlot.right, m_rcPlot.bottom);
  dc->LineTo(m_rcPlot.right, m_rcPlot.top);
  dc->LineTo(m_rcPlot.left, m_rcPlot.top);
  // The grid inside the plot inset, with the value of each line on its axis.
  int xItem = 0, yItem = 0;
  m_pPage->GetAxisItems(&xItem, &yItem);
  RECT in = m_rcPlot;
  ::InflateRect(&in, -STAR_INSET, -STAR_INSET);
  dc->SelectObject(&dotPen);
  dc->SetTextColor(text);
  // With no width inside the inset the loop is skipped, labels included. A range of 0 to 20 puts
  // 0, 5, 10, 15 and 20 under the five columns.
  for (int c = 0; c <= kColumns && in.right > in.left; ++c) {
    const int x = in.left + (in.right - in.left) * c / kColumns;
    if (c > 0 && c < kColumns) {
      dc->MoveTo(x, m_rcPlot.top + 1);
      dc->LineTo(x, m_rcPlot.bottom);
    }
    // The last label ends at the plot's right edge rather than running off the page.
    const BOOL last = c == kColumns;
    RECT label{last ? m_rcPlot.right - 120 : x - 60, m_rcPlot.bottom + 2, last ? m_rcPlot.right : x + 60, m_rcPlot.bottom + 18};
    dc->DrawText(Number(m_dXMin + (m_dXMax - m_dXMin) * c / kColumns, AxisDecimals(xItem, m_nDecimals)), &label,
                 (last ? DT_RIGHT : DT_CENTER) | DT_TOP | DT_SINGLELINE);
  }
  for (int r = 0; r <= kRows && in.bottom > in.top; ++r) {
    const int y = in.bottom - (in.bottom - in.top) * r / kRows;
    if (r > 0 && r < kRows) {
      dc->MoveTo(m_rcPlot.left + 1, y);
      dc->LineTo(m_rcPlot.right, y);
    }
    // A box 16 pixels high around the line, ending 3 pixels left of the plot, so right-aligned
    // numbers of different length line up.
    RECT label{a.left, y - 8, m_rcPlot.left - 3, y + 8};
    dc->DrawText(Number(m_dYMin + (m_dYMax - m_dYMin) * r / kRows, AxisDecimals(yItem, m_nDecimals)), &label,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  // Both pens are locals, so the old pen has to be back in the device context before they are
  // destroyed.
  dc->SelectObject(oldPen);
  // Axis titles: across under the bottom labels, up at the left top.
  RECT bottomTitle{m_rcPlot.left, m_rcPlot.bottom + 18, m_rcPlot.right, a.bottom};
  dc->SetTextColor(SettingColour(47, RGB(255, 255, 0)));
  dc->DrawText(StarItemCaption(xItem), &bottomTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Stars: one image each, on the plot's edge when beyond the ranges.
  const std::vector<StarPoint>& points = m_pPage->GetPoints();
  CImageList* images = GetPublicData() ? GetPublicData()->GetImageList() : nullptr;
  for (const StarPoint& p : points) {
    // A value that is not finite has no place on the axis; such a star is not drawn, though its
    // point stays in the list.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const POINT at = StarPosition(p);
    // The shift of 8 pixels puts the star's position inside its image instead of at the top left
    // corner.
    if (images) images->Draw(dc, ImageOf(p), CPoint(at.x - 8, at.y - 8), ILD_TRANSPARENT);
  }
  // Legend: the category, the number of stars, the chart's name; then the vertical axis's item.
  CString category = m_strCategory;
  category.TrimRight();
  CString count;
  count.Format("星星数： %d 个", m_pPage->GetStockCount());
  const struct {
    CString text;
    COLORREF colour;
  } pieces[] = {{category, SettingColour(46, RGB(192, 192, 192))},
                {count, SettingColour(47, RGB(255, 255, 0))},
                {"星空图", SettingColour(48, RGB(0, 255, 255))},
                {"纵轴: " + StarItemCaption(yItem), text}};
  int x = a.left + 4;
  for (const auto& piece : pieces) {
    if (piece.text.IsEmpty()) continue;
    dc->SetTextColor(piece.colour);
    RECT box{x, a.top + 2, a.right, m_rcPlot.top};
    dc->DrawText(piece.text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Each piece starts 16 pixels after the measured end of the one before; an empty category is
    // skipped and leaves no gap.
    x += dc->GetTextExtent(piece.text).cx + 16;
  }
  if (oldFont) dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
}

// ---- the page

namespace {

// The page draws its figure and then its cross-hair, so the XOR cross stays in step with the
// pixels under it.
class CStarFieldPage : public CCutStarField, public CPaneDrawing {
 public:
  using CCutStarField::CCutStarField;
  // The rectangle is ignored because PaintPage repaints the full page, keeping figure and cross in
  // one pass.
  void DrawPane(CDC* dc, const RECT&) override { PaintPage(dc); }
};

CCutBase* CreateDefaultStarField() { return new CStarFieldPage(nullptr); }
CCutBase* CreateStarField(const PaneCreateArgs& args) { return new CStarFieldPage(args.pHost); }
// The category is loaded before the stock is selected, because SelectStock looks for its star
// among the points that LoadCategory builds. A pane of another class is left alone.
void SetUpStarField(CCutBase* pane, const PaneCreateArgs& args) {
  auto* page = dynamic_cast<CCutStarField*>(pane);
  if (!page) return;
  page->LoadCategory(args.pItem);
  if (args.pStock) page->SelectStock(args.pStock);
}

}  // namespace

// Reads the current items and then fills in missing item lists, so a first run starts with the
// default pair and finds entries behind the menu commands.
CCutStarField::CCutStarField(CQvViewObj* host) : CCutBase(nullptr, host) {
  m_nStyle |= 0x3000;
  m_category.Clear();
  m_nXItem = (WORD)ProfileItem("星空图X", "Current", STAR_DEFAULT_X);
  m_nYItem = (WORD)ProfileItem("星空图Y", "Current", STAR_DEFAULT_Y);
  // A filled section is not touched, which keeps items the user has stored; fewer than two keys
  // means the list was not written yet.
  if (!SectionHasKeys("星空图X", 2)) WriteDefaults("星空图X", kXItems, kDefaultX);
  if (!SectionHasKeys("星空图Y", 2)) WriteDefaults("星空图Y", kYItems, kDefaultY);
  SetDisplayName("[星空图]");
  m_pFigure = new CDrawTStarField(this, &m_rcArea);
  m_pFigure->SetHost(host);
  m_pFigure->SetOwner(this);
}

// The page owns its figure, and the figure points back to the page, so neither is used without the
// other.
CCutStarField::~CCutStarField() { delete m_pFigure; }

// A missing or blank entry gives the fallback, while text that is no number gives 0 through atoi,
// which ChooseItems rejects.
int CCutStarField::ProfileItem(LPCSTR section, LPCSTR key, int fallback) {
  CString text;
  if (!ReadIniString(section, key, text, nullptr, nullptr) || text.Trim().IsEmpty()) return fallback;
  return atoi(text);
}

// Without a host, or when the host has no data object, the lookup is repeated with a null host.
CMainDataObject* CCutStarField::DataObject() const {
  CMainDataObject* data = m_pHost ? GetMainDataObject(m_pHost) : nullptr;
  return data ? data : GetMainDataObject(nullptr);
}

// Null stands for an index outside m_stocks, so callers test the result before reading the stock.
CStockInfo* CCutStarField::StockOf(const StarPoint& point) const {
  return point.stock >= 0 && point.stock < m_stocks.GetSize() ? static_cast<CStockInfo*>(m_stocks[point.stock]) : nullptr;
}

// A new host must reach the figure too. Moving the figure then recomputes its plot and ranges for
// the new rectangle.
int CCutStarField::RecalcLayout(const RECT* page, CQvViewObj* host, int) {
  if (!page) return 0;
  if (host) m_pHost = host, m_pFigure->SetHost(host);
  m_rcArea = m_rcPrev = *page;
  m_pFigure->MoveTo(page, nullptr);
  return 1;
}

// Null means the host's current item; when there is none, the page keeps its old category and
// points.
void CCutStarField::LoadCategory(const StockItemInfo* info) {
  StockItemInfo category;
  if (info) {
    category = *info;
  } else {
    StockItemInfo* current = m_pHost ? m_pHost->GetItem() : nullptr;
    if (!current) return;
    category = *current;
  }
  // Points hold indices into m_stocks, so they are dropped together with the stocks they refer to.
  m_points.clear();
  m_stocks.RemoveAll();
  if (CMainDataObject* data = DataObject()) {
    int count = 0;
    data->CollectScopeStocks(&category, &count, &m_stocks, nullptr);
  }
  if (m_stocks.GetSize() > kMaxStars) m_stocks.SetSize(kMaxStars);
  m_category = category;
  const int kind = m_category.flags & 0x0F00;
  CString title;
  if (kind == 0x200 || kind == 0x300) {
    title = m_category.GetName();
  } else if (CPublicData* settings = GetPublicData()) {
    title = settings->GetCategoryBlockName(&m_category);
    if (m_category.code.wMarketType & 0x40) title = "所有" + title;
  }
  m_pFigure->SetCategoryTitle(title);
  // Without quote records the points come from what the stocks already hold, so the page shows
  // stars before the answer arrives.
  BuildPoints(nullptr, 0, 0, 0);
  // The category's quotes are asked for once the page has settled.
  StartDelayTimer(this, 50);
}

// Builds one request for the category's quotes. Null means there is nothing to ask, and length is
// then 0. Otherwise the caller owns the returned new[] buffer; when both arrays are given, packets
// holds the same pointer, so it must be freed once, not twice.
BYTE* CCutStarField::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray* packets,
                                  CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  DWORD mask = 0, extra = 0;
  BuildQuoteFieldMask(&mask, &extra, m_nXItem, m_nYItem, 0);
  // Tested before the price group is added, since the mask would not be empty afterwards. Items
  // that need no quote field are computed from the stocks at once.
  if (mask == 0 && extra == 0) {
    BuildPoints(nullptr, 0, 0, 0);
    return nullptr;
  }
  mask |= 0x08;  // the price group: the trend of every star
  const int kind = m_category.flags & 0x0F00;
  const int n = (int)m_stocks.GetSize();
  if (kind == 0x300 && n == 0) return nullptr;
  // A 0x300 category lists its stocks in the request, 8 bytes for each code from offset 32: three
  // stocks make 44 + 24 = 68 bytes. The other kinds have a fixed size, whatever the number of
  // stocks.
  const int size = kind == 0x300 ? 44 + 8 * n : kind == 0x200 ? 468 : 44;
  std::vector<BYTE> packet((size_t)size, 0);
  RequestHead head{};
  head.wType = PACKET_FIELD_QUOTES;
  head.bySerial = (BYTE)serial;
  head.dwRequester = GetRequesterId(this);
  // The head's code also picks the connection: the page's stock, else the category's own code.
  if (CStockInfo* stock = GetStock()) head.code = stock->m_code;
  if (head.code.wMarketType == 0) head.code = m_category.code;
  memcpy(packet.data(), &head, sizeof head);
  const SHORT count = kind == 0x300 ? 1 : kind == 0x200 ? 56 : 3;
  memcpy(packet.data() + 16, &count, 2);
  memcpy(packet.data() + 20, &mask, 4);
  memcpy(packet.data() + 24, &extra, 4);
  WORD selector = kind == 0x300 ? 0x0800 : kind == 0x200 ? 0x0400 : m_category.code.wMarketType;
  // Clears the 0x40 bit and the high byte, then sets the new high byte: 0x1041 becomes 0x01 and
  // then 0x1301.
  if (kind != 0x300 && kind != 0x200 && (selector & 0x40)) selector = (WORD)((selector & 0xBF) | 0x1300);
  memcpy(packet.data() + 28, &selector, 2);
  if (kind == 0x300) {
    const WORD codes = (WORD)n;
    memcpy(packet.data() + 30, &codes, 2);
    for (int i = 0; i < n; ++i)
      memcpy(packet.data() + 32 + 8 * i, &static_cast<CStockInfo*>(m_stocks[i])->m_code, sizeof(CodeInfo));
  } else if (kind == 0x200) {
    const WORD at = 44;
    memcpy(packet.data() + 30, &at, 2);
    memcpy(packet.data() + 36, m_category.name, sizeof m_category.name);
  } else {
    memcpy(packet.data() + 32, &m_category.code, sizeof(CodeInfo));
  }
  BYTE* request = new BYTE[packet.size()];
  memcpy(request, packet.data(), packet.size());
  if (length) *length = (SHORT)packet.size();
  if (packets && lengths) {
    packets->Add(request);
    lengths->Add((SHORT)packet.size());
  }
  return request;
}

// Sends the request made for the present category and items. The buffers in packets belong to this
// method and are freed once the batch call has returned; the pointer MakeRequests returns is one
// of them.
void CCutStarField::OnDelayTimer() {
  CPtrArray packets, codes;
  CShortArray lengths;
  const int serial = (BYTE)NextRequestSerial(1);
  MakeRequests(nullptr, serial, nullptr, 0, 0, &packets, &lengths);
  if (packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, &codes, BATCH_SEND_NOW | 2, this);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

// Takes two kinds of packet: a quote push, which updates points in place, and the answer to the
// page's own request, which rebuilds them. Incomplete notices and those shorter than a head are
// turned away first.
int CCutStarField::OnCommData(CommNotice* notice, CWnd*) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < (int)sizeof(RequestHead))
    return 0;
  const BYTE* data = notice->pData;
  const int received = notice->nReceived;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(data);
  if (head->wType == PACKET_QUOTE_PUSH) {
    if (m_points.empty()) return 0;
    BOOL changed = FALSE;
    ForEachQuoteRecord(data, received, [&](const BYTE* record, int size, int) {
      for (StarPoint& p : m_points) {
        const CStockInfo* stock = StockOf(p);
        // A record must hold 32 bytes and the 28 values after them, 144 bytes in all, before its
        // quote is copied out.
        if (!stock || memcmp(record, &stock->m_code, sizeof(CodeInfo)) != 0 || size < 32 + 28 * 4) continue;
        int quote[28] = {}, extra[6] = {};
        memcpy(quote, record + 32, sizeof quote);
        memcpy(extra, record + 8, std::min<size_t>(sizeof extra, 24));
        // The stock index is passed on unchanged, so the point stays tied to the same entry of
        // m_stocks.
        BuildPoint(p, quote, extra, p.stock);
        changed = TRUE;
      }
      return true;
    });
    if (changed) Refresh();
    return changed;
  }
  // The two masks and the length take bytes 16 to 27, so 28 bytes must be there before they are
  // read; answers to other requesters are ignored.
  if (head->wType != PACKET_FIELD_QUOTES || !IsOwnAnswer(data) || received < 28) return 0;
  DWORD mask = 0, extra = 0;
  int length = 0;
  memcpy(&mask, data + 16, 4);
  memcpy(&extra, data + 20, 4);
  memcpy(&length, data + 24, 4);
  // The records' length is the answer's word: no more than what came.
  length = std::max(0, std::min(length, received - 28));
  // The stocks are collected again because an earlier answer cut the list to those it carried, and
  // BuildPoints uses the list's size as the limit for new points.
  m_stocks.RemoveAll();
  if (CMainDataObject* source = DataObject()) {
    int count = 0;
    source->CollectScopeStocks(&m_category, &count, &m_stocks, nullptr);
  }
  if (m_stocks.GetSize() > kMaxStars) m_stocks.SetSize(kMaxStars);
  BuildPoints(data + 28, length, mask, extra);
  return 1;
}

void CCutStarField::BuildPoint(StarPoint& point, const int* quote, const int* extra, int stockIndex) {
  // Must come first: StockOf looks the stock up through this index.
  point.stock = stockIndex;
  const CStockInfo* stock = StockOf(point);
  point.trend = 0;
  // Trend 0 is above the previous close, 1 below and 2 level: 1050 against 1000 gives 0. Without a
  // quote it stays 0.
  if (quote && stock) point.trend = quote[3] > stock->m_nPrevClose ? 0 : quote[3] < stock->m_nPrevClose ? 1 : 2;
  const int unit = stock ? GetPriceUnitOfCode(&stock->m_code) : 0;
  point.x = CalcStockItemValue(quote, extra, stock, unit, m_nXItem);
  point.y = CalcStockItemValue(quote, extra, stock, unit, m_nYItem);
}

// Rebuilds the points from an answer's records or, with null records, from the stocks alone; then
// marks the selection, sorts, and has the figure lay itself out.
void CCutStarField::BuildPoints(const BYTE* records, int length, DWORD mainMask, DWORD extraMask) {
  const int n = (int)m_stocks.GetSize();
  m_points.clear();
  // An empty category still needs the layout and refresh, or the old ranges and stars would stay
  // on screen.
  if (n < 1) {
    m_pFigure->Layout();
    Refresh();
    return;
  }
  if (records) {
    CPtrArray kept;
    // A code, then four bytes for each of the 28 main and 6 extra values the masks ask for.
    const int itemSize = 8 + 4 * (std::popcount(mainMask & 0x0FFFFFFFu) + std::popcount(extraMask & 0x3Fu));
    // Stops before an incomplete last record, and at n points even if the answer carries more.
    for (int at = 0; at + itemSize <= length && (int)m_points.size() < n; at += itemSize) {
      int quote[28] = {}, extra[6] = {}, code[2] = {};
      if (!UnpackMaskedValues(records + at, mainMask, extraMask, quote, extra, code)) break;
      CodeInfo info;
      memcpy(&info, records + at, sizeof info);
      // Shares of the domestic markets only; indices are left out.
      const WORD type = info.wMarketType;
      // Type 0x1001 passes; 0x1000 and 0x100E fail on the low digit and 0x2001 on the high one.
      if ((type & 0xF000) != 0x1000 || (type & 0x0F) == 0 || (type & 0x0F) == 0x0E) continue;
      CStockInfo* stock = FindStockInfo(&info, 0);
      if (!stock) continue;
      kept.Add(stock);
      StarPoint p;
      m_points.push_back(p);
      // The stock is written to its new place in m_stocks before BuildPoint runs, because that
      // reads the stock through the index. The place is below n, since there is one kept stock for
      // each point.
      m_stocks.SetAtGrow(kept.GetSize() - 1, stock);
      BuildPoint(m_points.back(), quote, extra, (int)kept.GetSize() - 1);
    }
    // Cuts off the stocks that got no record, and keeps the order the point indices were given in.
    m_stocks.Copy(kept);
  } else {
    m_points.resize((size_t)n);
    for (int i = 0; i < n; ++i) BuildPoint(m_points[(size_t)i], nullptr, nullptr, i);
  }
  // The page's own stock is selected again, else the first.
  CStockInfo* current = GetStock();
  StarPoint* selected = nullptr;
  for (StarPoint& p : m_points) {
    p.flags &= ~STAR_SELECTED;
    if (current && StockOf(p) == current) selected = &p;
  }
  if (!selected && !m_points.empty()) selected = &m_points[0];
  // Marked before sorting: the flag travels with its record, while the pointer would refer to
  // another star afterwards.
  if (selected) selected->flags |= STAR_SELECTED;
  if (!m_points.empty()) {
    // Sorted in place as records of fixed size, last index included. FindPointsNear needs the
    // ascending x to stop early, and the stock indices stay valid because m_stocks itself is not
    // reordered.
    RecordSortDesc sort{reinterpret_cast<BYTE*>(m_points.data()), (SHORT)sizeof(StarPoint), 0, KEY_DOUBLE, 0,
                        (LONG)m_points.size() - 1};
    SortFixedRecords(&sort);
  }
  m_pFigure->Layout();
  Refresh();
}

// Makes a stock the page's own and moves the mark to its star. A given point must lie in m_points;
// without one the star is found by code. A stock that has no star here still becomes the page's
// stock, with no star marked.
void CCutStarField::SelectStock(CStockInfo* stock, StarPoint* point) {
  if (!stock) return;
  if (!point)
    for (StarPoint& p : m_points)
      if (const CStockInfo* s = StockOf(p); s && memcmp(&s->m_code, &stock->m_code, sizeof(CodeInfo)) == 0) point = &p;
  for (StarPoint& p : m_points) p.flags &= ~STAR_SELECTED;
  if (point) point->flags |= STAR_SELECTED;
  SetStock(stock);
  m_pFigure->SetDecimals(GetDisplayDecimals(&stock->m_code));
  if (m_pHost) m_pHost->NotifyCurrentPane(0);
  Refresh();
}

void CCutStarField::Refresh() {
  // The page itself has not moved, so both rectangles are made equal before the host is told.
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->OnChildMoved(this);
}

// ---- cross-hair and input

void CCutStarField::DrawCross(CDC* dc, POINT point) {
  const RECT plot = m_pFigure->GetPlotRect();
  if (!::PtInRect(&plot, point)) return;
  CPen pen(PS_SOLID, 1, SettingColour(46, RGB(192, 192, 192)));
  CPen* old = dc->SelectObject(&pen);
  // Drawing in XOR mode lets a second call at the same point restore the pixels, which MoveCross
  // uses to erase the old cross.
  const int rop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(point.x, plot.top + 1);
  dc->LineTo(point.x, plot.bottom - 1);
  dc->MoveTo(plot.left + 1, point.y);
  dc->LineTo(plot.right - 1, point.y);
  dc->SetROP2(rop);
  dc->SelectObject(old);
}

// The figure fills the background, so it comes first; the cross is combined with the finished
// pixels and the value boxes cover it. A negative x means no cross has been set.
void CCutStarField::PaintPage(CDC* dc) {
  m_pFigure->Draw(dc, nullptr);
  if (m_ptCross.x >= 0) DrawCross(dc, m_ptCross);
  DrawValueLabels(dc);
}

void CCutStarField::PlaceValueLabels(POINT point) {
  RECT area;
  m_pFigure->GetAreaRect(&area);
  const RECT plot = m_pFigure->GetPlotRect();
  const int x = std::max<int>(point.x, plot.left), y = std::max<int>(point.y, plot.top);
  // Near the far end the box turns back from the cursor: with the plot's right edge at 564, a
  // cursor at 500 is past 464 and gets a box from 400 to 500, while one at 300 gets 300 to 400.
  const BOOL backX = point.x > plot.right - kValueBoxLength, backY = point.y > plot.bottom - kValueBoxLength;
  m_rcXLabel = backX ? RECT{x - kValueBoxLength, plot.bottom + 1, x, plot.bottom + 18}
                     : RECT{x, plot.bottom + 1, x + kValueBoxLength, plot.bottom + 18};
  m_rcYLabel = backY ? RECT{area.left + 1, y - kValueBoxLength, plot.left - 1, y}
                     : RECT{area.left + 1, y, plot.left - 1, y + kValueBoxLength};
  m_nXLabelAlign = backX ? DT_RIGHT : DT_LEFT;
  m_nYLabelAlign = backY ? DT_BOTTOM : DT_TOP;
}

void CCutStarField::DrawValueLabels(CDC* dc) {
  const struct {
    const RECT& box;
    const CString& text;
    UINT format;
  } labels[] = {
      // The text stands at the cursor's end of each box.
      {m_rcXLabel, m_info.xText, m_nXLabelAlign},
      {m_rcYLabel, m_info.yText, m_nYLabelAlign},
  };
  CFont* font = CChartPainter::GetScaleFont(6);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, SettingColour(46, RGB(192, 192, 192)));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush back(SettingColour(4, RGB(0, 0, 0)));
  CBrush* oldBrush = dc->SelectObject(&back);
  dc->SetTextColor(SettingColour(47, RGB(255, 255, 0)));
  for (const auto& label : labels) {
    // Skips a box that has no size, as there is nothing to show in it.
    if (::IsRectEmpty(&label.box)) continue;
    dc->Rectangle(&label.box);
    RECT inside = label.box;
    ::InflateRect(&inside, -2, -1);
    dc->DrawText(label.text, &inside, label.format | DT_SINGLELINE | DT_NOCLIP);
  }
  // Brush and pen are locals and must be out of the device context before they are destroyed.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

int CCutStarField::ShowPageInfo() {
  if (m_info.pageName.IsEmpty()) m_info.pageName = "星空图";
  return HandPageInfo(m_pHost, m_info);
}

// Erases the old cross by drawing it again, draws the new one and then stores the point. Without a
// window the point is just stored, and the next PaintPage shows it.
void CCutStarField::MoveCross(int x, int y) {
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (window && ::IsWindow(window)) {
    CClientDC dc(CWnd::FromHandle(window));
    if (m_ptCross.x >= 0) DrawCross(&dc, m_ptCross);
    DrawCross(&dc, POINT{x, y});
  }
  m_ptCross = POINT{x, y};
}

// The texts and boxes are set before the refresh, so that a repaint shows values belonging to the
// new cross position.
void CCutStarField::Click(POINT point) {
  MoveCross(point.x, point.y);
  m_pFigure->GetPointInfo(m_info.tip, m_info.xText, m_info.yText, point);
  PlaceValueLabels(point);
  Refresh();
  ShowPageInfo();
}

// Hovering changes the value boxes and texts but leaves the cross where the last click or key put
// it.
int CCutStarField::OnMouseMove(UINT, int x, int y, CWnd*) {
  const RECT plot = m_pFigure->GetPlotRect();
  if (!::PtInRect(&plot, POINT{x, y})) return 0;
  m_pFigure->GetPointInfo(m_info.tip, m_info.xText, m_info.yText, POINT{x, y});
  PlaceValueLabels(POINT{x, y});
  Refresh();
  return 1;
}

int CCutStarField::OnLButtonDown(UINT, int x, int y, CWnd*) {
  RECT area;
  m_pFigure->GetAreaRect(&area);
  // The whole area is accepted, not just the plot: a click in a margin shows the nearest edge's
  // values, and DrawCross draws nothing there.
  if (!::PtInRect(&area, POINT{x, y})) return 0;
  Click(POINT{x, y});
  return 1;
}

int CCutStarField::OnLButtonDblClk(UINT, int x, int y, CWnd*) { return m_pFigure->SelectNearest(POINT{x, y}); }

// Handled only inside the plot and when the host can show menus. The menus are registered before
// loading, since LoadMenu looks them up by id.
int CCutStarField::OnRButtonUp(UINT, int x, int y, CWnd*, INT_PTR) {
  auto* host = dynamic_cast<CChartMenuHost*>(m_pHost);
  const RECT plot = m_pFigure->GetPlotRect();
  if (!host || !::PtInRect(&plot, POINT{x, y})) return 0;
  RegisterSpecialMenus();
  CMenu menu;
  if (!menu.LoadMenu((UINT)STAR_FIELD_MENU)) return 0;
  host->TrackContextMenu(&menu);
  return 1;
}

int CCutStarField::OnKeyInput(UINT key, UINT, UINT) {
  if (!m_pHost) return 0;
  RECT r = m_pFigure->GetPlotRect();
  ::InflateRect(&r, -STAR_INSET, -STAR_INSET);
  // Keys move on from the cross, or from the middle of the plot while there is none.
  POINT p = m_ptCross.x >= 0 ? m_ptCross : POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const int step = ::GetKeyState(VK_SHIFT) < 0 ? 80 : 1;
  switch (key) {
    case VK_RETURN:
      // The result is 1 even when no star is near, so Enter counts as handled either way.
      return m_pFigure->SelectNearest(p) || 1;
    case VK_PRIOR:
    case VK_NEXT: {
      CStockInfo* stock = m_pHost->StepStock(GetStock(), key == VK_NEXT ? 1 : 0);
      if (stock) SelectStock(stock);
      return 1;
    }
    case VK_HOME: p.x = r.left; break;
    case VK_END: p.x = r.right; break;
    case VK_LEFT: p.x -= step; break;
    case VK_RIGHT: p.x += step; break;
    case VK_UP: p.y -= step; break;
    case VK_DOWN: p.y += step; break;
    default:
      return 0;
  }
  // Held inside the inset, where pixels and values correspond: Left at the left end stays there,
  // and a Shift step of 80 stops at the edge.
  p.x = std::clamp<int>(p.x, r.left, r.right);
  p.y = std::clamp<int>(p.y, r.top, r.bottom);
  Click(p);
  return 1;
}

int CCutStarField::OnStockChange(CStockInfo* stock) {
  if (!stock) return 0;
  SelectStock(stock);
  return 1;
}

int CCutStarField::ForwardToChildren(WPARAM command, LPARAM update) {
  // One entry point serves two purposes: a nonzero update asks whether the command is the current
  // choice, and zero carries it out.
  if (update) return IsItemChosen((UINT)command);
  return ChooseItems((UINT)command);
}

// A preset counts as chosen only when both axes match it, while an item command is compared with
// its own axis through the number stored under its key.
BOOL CCutStarField::IsItemChosen(UINT command) const {
  if (command == kPriceStars) return m_nXItem == 11157 && m_nYItem == 10049;
  if (command == kRiseStars) return m_nXItem == 11157 && m_nYItem == 10057;
  CString key;
  key.Format("%u", command);
  if (command >= kXItems && command < kXItems + kItemsEach)
    return ProfileItem("星空图X", key, 0) == m_nXItem;
  if (command >= kYItems && command < kYItems + kItemsEach)
    return ProfileItem("星空图Y", key, 0) == m_nYItem;
  return FALSE;
}

// Changes the axis items and stores them as "Current", so the next page starts with them. Commands
// outside the presets and the two ranges return 0.
int CCutStarField::ChooseItems(UINT command) {
  CString key;
  key.Format("%u", command);
  if (command == kPriceStars || command == kRiseStars) {
    m_nXItem = 11157;
    m_nYItem = command == kPriceStars ? 10049 : 10057;
    WriteProfile("星空图X", "Current", m_nXItem);
    WriteProfile("星空图Y", "Current", m_nYItem);
  } else if (command >= kXItems && command < kXItems + kItemsEach) {
    // The stored number must fit a WORD and not be 0, so a command without an entry leaves the
    // axis as it is: 29192 with the default list gives 11174.
    if (const int item = ProfileItem("星空图X", key, 0); item > 0 && item <= 0xFFFF) {
      m_nXItem = (WORD)item;
      WriteProfile("星空图X", "Current", item);
    }
  } else if (command >= kYItems && command < kYItems + kItemsEach) {
    if (const int item = ProfileItem("星空图Y", key, 0); item > 0 && item <= 0xFFFF) {
      m_nYItem = (WORD)item;
      WriteProfile("星空图Y", "Current", item);
    }
  } else {
    return 0;
  }
  // Rebuilds the points with the new items and then sends the request at once rather than waiting
  // for the timer.
  LoadCategory(nullptr);
  OnDelayTimer();
  return 1;
}

// Kind 2 goes to the base class; the others write a text table. Returns 1 when the file was
// written, and -1 when there is no data or writing fails.
int CCutStarField::Export(CString path, int kind, CWnd* window) {
  if (kind == 2) return CCutBase::Export(path, kind, window);
  if (m_points.empty() || m_stocks.GetSize() == 0) {
    CString text;
    text.Format("没有任何%s数据", "星空图");
    ::MessageBox(window ? window->m_hWnd : nullptr, text, "星空图", MB_OK | MB_ICONERROR);
    return -1;
  }
  CString text, time;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // Starts with Sunday because wDayOfWeek counts from 0 on Sunday.
  static const char* const kDays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  time.Format("%04d-%02d-%02d %s %02d:%02d", now.wYear, now.wMonth, now.wDay, kDays[now.wDayOfWeek % 7], now.wHour,
              now.wMinute);
  text.Format("标    题:星空图数据文本导出文件\r\n导出时间:%s\r\n分类名称:%s; 总:%d个\r\n横轴(X) :%s\r\n纵轴(Y) :%s\r\n\r\n"
              "代码   \t名称   \t\t横轴数值\t纵轴数值\r\n",
              (LPCSTR)time, (LPCSTR)m_pFigure->GetCategoryTitle(), (int)m_stocks.GetSize(),
              (LPCSTR)GetColumnCaption(m_nXItem), (LPCSTR)GetColumnCaption(m_nYItem));
  // Rows follow the order of m_points; a point whose stock cannot be found gets no row.
  for (const StarPoint& p : m_points) {
    const CStockInfo* stock = StockOf(p);
    if (!stock) continue;
    CString line;
    line.Format("%s\t%s\t%.2f\t%.2f\r\n", (LPCSTR)CString(stock->m_code.szCode, 6),
                (LPCSTR)CString(stock->m_szName, (int)strnlen(stock->m_szName, sizeof stock->m_szName)), p.x, p.y);
    text += line;
  }
  // Written whole: the file is replaced only by the complete text.
  return WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength()) ? 1 : -1;
}

// Ties the pane class id to its functions: one creates a page without a host, one with the host
// given, and the last loads the category and stock into it.
void RegisterStarFieldPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultStarField;
  entry.create = CreateStarField;
  entry.setup = SetUpStarField;
  RegisterPaneClass(PANE_STAR_FIELD, entry);
}
