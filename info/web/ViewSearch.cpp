/*
 * Defines two dynamically creatable web view classes and registers them with the MFC runtime.
 */
#include "info/web/ViewSearch.h"

IMPLEMENT_DYNCREATE(CViewSearchIndex, CQvHtmlView)
IMPLEMENT_DYNCREATE(CViewSearchContent, CQvHtmlView)

void RegisterSearchPaneClasses() {
  AfxClassInit(RUNTIME_CLASS(CViewSearchIndex));
  AfxClassInit(RUNTIME_CLASS(CViewSearchContent));
}
