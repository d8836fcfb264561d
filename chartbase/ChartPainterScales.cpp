// The painter's fonts and skin bitmaps, and its scales: ticks, value, percent and time labels,
// unit texts, label measuring and margins.
#include <cmath>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/KeptTexts.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "formula/FontItem.h"
#include "mfc/GdiObject.h"
#include "win32/Windows.h"

namespace {

enum : short { kRise = 9, kFall = 10, kLevel = 11 };

COLORREF ColorOf(int id, COLORREF fallback) {
  ColorSetting* entry = PainterColor(id);
  return entry ? entry->color : fallback;
}

// The inverse of the settings' first colour entry: unit texts stand out on any background.
COLORREF ContrastColor() {
  // A first entry of (30, 40, 50) gives (225, 215, 205); with no entries the result is white.
  CPtrArray* items = GetPublicData()->GetColorItems();
  const ColorSetting* first = items->GetSize() > 0 ? (const ColorSetting*)items->GetAt(0) : nullptr;
  return first ? RGB(255 - GetRValue(first->color), 255 - GetGValue(first->color), 255 - GetBValue(first->color))
               : RGB(255, 255, 255);
}

}  // namespace

COLORREF PainterContrastColor() { return ContrastColor(); }

namespace {

// The result can be null, either because neither lookup finds an item or because the item has no
// font, so callers test it before selecting.
CFont* FontById(int id) {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings->GetFontItem(id);
  if (!item) item = settings->GetFontMember(id);
  return item ? item->font : nullptr;
}

// The divisor applied to a label value; 0 means the value is shown as it is.
double Divided(double v, int divisor) { return divisor != 0 ? v / divisor : v; }

// Restores the text colour when a label changed it.
class LabelColour {
 public:
  // The colour changes at construction and returns at the end of the scope. It therefore needs a
  // named variable that lives until the text is drawn; a temporary would restore the colour too
  // early.
  LabelColour(CDC* dc, COLORREF color) : m_dc(dc), m_old(dc->SetTextColor(color)) {}
  ~LabelColour() { m_dc->SetTextColor(m_old); }

 private:
  CDC* m_dc;
  COLORREF m_old;
};

}  // namespace

// ---- fonts

CFont* CChartPainter::GetScaleFont(int kind) {
  // Kinds 5 and 6 share a font. MeasureMaxLabel and UnitForScale measure with 6 while
  // DrawPlainScale draws with 5, so changing one without the other would make the measured widths
  // wrong.
  switch (kind) {
    case 4:
      return FontById(2010);
    case 5:
    case 6:
    case 8:
    case 9:
      return FontById(2011);
    case 10:
      return FontById(2012);
    case 11:
      return FontById(2013);
    default:
      return FontById(2014);
  }
}

// One zero-initialised structure serves all callers. SetFontHeight changes only height and weight
// in it, and the other fields keep whatever was last stored there.
LOGFONT& CChartPainter::SharedLogFont() {
  static LOGFONT shared{};
  return shared;
}

// Returns the font that was replaced, for the caller to put back, or null when nothing was
// selected.
CFont* CChartPainter::SelectScaleFont(int kind) {
  CFont* font = GetScaleFont(kind);
  return font && dc ? dc->SelectObject(font) : nullptr;
}

