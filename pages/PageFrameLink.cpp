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

CFrameWnd* GetActivePageFrameWnd() {
  if (GetPageLayerServices().activeFrame) return GetPageLayerServices().activeFrame();
  // Without the application: the main window's active MDI child, else the newest page frame.
  if (CMDIFrameWnd* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())) {
    CMDIChildWnd* child = main->MDIGetActive();
    if (child && GetPageFrameLink(child)) return child;
  }
  return FindNewestPageFrame();
}

CFrameWnd* FindOpenPageFrame(LPCSTR name) {
  if (GetPageLayerServices().findOpenPage) return GetPageLayerServices().findOpenPage(name);
  return FindPageFrameByName(name);
}

CFrameWnd* OpenTemplatePageFrame(int pageId, int create, INT_PTR extra, const void* target) {
  if (GetPageLayerServices().openTemplatePage) return GetPageLayerServices().openTemplatePage(pageId, create, extra, target);
  CQvDocManager* manager = GetPageDocManager();
  return manager ? manager->ActivatePageOfTemplate(pageId, create, extra, target, 0) : nullptr;
}

BOOL IsPumpAllowed() {
  return GetPageLayerServices().isPumpAllowed ? GetPageLayerServices().isPumpAllowed() : g_pumpAllowed;
}

void SetPumpAllowed(BOOL allowed) {
  if (GetPageLayerServices().setPumpAllowed)
    GetPageLayerServices().setPumpAllowed(allowed);
  else
    g_pumpAllowed = allowed;
}

int RunSectorManager(int mode) {
  // Without the sector dialogs bound nothing is chosen.
  return GetPageLayerServices().runSectorManager ? GetPageLayerServices().runSectorManager(mode) : 0;
}

int PickStock(int mode, StockItemInfo* target) {
  // Without a picker the target keeps its code and the command goes on.
  return GetPageLayerServices().pickStock ? GetPageLayerServices().pickStock(mode, target) : 1;
}
