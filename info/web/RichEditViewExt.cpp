/*
 * Answers mouse activation with Default(), bypassing CView's handler, which works through a parent
 * frame.
 */
#include "info/web/RichEditViewExt.h"

IMPLEMENT_DYNCREATE(CRichEditViewExt, CRichEditView)

BEGIN_MESSAGE_MAP(CRichEditViewExt, CRichEditView)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

int CRichEditViewExt::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