// Heights are negative, which in a LOGFONT means character height rather than cell height. The
// result is left in SharedLogFont, so call this right before creating the font.
int CChartPainter::SetFontHeight(int kind) {
  LOGFONT& lf = SharedLogFont();
  auto sized = [this](double factor) {
    // A double outside the range of int has no defined conversion, so the product is pinned to the
    // limits first.
    const double product = plotMinSide * factor;
    int h = product >= 2147483647.0 ? 2147483647 : product <= -2147483648.0 ? (int)0x80000000 : (int)product;
    // Being negative, a value above -15 is a smaller font. A plot side of 600 with factor -0.05
    // gives -30, while 200 would give -10 and is raised to -15.
    return h > -15 ? -15 : h;
  };
  switch (kind) {
    case 0:
      lf.lfHeight = sized(-0.0666667), lf.lfWeight = 700;
      break;
    case 1:
    case 2:
      lf.lfHeight = sized(-0.05), lf.lfWeight = 700;
      break;
    case 3:
      lf.lfHeight = sized(-0.04), lf.lfWeight = 500;
      break;
    case 4: {
      int h = sized(-0.04);
      // The space below the plot wins over the minimum of 15: a bottom margin of 18 with a gap of
      // 4 leaves 13, so a height of -24 becomes -13. The margins must therefore be set before this
      // call.
      const int room = margins.bottom - bottomTextGap - 1;
      if (std::abs(h) > room) h = -room;
      lf.lfHeight = h, lf.lfWeight = 500;
      break;
    }
    case 5:
      lf.lfHeight = -15, lf.lfWeight = 500;
      break;
    case 10:
      // The weight is not touched here and stays as the last call left it.
      lf.lfHeight = -12;
      break;
    case 11:
    case 12: {
      int h = sized(-0.1);
      const int room = margins.top - topTextGap - 2;
      if (std::abs(h) > room) h = -room;
      lf.lfHeight = h, lf.lfWeight = kind == 11 ? 0 : 700;
      break;
    }
    // Other kinds change nothing and return the height that was set last.
    default:
      break;
  }
  return lf.lfHeight;
}

void CChartPainter::DrawCentredCaption(LPCSTR text, BOOL low) {
  if (!dc || !text) return;
  SetFontHeight(0);
  CFont font;
  if (!font.CreateFontIndirect(&SharedLogFont())) return;
  CFont* old = dc->SelectObject(&font);
  SetTextAlign(1, 4);
  const int x = (plotBox.left + plotBox.right) / 2;
  // The low caption sits a third of the bottom strip above the outer edge: with the plot ending at
  // 370 and the figure at 400 that is row 390. The upper one is halfway between the outer top and
  // the plot.
  const int y = low ? outerRect.bottom - (outerRect.bottom - plotBox.bottom) / 3 : (outerRect.top + plotBox.top) / 2;
  // A black copy one row lower goes first as a shadow, and the coloured copy is then drawn over
  // it.
  const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
  DrawTextAt(x, y + 1, 0, text);
  dc->SetTextColor((*titleColor)->color);
  DrawTextAt(x, y, 0, text);
  dc->SetTextColor(oldColor);
  // The old font must be selected again before the local CFont goes out of scope and deletes its
  // handle.
  dc->SelectObject(old);
}

void CChartPainter::DrawSideCaption(LPCSTR text, int side) {
  if (!dc || !text) return;
  CFont* old = SelectScaleFont(4);
  SetTextAlign(side, 4);
  // Side 2 places the text 8 pixels inside the right edge of the plot, and every other value 8
  // pixels inside the left edge.
  const int x = side == 2 ? plotBox.right - 8 : plotBox.left + 8;
  DrawTextAt(x, margins.bottom / 2 + plotBox.bottom + 1, 0, text);
  if (old) dc->SelectObject(old);
}

// ---- skin bitmaps

CString CChartPainter::GetModuleFolder() {
  static CString folder;
  static bool done = false;
  if (!done) {
    char path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, MAX_PATH);
    CString name = path;
    const int cut = name.ReverseFind('\\');
    folder = cut >= 0 ? name.Left(cut + 1) : name;
    done = true;
  }
  return folder;
}

CString CChartPainter::GetFacePath(int styleNumber) {
  CString path;
  path.Format("%sFace\\%i\\", (LPCSTR)GetModuleFolder(), styleNumber);
  return path;
}

CString CChartPainter::GetImagesPath(LPCSTR name, int styleNumber) {
  CString path;
  // A null name yields the images folder itself, with its closing backslash.
  path.Format("%simages\\%s", (LPCSTR)GetFacePath(styleNumber), name ? name : "");
  return path;
}

