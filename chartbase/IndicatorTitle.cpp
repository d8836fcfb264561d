// The title line of an indicator figure: icon, name, parameters and each output line's name and
// value at the current position, in the line's colour, as far as the top strip has room.
#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/Values.h"
#include "foundation/TextCodec.h"
#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"

namespace {

// Colour numbers for PainterColor.
enum : short { kTitleHighlightBack = 89, kFrame = 21 };

// The line name with a trailing parameter name replaced by the parameter's current value.
CString LineCaption(const CString& indicatorName, const CString& lineName) {
  CString caption = lineName;
  CExpression* formula = FindFormula(indicatorName, 0);
  CFormulaNameMap* params = formula ? formula->GetParameterMap() : nullptr;
  // If the line is called "MAN1" and parameter N1 is 5, the tail N1 gives way to the number, for a
  // caption such as "MA5:". Case is ignored, and the first parameter that matches ends the search.
  if (params) {
    POSITION pos = params->GetStartPosition();
    while (pos) {
      CString key;
      CObject* object = nullptr;
      params->GetNextAssoc(pos, key, object);
      auto* value = dynamic_cast<CValue*>(object);
      // An empty key would match the end of every name, so it is passed over.
      if (!value || key.IsEmpty() || lineName.GetLength() < key.GetLength() ||
          lineName.Right(key.GetLength()).CompareNoCase(key) != 0)
        continue;
      CString number;
      number.Format("%f", value->GetValue(0));
      caption = lineName.Left(lineName.GetLength() - key.GetLength()) + TrimNumberText(number);
      break;
    }
  }
  return caption + ":";
}

}  // namespace

