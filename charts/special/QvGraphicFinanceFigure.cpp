/*
 * Draws a row of bars with a title strip, value labels and date labels, and answers hit tests and
 * tips for the same columns. Draw paints the title strip before the columns, as the strip's height
 * fixes where they start. ComputeUnit chooses one divisor and unit text for all items, which
 * SetTitle and the value labels share. Set the unit first, then the values, then title and
 * colours: the title takes its unit from the values, and the bar and label colours live in the
 * items, which new data replaces.
 */
#include "charts/special/QvGraphicFinanceFigure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mfc/DC.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CQvGraphicFinanceFigure, CQvDrawObj)

namespace {

COLORREF Inverse(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }
COLORREF Shade(COLORREF c) { return RGB(GetRValue(c) * 4 / 5, GetGValue(c) * 4 / 5, GetBValue(c) * 4 / 5); }
BOOL HasColour(COLORREF c) { return (c & 0xFF000000) == 0; }

RECT Normalised(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

BOOL Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// One pixel row at a time from the top colour to the bottom colour, each channel linear.
void FillVerticalGradient(CDC* dc, const RECT& r, COLORREF top, COLORREF bottom) {
  const int h = r.bottom - r.top;
  for (int y = 0; y < h; ++y) {
    // Dividing by h - 1 makes the last row reach the bottom colour: over five rows a channel from
    // 200 to 0 reads 200, 150, 100, 50, 0. A single row takes the top colour.
    const double t = h > 1 ? (double)y / (h - 1) : 0.0;
    auto mix = [t](int a, int b) { return (int)(a + (b - a) * t); };
    const COLORREF c = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                           mix(GetBValue(top), GetBValue(bottom)));
    dc->FillSolidRect(r.left, r.top + y, r.right - r.left, 1, c);
  }
}

void FillPolygon(CDC* dc, const POINT* points, int count, COLORREF colour) {
  CBrush brush(colour);
  CPen pen(PS_SOLID, 1, colour);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Polygon(points, count);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

}  // namespace

CQvGraphicFinanceFigure::CQvGraphicFinanceFigure() { Init(); }

CQvGraphicFinanceFigure::CQvGraphicFinanceFigure(CWnd* hostWindow) : m_pHostWindow(hostWindow) { Init(); }

CQvGraphicFinanceFigure::~CQvGraphicFinanceFigure() = default;

void CQvGraphicFinanceFigure::Init() {
  SetDisplayName("[财务图示]");
  m_labelFont.CreatePointFont(120, "FixedSys");
  m_titleFont.CreatePointFont(120, "FixedSys");
}

void CQvGraphicFinanceFigure::DeleteContents() { m_items.clear(); }

int CQvGraphicFinanceFigure::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  const int moved = CQvDrawObj::MoveTo(rect, notify);
  // Layout, drawing and hit tests use this copy; a null rectangle keeps the last one.
  if (rect) m_rcArea2 = *rect;
  return moved;
}

void CQvGraphicFinanceFigure::InvalidateArea(BOOL redraw) {
  // The window may not exist yet or any more, and InvalidateRect with a null handle would repaint
  // every window on the desktop.
  if (redraw && m_pHostWindow && ::IsWindow(m_pHostWindow->m_hWnd)) m_pHostWindow->InvalidateRect(&m_rcArea2, FALSE);
}

void CQvGraphicFinanceFigure::Redraw(CWnd* window) {
  CWnd* target = window ? window : m_pHostWindow;
  if (target && ::IsWindow(target->m_hWnd)) target->InvalidateRect(&m_rcArea2, FALSE);
}

void CQvGraphicFinanceFigure::SetTitleOwner(void* owner) {
  // DrawTitleStrip only asks whether this pointer is set; it is not followed here.
  if (owner != m_pTitleOwner) m_pTitleOwner = owner;
}

void CQvGraphicFinanceFigure::SetDisplayOption(int value, BOOL redraw) {
  m_nDisplayOption = value;
  InvalidateArea(redraw);
}

int CQvGraphicFinanceFigure::SetUnitInfo(const FinanceFieldUnit* unit) {
  if (!unit) return 0;
  m_unit = *unit;
  // Ends the text even when the source fills all 32 bytes, as the CString below reads up to the
  // zero.
  m_unit.text[sizeof m_unit.text - 1] = 0;
  m_nDivisor = m_unit.multiplier;
  m_strUnit = m_unit.text;
  return 0;
}