int CChartPainter::DrawBitmapFile(CDC* target, int x, int y, LPCSTR name, int styleNumber, int mode) {
  if (!target || !name) return 0;
  // From style 1 upwards the name is looked up in that style's images folder; below 1 it is taken
  // as a path as it stands.
  const CString path = styleNumber >= 1 ? GetImagesPath(name, styleNumber) : CString(name);
  HBITMAP bitmap = nullptr;
  if (!LoadBitmapFile(bitmap, path, nullptr)) return 0;
  HDC memory = CreateCompatibleDC(target->m_hDC);
  if (!memory) {
    DeleteObject(bitmap);
    return 0;
  }
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const int w = info.bmWidth, h = info.bmHeight;
  // The low word of mode selects centring on x, and the high word is the extra width to stretch
  // by. With an extra of 20, a 100 pixel bitmap and x at 300, it is drawn 120 wide from column
  // 240.
  if ((mode & 0xFFFF) == 1) {
    const int extra = mode >> 16;
    StretchBlt(target->m_hDC, x - extra / 2 - w / 2, y, w + extra, h, memory, 0, 0, w, h, SRCCOPY);
  } else {
    BitBlt(target->m_hDC, x, y, w, h, memory, 0, 0, SRCCOPY);
  }
  // The bitmap has to leave the memory context before either is deleted, because GDI does not
  // delete a bitmap that is still selected.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return 1;
}

int CChartPainter::DrawNumberedBitmap(CDC* target, int x, int y, int number, int styleNumber, int mode) {
  CString name;
  name.Format("%i.bmp", number);
  return DrawBitmapFile(target, x, y, name, styleNumber, mode);
}

// ---- label texts

void CChartPainter::FormatValue(int decimals, CString& text, double value) {
  // The limits keep the index inside the table of 21 formats.
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  static const char* const kFormats[21] = {"%.0f",  "%.1f",  "%.2f",  "%.3f",  "%.4f",  "%.5f",  "%.6f",
                                           "%.7f",  "%.8f",  "%.9f",  "%.10f", "%.11f", "%.12f", "%.13f",
                                           "%.14f", "%.15f", "%.16f", "%.17f", "%.18f", "%.19f", "%.20f"};
  // A repaint labels the same scale, axis and title values as the one before.
  text = KeptText(value, decimals, [&](CString& made) {
    // The text may depend only on the value and the decimals, the two things handed to KeptText
    // along with this function.
    made.Format(kFormats[decimals], value);
    const int n = made.GetLength();
    if (n > 0 && made[n - 1] == '.' && made.Find('.') == n - 1) made = made.Left(n - 1);
  });
}

// The comparison is exact, so only the listed powers of ten, from 10 to 1e9, have a text. A unit
// of 1e10 gets the one at the end.
void CChartPainter::GetScaleUnitText(CString& text, double unit) {
  static const struct {
    double unit;
    const char* text;
  } kUnits[] = {{10, "x10"},       {100, "x百"},      {1000, "x千"},     {10000, "x万"},  {100000, "x10万"},
                {1000000, "x百万"}, {10000000, "x仟万"}, {100000000, "x亿"}, {1e9, "x10亿"}};
  for (const auto& u : kUnits)
    if (unit == u.unit) {
      text = u.text;
      return;
    }
  text = "越界";
}

// Either of the two style bits forces format 2, even for the last label. Without an owner the text
// is left as it was.
void CChartPainter::ShowTimeLabel(int position, CString& text, BOOL last) {
  if (!owner) return;
  const DWORD dataStyle = owner->GetDataObjectStyle();
  const int format = (dataStyle & 0x600000) ? 2 : last ? 4 : 3;
  owner->GetTimeAxisLabel(position, text, format);
}

// Returns -1 when there is nothing to measure. With wantLength the character count goes into the
// high word and the pixel width into the low one, so 6 characters of 42 pixels give (6 << 16) |
// 42; otherwise the result is the width plus the text gap.
int CChartPainter::MeasureMaxLabel(CDC* measureDc, BOOL wantLength) {
  if (!measureDc || valueMax == 0 || !owner) return -1;
  CFont* font = GetScaleFont(6);
  CFont* old = font ? measureDc->SelectObject(font) : nullptr;
  CString text;
  FormatValue(valueDecimals, text, Divided(valueMax, valueDivisor));
  const int width = measureDc->GetTextExtent(text).cx;
  if (old) measureDc->SelectObject(old);
  if (wantLength) return text.IsEmpty() ? 8 : (text.GetLength() << 16) | (width & 0xFFFF);
  return width + leftTextGap;
}

