#include "app/PageFrameLink.h"

#include "mfc/FrameWnd.h"

namespace {
CFrameWnd* g_pLastCreatedPageFrame = nullptr;
}

PageFrameLink& GetPageFrameLink() {
  static PageFrameLink link;
  return link;
}

void SetLastCreatedPageFrame(CFrameWnd* page) { g_pLastCreatedPageFrame = page; }
CFrameWnd* GetLastCreatedPageFrame() { return g_pLastCreatedPageFrame; }

BOOL IsPageFrame(const CWnd* wnd) {
  CRuntimeClass* pageClass = GetPageTemplateLink().pageFrameClass;
  if (!pageClass) pageClass = CRuntimeClass::FromName("CQvChildFrame");
  return wnd && pageClass && wnd->IsKindOf(pageClass);
}
