// The properties of a drawn line: its pen colour through the colour dialog of the view; OK makes
// the pen the tool's default.
#include "chartbase/MinuteFigure.h"
#include "chartbase/QvViewObj.h"
#include "charts/drawing/DrawLineCatalogue.h"
#include "charts/drawing/UserDrawLine.h"
#include "mfc/ColorDialog.h"

int ShowDrawLineProperties(CUserDrawLine* line, CQvViewObj* view) {
  if (!line || !view || !line->GetFigure()) return 0;
  HWND window = view->GetHostWindow();
  DrawLinePen pen = line->GetPen();
  CColorDialog dialog(pen.colour, CC_FULLOPEN, window ? CWnd::FromHandle(window) : nullptr);
  if (dialog.DoModal() != IDOK) return 0;
  pen.colour = dialog.GetColor();
  line->SetPen(pen);
  if (const DrawLineToolInfo* info = line->GetToolInfo()) line->SaveDefaultPen(info->key);
  line->GetFigure()->RepaintFigure();
  return 1;
}