// The first pass finds the widest value and percent labels among the shown siblings, and the
// second gives those widths to each of them, so that their plots line up.
void CChartPainter::SyncLabelWidths(CDC* measureDc) {
  if (!siblingFigures || !measureDc || !owner) return;
  int b = -1, p = -1;
  bool any = false;
  for (INT_PTR i = 0; i < siblingFigures->GetSize(); ++i) {
    auto* child = dynamic_cast<CQvMinuteFigure*>((CQvBase*)siblingFigures->GetAt(i));
    if (!child || !child->IsShown() || !child->m_pPainter) continue;
    CChartPainter* painter = child->m_pPainter;
    const int width = painter->MeasureMaxLabel(measureDc, FALSE);
    b = any ? (width > b ? width : b) : width;
    if (painter->style & 0x400) {
      const int percent = painter->CalcPercentLabelWidth(measureDc);
      if (percent > p) p = percent;
    }
    any = true;
  }
  if (!any) return;
  // Unchanged widths need no new layout unless style bit 0x200000 asks for one.
  if (!(style & 0x200000) && b == labelCacheA && p == labelCacheB) return;
  // A width of -1 means that nothing could be measured. Returning here leaves the request bit set,
  // so the next call tries again.
  if (b < 0 || (OwnerOptionSet() && p < 0)) return;
  for (INT_PTR i = 0; i < siblingFigures->GetSize(); ++i) {
    auto* child = dynamic_cast<CQvMinuteFigure*>((CQvBase*)siblingFigures->GetAt(i));
    if (!child || !child->IsShown() || !child->m_pPainter) continue;
    child->m_pPainter->marginSpecs[0] = {b, b, b};
    child->m_pPainter->marginSpecs[2] = {p, p, p};
    const RECT empty{0, 0, 0, 0};
    child->SetFigureRect(&empty, nullptr, 2);
  }
  // The widths are stored for the comparison in the next call, and the request bit is cleared only
  // once the layout has been done.
  labelCacheA = b;
  labelCacheB = p;
  style &= ~0x200000u;
}

int CChartPainter::CursorValueText(CString* text, int, POINT point) {
  if (plotBox.height == 0 || valueDivisor == 0 || !text || point.y > plotBox.bottom) {
    if (text) text->Empty();
    return 0;
  }
  double hi = valueMax, lo = valueMin;
  if (HasPlainOwner()) {
    // This follows the calculation in UnitForScale, so that the cursor's value is shortened like
    // long axis labels. A text of 8 characters and 56 pixels in a margin of 40 is 16 too wide; at
    // 7 pixels each that is 3 characters, so both limits are divided by 1000.
    const int packed = MeasureMaxLabel(dc, TRUE);
    const int n = packed > 0 ? packed >> 16 : 0, w = packed > 0 ? packed & 0xFFFF : 0;
    if (n > 0) {
      const int a = (style & 0x10) ? margins.left : margins.right;
      const double f = (double)w / n;
      const double e = w - a;
      if (f > 0 && e > 0) {
        const double k = std::ceil(e / f);
        hi /= std::pow(10.0, k);
        lo /= std::pow(10.0, k);
      }
    }
  }
  const double y = point.y - plotBox.top, H = plotBox.height;
  double v;
  // On the logarithmic scale each row divides by the same factor. With limits of 1000 and 10 on
  // 200 rows, row 100 reads 100, where the linear formula would give 505.
  if (scaleKind == 4) {
    const double q = H != 0 ? std::pow(10.0, (std::log10(hi) - std::log10(lo)) / H) : 1;
    v = hi / std::pow(q, y);
  } else {
    v = hi - y * (hi - lo) / H;
  }
  // Written as a negation so that a NaN from the logarithms also ends here with an empty text.
  if (!(v >= lo && v <= hi)) {
    text->Empty();
    return 0;
  }
  FormatValue(valueDecimals, *text, v / valueDivisor);
  return 1;
}

// ---- bottom scale and the reference-centred scales

