#include "pages/PageFrameLink.h"

#include "pages/QvDocManager.h"

BOOL QuietOpenFlag = TRUE;

namespace {
BOOL g_pumpAllowed = TRUE;
}

PageLayerServices& GetPageLayerServices() {
  static PageLayerServices services;
  return services;
}

CFrameWnd* GetActiveChildFrame() {
  if (GetPageLayerServices().GetActiveChildFrame) return GetPageLayerServices().GetActiveChildFrame();
  // Without the application: the main window's active MDI child, else the newest page frame.
  if (CMDIFrameWnd* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())) {
    CMDIChildWnd* child = main->MDIGetActive();
    if (child && GetPageFrameLink(child)) return child;
  }
  return FindNewestPageFrame();
}

CFrameWnd* FindOpenPage(LPCSTR name) {
  if (GetPageLayerServices().FindOpenPage) return GetPageLayerServices().FindOpenPage(name);
  return FindPageFrameByName(name);
}

CFrameWnd* OpenTemplatePage(int pageId, int create, INT_PTR extra, const void* target) {
  if (GetPageLayerServices().OpenTemplatePage) return GetPageLayerServices().OpenTemplatePage(pageId, create, extra, target);
  CQvDocManager* manager = GetPageDocManager();
  return manager ? manager->ActivatePageOfTemplate(pageId, create, extra, target, 0) : nullptr;
}

BOOL IsPumpAllowed() {
  return GetPageLayerServices().IsPumpAllowed ? GetPageLayerServices().IsPumpAllowed() : g_pumpAllowed;
}

void SetPumpAllowed(BOOL allowed) {
  if (GetPageLayerServices().SetPumpAllowed)
    GetPageLayerServices().SetPumpAllowed(allowed);
  else
    g_pumpAllowed = allowed;
}
