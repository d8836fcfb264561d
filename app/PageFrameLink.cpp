/*
 * Keeps one shared, writable table of callbacks per role, each built with its type's defaults on
 * the first call of its getter, and a plain pointer to a page frame that is not owned here.
 */
#include "app/PageFrameLink.h"

#include "mfc/FrameWnd.h"

namespace {
CFrameWnd* g_pLastCreatedPageFrame = nullptr;
}

PageTemplateLink& GetPageTemplateLink() {
  static PageTemplateLink table;
  return table;
}
OpenPageLink& GetOpenPageLink() {
  static OpenPageLink table;
  return table;
}
PageDataLink& GetPageDataLink() {
  static PageDataLink table;
  return table;
}
PageTabLink& GetPageTabLink() {
  static PageTabLink table;
  return table;
}
ToolBarDialogLink& GetToolBarDialogLink() {
  static ToolBarDialogLink table;
  return table;
}
StatusStripLink& GetStatusStripLink() {
  static StatusStripLink table;
  return table;
}

void SetLastCreatedPageFrame(CFrameWnd* page) { g_pLastCreatedPageFrame = page; }
CFrameWnd* GetLastCreatedPageFrame() { return g_pLastCreatedPageFrame; }

// The class set in the table comes first; otherwise the name is looked up anew on each call. A
// null window or an unknown class gives FALSE.
BOOL IsPageFrame(const CWnd* wnd) {
  CRuntimeClass* pageClass = GetPageTemplateLink().pageFrameClass;
  if (!pageClass) pageClass = CRuntimeClass::FromName("CQvChildFrame");
  return wnd && pageClass && wnd->IsKindOf(pageClass);
}