void CChartPainter::DrawBottomScale() {
  const int count = tickColumns;
  if (!dc || count == 0) return;
  CFont* old = SelectScaleFont(4);
  bool drawn = false;
  int x0 = 0;
  for (int i = 0; i <= count; ++i) {
    if ((i == 0 && (style & 0x800000)) || (i == count && (style & 0x1000000))) continue;
    // Each column is computed from the plot's left edge, so rounding does not add up: a width of
    // 500 in 3 parts puts column 2 at 333.
    const int x = plotBox.left + (int)((double)plotBox.width * i / count);
    const bool labelled = ticksPerColumn != 0 && i % ticksPerColumn == 0;
    if (!labelled) {
      if (i > 0 && i < count) {
        dc->MoveTo(x, plotBox.bottom);
        dc->LineTo(x, plotBox.bottom + 2);
      }
      continue;
    }
    CString text;
    // In time mode the label number is turned into a position: tick 8 with 4 ticks per label, a
    // divisor of 30 and an origin of 0 asks for position 60.
    if ((style & 0x8000) && ticksPerColumn != 0)
      ShowTimeLabel((int)((double)(i / ticksPerColumn) * axisDivisor + axisOrigin), text, i == count);
    else
      FormatValue(axisDecimals, text, Divided(axisMin + i * (axisMax - axisMin) / count, axisDivisor));
    const int width = dc->GetTextExtent(text).cx;
    // A label too close to the last one drawn is dropped together with its tick. After a label at
    // 100, one at 140 that is 45 wide is skipped, and the next is again compared with 100.
    if (text.IsEmpty() || (drawn && x - x0 < width + 1)) continue;
    if (i > 0 && i < count) {
      dc->MoveTo(x, plotBox.bottom);
      dc->LineTo(x, plotBox.bottom + bottomTextGap);
    }
    DrawTextAt(x, plotBox.bottom + bottomTextGap, 0, text);
    x0 = x;
    drawn = true;
  }
  if (old) dc->SelectObject(old);
}

namespace {
// Row colour of the centred scales: below the middle falling, above rising.
COLORREF CentredRowColour(int row, int rows) {
  // Rows count from the top. With 4 rows, 0 and 1 are rising, 2 is level, and 3 and 4 are falling.
  const int middle = rows / 2;
  return row > middle ? ColorOf(kFall, RGB(0, 230, 0)) : row < middle ? ColorOf(kRise, RGB(255, 60, 60))
                                                                      : ColorOf(kLevel, RGB(255, 255, 255));
}
}  // namespace

void CChartPainter::DrawLeftScaleCentred() {
  if (!dc || (valueMin == 0 && valueMax == 0)) return;
  CFont* old = SelectScaleFont(6);
  SetTextAlign(2, 4);
  const int count = tickRows, t = ticksPerRow;
  for (int i = 0; i <= count && count > 0; ++i) {
    const int y = plotBox.top + (int)((double)plotBox.height * i / count);
    const bool labelled = t != 0 && i % t == 0;
    if (i > 0 && i < count) {
      // Labelled rows get a tick as long as the text gap and the others one pixel. The first and
      // last rows have none.
      dc->MoveTo(labelled ? plotBox.left - leftTextGap : plotBox.left - 1, y);
      dc->LineTo(plotBox.left, y);
    }
    if (!labelled) continue;
    // Style bits 0x100 and 0x200 allow the top and bottom labels. The test comes after the tick,
    // so leaving out a label does not remove its tick.
    if ((i == 0 && !(style & 0x100)) || (i / t == count / t && !(style & 0x200))) continue;
    CString text;
    // With limits of 110 and 90 in 4 rows, row 1 reads 110 - 1 * 20 / 4 = 105.
    FormatValue(valueDecimals, text, Divided(valueMax - i * (valueMax - valueMin) / count, valueDivisor));
    LabelColour colour(dc, CentredRowColour(i / t, count / t));
    DrawTextAt(plotBox.left - leftTextGap, y, 0, text);
  }
  if (old) dc->SelectObject(old);
}

void CChartPainter::DrawRightScaleCentred() {
  if (!dc || (valueMin == 0 && valueMax == 0) || (scaleKind != 0 && scaleKind != 1)) return;
  CFont* old = SelectScaleFont(9);
  SetTextAlign(0, 4);
  const int count = tickRows, t = ticksPerRow;
  for (int i = 0; i <= count && count > 0; ++i) {
    const int y = plotBox.top + (int)((double)plotBox.height * i / count);
    const bool labelled = t != 0 && i % t == 0;
    if (i > 0 && i < count) {
      dc->MoveTo(plotBox.right, y);
      dc->LineTo(labelled ? plotBox.right + rightTextGap : plotBox.right + 2, y);
    }
    if (!labelled) continue;
    if ((i == 0 && !(style & 0x100)) || (i / t == count / t && !(style & 0x200))) continue;
    const double v = valueMax - i * (valueMax - valueMin) / count;
    CString text;
    if (style & 0x2000000) {
      FormatValue(valueDecimals, text, Divided(v, valueDivisor));
    } else {
      // The percentage has no sign: 95 against a reference of 100 reads 5.00%, and only the colour
      // shows the direction. A zero reference gives 0.00%.
      const double p = referenceValue != 0 ? std::fabs((v - referenceValue) / referenceValue) * 100 : 0;
      text.Format("%.2f%%", p);
    }
    // The colour follows the row and not the value, so it agrees with the direction only while the
    // reference lies in the middle of the scale.
    LabelColour colour(dc, CentredRowColour(i / t, count / t));
    DrawTextAt(plotBox.right + rightTextGap, y, 0, text);
  }
  if (old) dc->SelectObject(old);
}

