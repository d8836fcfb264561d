// The properties of a drawn line: the "属性" sheet with its "线条风格" page. OK makes the pen the
// tool's default; the open ends follow "向左"/"向右" for the tools that are lines, and the text
// mark takes its text from "文字：".
#include "chartbase/MinuteFigure.h"
#include "chartbase/QvViewObj.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "charts/drawtools/MarkDrawLines.h"
#include "charts/drawtools/UserDrawLine.h"
#include "settings/LineStylePages.h"

namespace {

// The tools whose open ends the page offers (they hand the sheet their style word).
BOOL HasOpenEnds(int command) {
  switch (command) {
    case ID_DRAWLINE_SEGMENT:
    case ID_DRAWLINE_STRAIGHT:
    case ID_DRAWLINE_ARC:
    case ID_DRAWLINE_REGRESSION:
    case ID_DRAWLINE_REGRESSION_BAND:
    case ID_DRAWLINE_REGRESSION_CHANNEL:
      return TRUE;
    default:
      return FALSE;
  }
}

// The sheet opens over the middle of the chart it belongs to.
class CLinePropertiesSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  BOOL OnInitDialog() override {
    const BOOL result = CPropertySheet::OnInitDialog();
    CenterWindow();
    return result;
  }
};

}  // namespace

void FillLineStylePage(const CUserDrawLine& line, CLineStylePage& page) {
  const DrawLinePen& pen = line.GetPen();
  page.m_nPenStyle = pen.style;
  page.m_nWidth = pen.width;
  page.m_nReserved = pen.width2;
  page.m_colour = pen.colour;
  page.m_bExtension = HasOpenEnds(line.GetCommand());
  page.m_bLeft = line.TestStyle(DRAWLINE_OPEN_FIRST) ? 1 : 0;
  page.m_bRight = line.TestStyle(DRAWLINE_OPEN_SECOND) ? 1 : 0;
  const auto* text = dynamic_cast<const CTextDrawLine*>(&line);
  page.m_bTextEnabled = text != nullptr;
  if (text) page.m_strText = text->GetText();
}

void TakeLineStylePage(CUserDrawLine& line, const CLineStylePage& page) {
  DrawLinePen pen = line.GetPen();
  pen.style = page.m_nPenStyle;
  pen.width = page.m_nWidth;
  pen.colour = page.m_colour;
  line.SetPen(pen);
  if (page.m_bExtension) {
    line.ClearStyleBits(DRAWLINE_OPEN_BOTH);
    line.SetStyleBits((page.m_bLeft ? DRAWLINE_OPEN_FIRST : 0) | (page.m_bRight ? DRAWLINE_OPEN_SECOND : 0));
  }
  if (auto* text = dynamic_cast<CTextDrawLine*>(&line)) text->SetText(page.m_strText);
  if (const DrawLineToolInfo* info = line.GetToolInfo()) line.SaveDefaultPen(info->key);
}

int ShowDrawLineProperties(CUserDrawLine* line, CQvViewObj* view) {
  if (!line || !view || !line->GetFigure()) return 0;
  HWND window = view->GetHostWindow();
  CLineStylePage page;  // outlives the sheet that holds it
  FillLineStylePage(*line, page);
  CLinePropertiesSheet sheet("属性", window ? CWnd::FromHandle(window) : nullptr);
  sheet.AddPage(&page);
  if (sheet.DoModal() != IDOK || !page.m_bRead) return 0;
  TakeLineStylePage(*line, page);
  line->GetFigure()->RepaintFigure();
  if (auto* text = dynamic_cast<CTextDrawLine*>(line)) text->EndEdit();
  return 1;
}