// Writes the title from left to right, with x as the running pen position, and returns where it
// ended, or 0 if there was nothing to draw. Text alignment, colour and font are saved first and
// put back at the end, so the steps between must not return early.
int CChartPainter::DrawIndicatorTitle(const IndicatorTitleArgs& args) {
  if (!dc || !args.indicator) return 0;
  const IndicatorTitleArgs::Indicator& ind = *args.indicator;
  if (!args.lines && ind.firstName.IsEmpty()) return 0;
  CFont* font = GetScaleFont(11);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const COLORREF oldColor = dc->SetTextColor(ind.titleColor);
  const int oldH = textAlignH, oldV = textAlignV;
  SetTextAlign(0, 4);
  const int middle = (outerRect.top + plotBox.top) / 2;
  const int limit = plotBox.right + 1;
  CImageList* images = GetPublicData()->GetImageList();
  // A list without a handle counts as no list; this also turns off the icon and the frame below.
  if (images && !images->m_hImageList) images = nullptr;

  int x = plotBox.left + args.offset + 2;
  const int startX = x;
  bool iconDue = false;
  if (args.figure) {
    if (auto* previous = dynamic_cast<CQvMinuteFigure*>(FindAdjacentShownFigure(args.figure, FALSE))) {
      // Continues behind the title of the preceding shown figure: with plotBox.left 60, offset 0
      // and a title end of 200, x goes from 62 to 202. Only such a following title gets an icon.
      x += previous->m_nTitleEnd - plotBox.left;
      iconDue = true;
    }
  }
  // The extra is spare room that must remain: with limit 501 and x 400, a width of 90 plus 10
  // fits, 92 plus 10 does not.
  auto fits = [&](int width, int extra) { return x + width + extra <= limit; };
  // A text measured for its room is drawn with that extent (a text cut short by a zero byte is
  // measured again, as drawing a C string measures it).
  auto drawMeasured = [&](const CString& text, CSize size) {
    if ((int)strlen(text) == text.GetLength())
      DrawTextSized(x, middle, 0, text, text.GetLength(), size);
    else
      DrawTextAt(x, middle, 0, text);
  };
  auto drawIcon = [&](bool highlight) {
    if (!iconDue || !images) return;
    // The first match decides: style 0x40000 goes before the flags, and of those 2 before 4 before
    // 8.
    int image = 12;
    if (args.figure && args.figure->TestStyle(0x40000))
      image = 6;
    else if (args.figureFlags & 2)
      image = 22;
    else if (args.figureFlags & 4)
      image = 24;
    else if (args.figureFlags & 8)
      image = 21;
    const bool focus = highlight && args.figure && (args.figure->GetIndicatorObjectFlags() & 0xE0000000) != 0;
    DrawImageListItem(images, dc, image, x, outerRect.top, focus ? ILD_FOCUS : 0, RECT{0, 0, 0, 0});
    x += 16;
    // Cleared so that the icon appears once, before the name or, if that is suppressed, before the
    // parameters.
    iconDue = false;
  };

  bool ended = false;
  // Flag 0x100 suppresses the name and 0x800 selects the second one. A name that does not fit is
  // left out, but the parts after it are still tried.
  if (!(ind.flags & 0x100)) {
    drawIcon(true);
    const CString& name = (ind.flags & 0x800) ? ind.secondName : ind.firstName;
    const CSize size = dc->GetTextExtent(name);
    const int width = size.cx;
    if (fits(width, 10)) {
      drawMeasured(name, size);
      x += width;
    }
  }
  if (ind.flags & 0x2000) {
    CString warning;
    warning.Format("%s 指标不能用于当前周期！", (LPCSTR)ind.firstName);
    SetTextAlign(0, 0);
    DrawTextAt(plotBox.width / 2, middle + plotBox.height / 2, 0, warning);
    // Skips parameters and lines but still runs through the restoring code at the end.
    ended = true;
  }
  if (!ended && !(ind.flags & 0x200)) {
    drawIcon(false);
    const CSize size = dc->GetTextExtent(ind.paramText);
    const int width = size.cx;
    if (fits(width, 10)) {
      // With the name suppressed, the parameter text stands for the title, so it carries the
      // highlight of the host's current figure. The fill must come before the text.
      if ((ind.flags & 0x100) && args.figure && args.figure->IsCurrentOfHost()) {
        ColorSetting* back = PainterColor(kTitleHighlightBack);
        dc->FillSolidRect(outerRect.left + x, outerRect.top + 1, width, margins.top - 2, back ? back->color : 0);
      }
      drawMeasured(ind.paramText, size);
      x += width + 4;
    }
  }
  for (int i = 0; !ended && args.lines && i < args.lineCount; ++i) {
    FormulaLine* line = args.lines[i];
    // Only lines with style 0x200000 and without 0x20000 appear in the title.
    if (!line || !line->HasStyle(0x200000) || line->HasStyle(0x20000)) continue;
    dc->SetTextColor(line->pen.color);
    if (!line->name.IsEmpty()) {
      const CString caption = LineCaption(ind.firstName, line->name);
      const CSize size = dc->GetTextExtent(caption);
      const int width = size.cx;
      // The first caption that does not fit ends the list, so no later, shorter line slips in out
      // of turn.
      if (!fits(width, 10)) break;
      drawMeasured(caption, size);
      x += width;
    }
    if (line->values && args.index >= 0 && args.index < line->count) {
      const double v = line->values[args.index].value;
      // The two limits of a 32-bit int are not printed as values; the line's caption remains.
      if (v != 2147483647.0 && v != -2147483648.0) {
        CString text;
        FormatValue(args.decimals, text, v);
        if (args.markFlags & 1) {
          if (x + 4 > limit) break;
          CPen pen(line->pen.penStyle < 0 ? PS_SOLID : line->pen.penStyle, line->pen.penWidth, line->pen.color);
          CBrush brush(line->pen.color);
          CPen* oldPen = dc->SelectObject(&pen);
          CBrush* oldBrush = dc->SelectObject(&brush);
          // The sign is taken from the formatted text: a leading minus selects mark 4096, anything
          // else 256.
          DrawSignalMark(x + 4, middle, text.Left(1) == "-" ? 4096 : 256, 6, nullptr);
          // The old objects must be selected back before the local pen and brush are destroyed,
          // since GDI does not delete an object that is still selected.
          dc->SelectObject(oldBrush);
          dc->SelectObject(oldPen);
          x += 12;
        }
        const CSize size = dc->GetTextExtent(text);
        const int width = size.cx;
        // Values need 16 units to spare, more than the 10 for captions.
        if (!fits(width, 16)) break;
        drawMeasured(text, size);
        x += width;
      }
    }
    if (i + 1 < args.lineCount) x += 8;
  }
  SetTextAlign(oldH, oldV);
  dc->SetTextColor(oldColor);
  if (oldFont) dc->SelectObject(oldFont);
  if ((args.frameFlags & 0x800) && images) {
    ColorSetting* frame = PainterColor(kFrame);
    const COLORREF c = frame ? frame->color : RGB(128, 128, 128);
    // The switch decides whether the strip to the right or to the left of the plot is framed. On
    // the left, with outerRect.left 0 and plotBox.left 60, the frame starts at 1 and is 58 wide.
    if (GetPublicData()->TestSwitch(0x100000))
      dc->Draw3dRect(plotBox.right + 1, outerRect.top, outerRect.right + 2 - plotBox.right - 1,
                     plotBox.bottom - outerRect.top, c, c);
    else
      dc->Draw3dRect(outerRect.left + 1, outerRect.top, plotBox.left - 1 - outerRect.left - 1,
                     plotBox.bottom - outerRect.top, c, c);
  }
  // Only a markRect that is already nonempty is moved to the new title extent; an empty one stays
  // empty.
  if (args.lines && args.figure && args.figure->TestStyle(-1) != 0x20000 && !IsRectEmpty(&markRect))
    markRect = RECT{startX - 2, outerRect.top + 1, x, outerRect.top + margins.top - 1};
  return x;
}