// ---- plain value scales

double CChartPainter::UnitForScale(int space) {
  // A result of 0 means that labels are not shortened, and DrawPlainScale tests for it before
  // dividing.
  if (!HasPlainOwner() || !dc) return 0;
  CFont* font = GetScaleFont(6);
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  CString text;
  FormatValue(valueDecimals, text, Divided(valueMax, valueDivisor));
  const int w = dc->GetTextExtent(text).cx, n = text.GetLength();
  if (old) dc->SelectObject(old);
  const int e = w - space;
  if (n < 1 || e < 1) return 0;
  const double perChar = (double)w / n;
  if (perChar <= 0) return 0;
  // One power of ten is taken for each character that does not fit. A text of 9 characters and 63
  // pixels in a space of 50 is 13 too wide, which at 7 pixels each is rounded up to 2, so the unit
  // is 100.
  const int digits = (int)std::ceil(e / perChar);
  return std::pow(10.0, digits > 30 ? 30 : digits);
}

void CChartPainter::DrawLeftScale() { DrawPlainScale(TRUE); }
void CChartPainter::DrawRightScale() { DrawPlainScale(FALSE); }

// There are three ways through: preset grid values, the fixed fractions of kinds 7 and 8 on the
// left, and evenly counted rows. Each one must select the old font again before it returns, and
// the last two must also flush their collected ticks.
void CChartPainter::DrawPlainScale(BOOL left) {
  if (!dc || (valueMin == 0 && valueMax == 0)) return;
  if (!left) SetTextAlign(2, 4);
  CFont* old = SelectScaleFont(5);
  const int labelX = left ? plotBox.left - leftTextGap : outerRect.right;
  const int edge = left ? plotBox.left : plotBox.right;
  const int gap = left ? leftTextGap : rightTextGap;
  // The sign points away from the plot, so the same tick code serves both sides.
  const int outward = left ? -1 : 1;
  auto drawTick = [&](int y, int length) {
    dc->MoveTo(edge + outward * length, y);
    dc->LineTo(edge, y);
  };
  // The ticks from one label to the next go out in one call (a scale has dozens), before the
  // next text so that each pixel is drawn in the same order; the pen is left where the last
  // tick's line left it.
  thread_local std::vector<POINT> tickPoints;
  // The buffers keep their memory between calls on the same thread and so must be emptied before
  // use.
  thread_local std::vector<DWORD> tickCounts;
  tickPoints.clear(), tickCounts.clear();
  auto flushTicks = [&]() {
    // Besides saving a call, this keeps back() from being used on an empty vector.
    if (tickCounts.empty()) return;
    dc->PolyPolyline(tickPoints.data(), tickCounts.data(), (int)tickCounts.size());
    // PolyPolyline does not move the current position, so this does, and it has to happen before
    // the points are cleared.
    dc->MoveTo(tickPoints.back());
    tickPoints.clear(), tickCounts.clear();
  };
  auto tick = [&](int y, int length) {
    // The points run towards the plot edge as in drawTick, because the last pixel of a line is not
    // drawn.
    tickPoints.push_back(POINT{edge + outward * length, y});
    tickPoints.push_back(POINT{edge, y});
    tickCounts.push_back(2);
  };
  // A plain value, or the percent (right) or difference (left) against the reference.
  const bool percent = !(style & 0x2000000) && IsInFirstGroup();
  auto label = [&](double v, int x, int y) {
    // Ticks collected so far go out before the text, which keeps the drawing order of tick and
    // label.
    flushTicks();
    CString text;
    if (!percent) {
      FormatValue(valueDecimals, text, Divided(v, valueDivisor));
      DrawTextAt(x, y, 0, text);
      return;
    }
    // Both sides read as percentages of the reference (a bare price difference would not say
    // how far a stock moved); below it they carry a minus sign and the fall colour.
    text.Format(v < referenceValue ? "-%.2f%%" : "%.2f%%",
                referenceValue != 0 ? std::fabs(v - referenceValue) / referenceValue * 100 : 0.0);
    const COLORREF colour =
        v > referenceValue ? ColorOf(kRise, 0) : v < referenceValue ? ColorOf(kFall, 0) : ColorOf(kLevel, 0);
    LabelColour keep(dc, colour);
    DrawTextAt(x, y, 0, text);
  };

  if (gridValues.GetSize() > 0) {
    for (INT_PTR i = 0; i < gridValues.GetSize(); ++i) {
      const double v = gridValues[i];
      // The lowest value falls on the plot's bottom edge and gets neither label nor grid line.
      if (v == valueMin) continue;
      // ValueToPixel counts upwards from the bottom of the plot, while screen rows grow downwards.
      const int y = plotBox.bottom - ValueToPixel(v);
      drawTick(y, gap);
      CString text;
      FormatValue(valueDecimals, text, v);
      DrawTextAt(left ? labelX : outerRect.right, y, 0, text);
      DrawGridLine(plotBox.left + 1, y, plotBox.right - 1, y, 3, *gridHorzColor);
    }
    if (old) dc->SelectObject(old);
    return;
  }

  if (left && (scaleKind == 7 || scaleKind == 8)) {
    const double golden[] = {0.191, 0.382, 0.5, 0.618, 0.809}, quarter[] = {0.25, 0.5, 0.75};
    const double* fractions = scaleKind == 7 ? golden : quarter;
    const int n = scaleKind == 7 ? 5 : 3;
    // The member array is only borrowed here. The fractions must be removed again before
    // returning, or the next call would take them for preset grid values.
    for (int i = 0; i < n; ++i) gridValues.Add(fractions[i]);
    for (int i = 0; i < n; ++i) {
      const double f = gridValues[i];
      // Row and value move down by the same fraction: at 0.382 a height of 400 gives row 152 below
      // the top, and limits of 200 and 100 give the label 161.8.
      const int y = plotBox.top + (int)(plotBox.height * f);
      label(valueMax - (valueMax - valueMin) * f, labelX, y);
      tick(y, gap);
    }
    flushTicks();
    gridValues.RemoveAll();
    if (old) dc->SelectObject(old);
    return;
  }

  // Percent labels are short: the unit that shortens long prices would only distort them.
  const double unit = percent ? 0 : UnitForScale(left ? marginSpecs[0].size : margins.right);
  const double hi = unit != 0 ? valueMax / unit : valueMax, lo = unit != 0 ? valueMin / unit : valueMin;
  const int count = tickRows, t = ticksPerRow;
  // The logarithms need a positive minimum, and gridRows is a divisor; without both, the rows are
  // spaced evenly.
  const bool logKind = left && (scaleKind == 4 || scaleKind == 5) && gridRows != 0 && valueMin > 0;
  // The ratio is the factor between two label rows. Limits of 10000 and 1 over 4 rows give 10,
  // whichever logarithm is used.
  double ratio = 1;
  if (logKind)
    ratio = scaleKind == 4 ? std::pow(10.0, (std::log10(valueMax) - std::log10(valueMin)) / gridRows)
                           : std::exp((std::log(valueMax) - std::log(valueMin)) / gridRows);
  for (int i = 0; i <= count && count > 0; ++i) {
    int y = plotBox.top + (int)((double)plotBox.height * i / count);
    const bool labelled = t != 0 && i % t == 0;
    if (!labelled) {
      if (i > 0 && i < count) tick(y, 1);
      continue;
    }
    const bool lastRow = i / t == count / t;
    if (i == 0 && !(style & 0x100)) {
    } else if (lastRow && !(style & 0x200)) {
      // When the bottom label is off and values were shortened, its place shows the unit that the
      // other labels must be multiplied by.
      if (unit != 0) {
        // This text does not go through label(), so the waiting ticks have to be flushed here.
        flushTicks();
        CString unitText;
        GetScaleUnitText(unitText, unit);
        CFont* font = GetScaleFont(10);
        CFont* before = font ? dc->SelectObject(font) : nullptr;
        LabelColour colour(dc, ContrastColor());
        // Its frame's right side stays inside the figure, as the labels' texts do.
        DrawTextAt(left ? labelX : outerRect.right - 2, y - (left ? 2 * bottomTextGap : bottomTextGap + 1), 0,
                   unitText, 0, 2);
        if (before) dc->SelectObject(before);
      }
    } else if (logKind) {
      // With a maximum of 10000, a ratio of 10 and 4 grid rows, label row 2 gives 10000 / 10 =
      // 1000. Its own pixel then replaces y, so the label and the tick below both stand at that
      // value.
      const double v = valueMax / std::pow(ratio, gridRows - i / t - 1);
      y = plotBox.bottom - ValueToPixel(v);
      label(unit != 0 ? v / unit : v, labelX, y);
    } else {
      const double v = hi - i * (hi - lo) / count;
      label(v, left ? labelX : outerRect.right - 2, y);
    }
    if (i > 0 && i < count) tick(y, gap);
  }
  // Ticks after the last label are still waiting here and would be lost, since the next call
  // empties the buffers.
  flushTicks();
  if (old) dc->SelectObject(old);
}