void CQvGraphicFinanceFigure::SetData(const CPtrArray& records) {
  DeleteContents();
  for (int i = 0; i < records.GetSize(); ++i) {
    const BYTE* record = static_cast<const BYTE*>(records[i]);
    if (!record) break;
    FinanceBarItem item;
    memcpy(&item.date, record, 4);
    // A field index outside the record shows nothing rather than reading past it.
    if (m_nFieldIndex >= 0 && m_nFieldIndex < FINANCE_RECORD_VALUES) {
      float value;
      // Value i follows the 4-byte date at byte 4 * (i + 1): index 0 at 4, index 38 at 156, the
      // last four bytes of 160. memcpy needs no alignment of the record.
      memcpy(&value, record + 4 * (m_nFieldIndex + 1), 4);
      item.value = value;
    }
    m_items.push_back(item);
  }
  Redraw(nullptr);
}

void CQvGraphicFinanceFigure::SetValues(const int* dates, const float* values, int count) {
  DeleteContents();
  for (int i = 0; i < count && dates && values; ++i) {
    FinanceBarItem item;
    item.date = dates[i];
    item.value = values[i];
    m_items.push_back(item);
  }
  Redraw(nullptr);
}

// Changes the first item with this date, or appends one at the end whatever its date. Neither way
// redraws, so the caller must.
void CQvGraphicFinanceFigure::SetValue(int date, double value) {
  for (FinanceBarItem& item : m_items)
    if (item.date == date) {
      item.value = value;
      return;
    }
  FinanceBarItem item;
  item.date = date;
  item.value = value;
  m_items.push_back(item);
}

BOOL CQvGraphicFinanceFigure::HasNonZeroValue() const {
  return std::any_of(m_items.begin(), m_items.end(), [](const FinanceBarItem& i) { return i.value != 0; });
}

void CQvGraphicFinanceFigure::SetTitle(LPCSTR text) {
  m_strTitle = text ? text : "";
  if (m_strTitle.IsEmpty()) return;
  int divisor = 1;
  // m_strUnit goes in as the field's unit and comes out scaled if the values are large enough;
  // without items it is appended unchanged. With multiplier 1000 and a smallest value of 250000
  // the title ends in (亿元).
  ComputeUnit(&divisor, &m_strUnit);
  if (!m_strUnit.IsEmpty()) m_strTitle += "(" + m_strUnit + ")";
}

int CQvGraphicFinanceFigure::SetBarColors(int index, COLORREF front, COLORREF second, COLORREF third, BOOL redraw) {
  if (second == (COLORREF)-1) second = front;
  if (third == (COLORREF)-1) third = front;
  for (int i = 0; i < (int)m_items.size(); ++i) {
    if (index != -1 && i != index) continue;
    m_items[(size_t)i].barColour = front, m_items[(size_t)i].secondColour = second, m_items[(size_t)i].thirdColour = third;
  }
  if (index != -1 && (index < 0 || index >= (int)m_items.size())) return 0;
  InvalidateArea(redraw);
  return 1;
}

void CQvGraphicFinanceFigure::SetDateLabelColor(COLORREF colour, int index, BOOL redraw) {
  if (index >= (int)m_items.size() || index < -1) return;
  for (int i = 0; i < (int)m_items.size(); ++i)
    if (index == -1 || i == index) m_items[(size_t)i].dateColour = colour;
  InvalidateArea(redraw);
}

// Negative values ignore this colour: DrawColumn writes them in white.
void CQvGraphicFinanceFigure::SetValueLabelColor(COLORREF colour, int index, BOOL redraw) {
  if (index >= (int)m_items.size() || index < -1) return;
  for (int i = 0; i < (int)m_items.size(); ++i)
    if (index == -1 || i == index) m_items[(size_t)i].valueColour = colour;
  InvalidateArea(redraw);
}

void CQvGraphicFinanceFigure::SetBackColor(COLORREF colour, BOOL redraw) {
  m_backColour = colour;
  InvalidateArea(redraw);
}

void CQvGraphicFinanceFigure::SetFrameColor(COLORREF colour, BOOL redraw) {
  m_frameColour = colour;
  InvalidateArea(redraw);
}

