/*
 * Keeps the one browser pointer of the process and makes the window on demand through installed
 * hooks.
 */
#include "uikit/MemoBrowser.h"

#include "uikit/TevBaseDialog.h"

namespace {

MemoBrowserHooks g_hooks;
CTevBaseDialog* g_pMemoBrowser = nullptr;

}  // namespace

void SetMemoBrowserHooks(const MemoBrowserHooks& hooks) { g_hooks = hooks; }
const MemoBrowserHooks& GetMemoBrowserHooks() { return g_hooks; }

CTevBaseDialog* GetMemoBrowser() { return g_pMemoBrowser; }

bool CanShowMemoBrowser() { return g_pMemoBrowser || g_hooks.create; }

CTevBaseDialog* ShowMemoBrowser(CWnd* pParent, const CodeInfo* pCode, unsigned int nValue, bool bHide) {
  if (!g_pMemoBrowser) {
    if (!g_hooks.create) return nullptr;
    // The slot's address goes along so that the dialog can clear it when it deletes itself; the
    // next call then makes a new one.
    g_pMemoBrowser = g_hooks.create(pParent, &g_pMemoBrowser, pCode, nValue);
    if (!g_pMemoBrowser) return nullptr;
  }
  if (g_hooks.setStock) g_hooks.setStock(g_pMemoBrowser, pCode, nValue);
  // Without a window there is nothing to show.
  if (!::IsWindow(AfxHwndOf(g_pMemoBrowser))) return g_pMemoBrowser;
  if (bHide)
    g_pMemoBrowser->ShowWindow(SW_HIDE);
  else
    g_pMemoBrowser->ShowWindow(g_pMemoBrowser->IsIconic() ? SW_RESTORE : SW_SHOW);
  return g_pMemoBrowser;
}