// ---- margins

void CChartPainter::MeasureSampleTexts(CDC* measureDc) {
  if (!measureDc) return;
  // Puts the previous font back after each sample, so one measurement does not affect the next.
  auto measure = [measureDc](CFont* font, LPCSTR text) {
    CFont* old = font ? measureDc->SelectObject(font) : nullptr;
    const CSize size = measureDc->GetTextExtent(text, (int)strlen(text));
    if (old) measureDc->SelectObject(old);
    return size;
  };
  const CSize number = measure(GetScaleFont(5), "999999.99");
  // The date labels of the bottom scale use the horizontal axis font.
  const CSize date = measure(GetScaleFont(4), "+19990909 ");
  // The specs are indexed 0 left, 1 top, 2 right and 3 bottom. The left one takes the wider of the
  // number and the date, plus 4 pixels.
  marginSpecs[0].size = (number.cx > date.cx ? number.cx : date.cx) + 4;
  // A text height and a third, so 15 pixels give 20. CalcMargins derives the row height and the
  // compact top margin from it.
  marginSpecs[0].second = number.cy + number.cy / 3;
  marginSpecs[2].size = measure(GetScaleFont(5), "999.99%").cx;
  marginSpecs[1].size = measure(GetScaleFont(11), "测").cy + 4;
  marginSpecs[3].size = measure(GetScaleFont(4), "测").cy + 4;
  SetMargins(marginSpecs[0].size, marginSpecs[1].size, marginSpecs[2].size, marginSpecs[3].size);
}