void CQvGraphicFinanceFigure::SetTitleTextColor(COLORREF colour, BOOL redraw) {
  m_titleTextColour = colour;
  InvalidateArea(redraw);
}

void CQvGraphicFinanceFigure::SetTitleFont(const LOGFONT* font, BOOL redraw) {
  if (!font) return;
  m_titleFont.DeleteObject();
  m_titleFont.CreateFontIndirect(font);
  InvalidateArea(redraw);
}

// ---- units and texts

void CQvGraphicFinanceFigure::ComputeUnit(int* divisor, CString* unit) const {
  if (m_items.empty()) return;
  // The smallest nonzero magnitude sets the scale, so no nonzero value falls below 1 when a larger
  // unit is chosen. A zero start gives way to the first nonzero value: 0, -500, 2000 yields 500.
  // If all values are zero it stays 0 and no larger unit is chosen.
  double smallest = std::fabs(m_items[0].value);
  for (const FinanceBarItem& item : m_items) {
    const double v = std::fabs(item.value);
    if (v != 0 && (smallest == 0 || v < smallest)) smallest = v;
  }
  // Percentages keep the multiplier as divisor and their own unit text, whatever their size.
  if (unit->CompareNoCase("%") == 0) {
    *divisor = m_unit.multiplier;
  } else if (m_unit.multiplier == 1000) {
    // The limits are strict: 100000 still counts as 百万元 and reads 100.00, while 250000 reads 2.50
    // in 亿元.
    if (smallest > 100000) {
      *divisor = 100000, *unit = "亿元";
    } else if (smallest > 1000) {
      *divisor = 1000, *unit = "百万元";
    } else {
      // Small values stay in the field's own unit, undivided: divided they would read a thousand
      // times too small beside it.
      *divisor = 1;
    }
  } else if (m_unit.multiplier == 10000) {
    if (smallest > 10000)
      *divisor = 10000, *unit = "亿股";
    else if (smallest > 100)
      *divisor = 100, *unit = "百万股";
    else
      *divisor = 1;
  }
  // Other multipliers leave the caller's divisor as it was; a zero or negative one becomes 1, as
  // values are divided by it later.
  if (*divisor < 1) *divisor = 1;
}

CString CQvGraphicFinanceFigure::FormatValue(double value, int divisor) const {
  if (value == 0) return "__";
  CString text;
  const double magnitude = std::fabs(value);
  const unsigned by = (unsigned)std::max(1, divisor);
  if (m_nDecimalMode) {
    const double q = magnitude / by;
    // Quotients below 1 get five decimals so that small ones do not read as 0.00: 0.0042 gives
    // 0.00420, 12.3 gives 12.30.
    text.Format(q < 1 ? "%.5f" : "%4.2f", q);
  } else {
    const double whole = std::min(std::trunc(magnitude), 4294967295.0);
    text.Format("%d", (int)((unsigned)whole / by));
  }
  return value < 0 ? "-" + text : text;
}

CString CQvGraphicFinanceFigure::DateText(int date) const {
  CString text;
  // A month and day above 0700 shorten the date to its year: 20231231 shows 2023, 20230630 stays
  // whole.
  text.Format("%d", date % 10000 > 700 ? date / 10000 : date);
  return text;
}

SIZE CQvGraphicFinanceFigure::LabelSize(CDC* dc, CFont* font, const CString& text) const {
  // An empty text takes no room, so a zero value reserves no label height.
  if (text.IsEmpty()) return SIZE{0, 0};
  CFont* old = dc->SelectObject(font);
  const CSize size = dc->GetTextExtent(text);
  dc->SelectObject(old);
  return SIZE{size.cx + 3, size.cy + 3};
}

int CQvGraphicFinanceFigure::DepthX(const FinanceBarItem& item, int columnWidth) const {
  return item.depthX > 0 ? item.depthX : columnWidth / 8;
}

// ---- layout and hit tests

RECT CQvGraphicFinanceFigure::GetColumnRect(int index) const {
  const RECT a = Normalised(m_rcArea2);
  const int n = (int)m_items.size();
  if (n == 0) return a;
  // Whole pixels: 200 wide with three columns gives 66 each, and the last two pixels belong to no
  // column. m_nTitleHeight below comes from the last Draw, so hit tests match what was painted.
  const int w = (a.right - a.left) / n;
  return RECT{a.left + index * w, a.top + m_nTitleHeight, a.left + (index + 1) * w, a.bottom};
}

