#pragma once
// A rich edit view that a dialog places as a plain child window: a click activates it like any
// child, since there is no frame whose active view it could become.
#include "mfc/RichEditView.h"

class CRichEditViewExt : public CRichEditView {
  DECLARE_DYNCREATE(CRichEditViewExt)
 protected:
  DECLARE_MESSAGE_MAP()
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
};