RECT CChartPainter::CalcMargins(int* heightPair, int flags, CDC* measureDc) {
  // Without a device context the sizes from the last measurement are used.
  if (measureDc) MeasureSampleTexts(measureDc);
  const bool compact = (flags & 1) != 0;
  margins.left = (style & 0x10000) ? marginSpecs[0].size : 0;
  // Only the second element is written: a row of 20 becomes 23, or 21 when compact.
  if (heightPair) heightPair[1] = marginSpecs[0].second + (compact ? 1 : 3);
  // Style bit 0x20000 leaves the top margin as it is. Otherwise a row of 20 gives a compact top
  // margin of 20 / 2 + 5 = 15.
  if (!(style & 0x20000)) margins.top = (style & 0x100) ? (compact ? marginSpecs[0].second / 2 + 5 : marginSpecs[1].size) : 0;
  // Only the compact layout uses the measured percent width; the normal one has a fixed 55 pixels.
  margins.right = (style & 0x40000) ? (compact ? marginSpecs[2].size : 55) : 0;
  margins.bottom = (style & 0x80000) ? marginSpecs[3].size + (compact ? 3 : 1) : 0;
  return margins;
}

void CChartPainter::CalcMarginsOnly(CDC* measureDc) {
  // Measuring happens here, so CalcMargins gets a null context and does not repeat it. The height
  // pair is discarded, and the result is what stays in margins.
  MeasureSampleTexts(measureDc);
  int pair[2] = {0, 0};
  CalcMargins(pair, 0, nullptr);
}