int CQvGraphicFinanceFigure::HitTestColumn(POINT point) const {
  const RECT a = Normalised(m_rcArea2);
  if (!::PtInRect(&a, point)) return -2;
  for (int i = 0; i < (int)m_items.size(); ++i) {
    const RECT c = GetColumnRect(i);
    if (::PtInRect(&c, point)) return i;
  }
  return -1;
}

int CQvGraphicFinanceFigure::GetTipText(CString& text, POINT point) const {
  const int column = HitTestColumn(point);
  text.Empty();
  if (column == -2) return 0;
  if (column == -1) {
    text = m_strTitle;
    return 1;
  }
  // Cuts the scaled unit off the title, as the tip shows the undivided value with the field's own
  // unit.
  const int paren = m_strTitle.Find('(');
  text = paren > 0 ? m_strTitle.Left(paren) : m_strTitle;
  const FinanceBarItem& item = m_items[(size_t)column];
  CString part;
  part.Format("  日期：%8d", item.date);
  text += part;
  part.Format("  数据：%f (%4s)", item.value, m_unit.text);
  text += part;
  return 1;
}

// ---- drawing

void CQvGraphicFinanceFigure::Draw(CDC* dc, const RECT*) {
  if (!dc) return;
  RECT area = Normalised(m_rcArea2);
  if (area.right - area.left < 1 || area.bottom - area.top < 1) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->GetTextColor(), oldBack = dc->GetBkColor();
  if (HasColour(m_backColour)) dc->FillSolidRect(&area, m_backColour);
  dc->Draw3dRect(&area, m_frameColour, m_frameColour);
  // Columns start at the top of the area unless DrawTitleStrip sets a height; an old height would
  // leave a gap.
  m_nTitleHeight = 0;
  DrawTitleStrip(dc, &area);
  for (int i = 0; i < (int)m_items.size(); ++i) DrawColumn(dc, i, 0);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  dc->SetBkMode(oldMode);
}

