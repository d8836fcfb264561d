#include "join/AdvancedAdjustDialog.h"

#include "download/ExRightsEditDlg.h"
#include "market/Records.h"

namespace terminal {

namespace {
// Cleared by the window itself when it is destroyed (closing it deletes it).
CTevBaseDialog* g_advancedAdjust = nullptr;
}  // namespace

CTevBaseDialog* ShowAdvancedAdjustDialog(int mode, CStockInfo* stock, CWnd* parent) {
  const CodeInfo* code = stock ? &stock->m_code : nullptr;
  if (mode == 1) {
    CExRightsEditDlg editor(parent, code, code ? 0 : 1);
    editor.DoModal();
    return nullptr;
  }
  if (!g_advancedAdjust || !::IsWindow(g_advancedAdjust->m_hWnd)) {
    // Without a stock the window offers the list of stocks; with one it shows that stock alone.
    auto* made = new CExRightsEditDlg(parent, code, code ? 0 : 1);
    if (!made->Create(IDD_EXRIGHTS_EDIT, parent)) {
      delete made;
      return nullptr;
    }
    g_advancedAdjust = made;
    made->m_ppOwnerSlot = &g_advancedAdjust;
    made->SetWindowText("高级复权");
  } else if (code) {
    static_cast<CExRightsEditDlg*>(g_advancedAdjust)->LoadStock(*code);
  }
  g_advancedAdjust->ShowWindow(SW_SHOW);
  return g_advancedAdjust;
}

CTevBaseDialog* GetAdvancedAdjustWindow() {
  return g_advancedAdjust && ::IsWindow(g_advancedAdjust->m_hWnd) ? g_advancedAdjust : nullptr;
}

}  // namespace terminal