void CQvGraphicFinanceFigure::DrawTitleStrip(CDC* dc, RECT* area) {
  if (!m_pChartHost || !(m_pChartHost->ShowsFigureTitles() || m_pTitleOwner) || m_strTitle.IsEmpty()) return;
  CFont* old = dc->SelectObject(&m_titleFont);
  const CSize size = dc->GetTextExtent(m_strTitle);
  const int height = size.cy + 8 < 0 ? 8 : size.cy + 8;
  m_nTitleHeight = height;
  RECT strip{area->left + 1, area->top, area->right, area->top + height};
  area->top += height;
  if (m_stripColour != m_backColour) dc->FillSolidRect(&strip, m_stripColour);
  if (HasColour(m_backColour)) dc->FillSolidRect(strip.right - 1, strip.top, 1, height, m_backColour);
  const RECT whole = Normalised(m_rcArea2);
  // A title too wide or too high is left out, but its strip is still painted and keeps its height.
  if (height <= whole.bottom - whole.top && size.cx <= strip.right - strip.left) {
    dc->SetTextColor(m_titleTextColour);
    dc->SetBkColor(m_stripColour);
    dc->DrawText(m_strTitle, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc->SelectObject(old);
}

void CQvGraphicFinanceFigure::DrawColumn(CDC* dc, int index, int) {
  if (index < 0 || index >= (int)m_items.size()) return;
  const FinanceBarItem& item = m_items[(size_t)index];
  const RECT column = GetColumnRect(index);
  const int columnWidth = column.right - column.left;
  if (index + 1 < (int)m_items.size()) {
    CPen dotted(PS_DOT, 1, m_frameColour);
    CPen* old = dc->SelectObject(&dotted);
    dc->MoveTo(column.right, column.top);
    dc->LineTo(column.right, column.bottom);
    dc->SelectObject(old);
  }
  CFont* dateFont = item.dateFont ? item.dateFont : &m_labelFont;
  CFont* valueFont = item.valueFont ? item.valueFont : &m_labelFont;
  // Only the heights of this text and the year are used below, so they need not match the labels
  // drawn.
  CString measuredValue;
  if (item.value != 0) measuredValue.Format("%f", item.value);
  CString year;
  year.Format("%d", item.date / 10000);
  const SIZE dateSize = LabelSize(dc, dateFont, year), valueSize = LabelSize(dc, valueFont, measuredValue);
  RECT dateRect{column.left, column.bottom - dateSize.cy, column.right, column.bottom};
  RECT valueRect{column.left, column.top, column.right, column.top + valueSize.cy};
  RECT bar{column.left, valueRect.bottom, column.right, dateRect.top - 1};
  const FinanceBarItem& first = m_items[0];
  const int firstWidth = GetColumnRect(0).right - GetColumnRect(0).left;
  // The depth of the first item, not of this one, so every column reserves the same room for the
  // top face.
  const int depth = first.depthY > 0 ? first.depthY : DepthX(first, firstWidth);
  const int free = (column.bottom - column.top) - dateSize.cy - valueSize.cy - depth;
  // For a column from 0 to 200, labels 19 high and depth 10, free is 152, bar.bottom 180 and
  // bar.top 29, so the top face of the tallest bar reaches up to 19, where the value label ends.
  if (free >= 0) bar.top = bar.bottom - free + 1;
  auto label = [&](const CString& text, RECT r, COLORREF colour, CFont* font) {
    CFont* old = dc->SelectObject(font);
    dc->SetTextColor(colour);
    const BOOL opaque = HasColour(item.labelBack);
    dc->SetBkMode(opaque ? OPAQUE : TRANSPARENT);
    if (opaque) dc->SetBkColor(item.labelBack);
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectObject(old);
  };
  if (Inside(dateRect, column))
    label(DateText(item.date), dateRect, index % 2 == 0 ? item.dateColour : Inverse(item.dateColour), dateFont);
  if (!(dateRect.top >= bar.bottom && bar.top >= column.top && bar.top <= column.bottom && bar.top >= valueRect.bottom))
    return;
  double largest = 0;
  for (const FinanceBarItem& i : m_items) largest = std::max(largest, std::fabs(i.value));
  DrawBar(dc, item, &bar, columnWidth, largest);
  // DrawBar has moved bar.top to the upper edge of the top face; the label comes to rest on it and
  // is dropped if it would rise above the column.
  OffsetRect(&valueRect, 0, bar.top - valueRect.bottom);
  if (valueRect.top >= column.top) {
    int divisor = 1;
    CString unit = m_strUnit;
    ComputeUnit(&divisor, &unit);
    label(FormatValue(item.value, divisor), valueRect, item.value < 0 ? RGB(255, 255, 255) : item.valueColour, valueFont);
  }
}

void CQvGraphicFinanceFigure::DrawBar(CDC* dc, const FinanceBarItem& item, RECT* bar, int columnWidth, double largest) {
  if (item.value == 0 || largest <= 0) {
    // Nothing is painted; the one pixel left puts the value label at the foot of the column.
    bar->top = bar->bottom - 1;
    return;
  }
  const int H = bar->bottom - bar->top;
  // Negative bars rise from the base too. With H = 151 a value of half the largest gets 75 pixels,
  // and a tiny one still gets 1.
  const int height = std::max(1, (int)(std::fabs(item.value) * H / largest));
  bar->top += H - height;
  if (bar->top >= bar->bottom) return;
  const BOOL positive = item.value > 0;
  const COLORREF front = positive ? item.barColour & 0xFFFFFF : RGB(255, 255, 255);
  const COLORREF from = positive ? front : RGB(212, 212, 212), to = positive ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const int dx = DepthX(item, columnWidth), dy = item.depthY > 0 ? item.depthY : dx;
  const int width = columnWidth / 3;
  const int centre = (bar->left + bar->right) / 2;
  // Centres front and side face together: a column from 0 to 80 with default depth gives width 26,
  // dx 10, left 22 and right 48, and the side face ends at 58.
  const int left = centre - (width + dx) / 2, right = left + width;
  FillVerticalGradient(dc, RECT{left, bar->top, right, bar->bottom}, from, to);
  const POINT top[] = {{left, bar->top}, {left + dx, bar->top - dy}, {right + dx, bar->top - dy}, {right, bar->top}};
  FillPolygon(dc, top, 4, Shade(front));
  const POINT side[] = {{right, bar->bottom}, {right + dx, bar->bottom - dy}, {right + dx, bar->top - dy}, {right, bar->top}};
  FillPolygon(dc, side, 4, front);
  bar->top -= dy;
}
