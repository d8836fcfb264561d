/*
 * Shows the back-end management dialog, modal or modeless, and manages its lifetime. A modeless
 * dialog creates its window in the constructor, registers it for communication data, and is freed
 * by PostNcDestroy when the window goes. OpenForOperator is the guarded way in and checks
 * m_bCreatedModeless to learn whether the window came up.
 */
#include "tabs/SrvManager.h"

#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

enum : UINT { IDD_SRV_MANAGER = 10198 };

const platform::DialogItem kSrvManagerItems[] = {
    {"Button", IDOK, 190, 150, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "确定"},
    {"Button", IDCANCEL, 246, 150, 50, 14, WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kSrvManagerTemplates[] = {
    {IDD_SRV_MANAGER, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 304, 172,
     "后台系统管理/操作", kSrvManagerItems, (int)(sizeof kSrvManagerItems / sizeof kSrvManagerItems[0]), "宋体", 9},
};

}  // namespace

IMPLEMENT_DYNAMIC(CSrvManager, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CSrvManager, CTevBaseDialog)
  ON_COMMAND_RANGE(10064, 10074, OnIgnoredCommand)
  ON_COMMAND_RANGE(10352, 10352, OnIgnoredCommand)
  ON_COMMAND_RANGE(28693, 28694, OnIgnoredCommand)
  ON_COMMAND_RANGE(28860, 28860, OnIgnoredCommand)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSrvManager::CSrvManager(UINT templateId, CWnd* parent, BOOL modeless)
    : CTevBaseDialog(templateId ? templateId : (UINT)IDD_SRV_MANAGER, parent),
      m_nTemplateId(templateId ? templateId : (UINT)IDD_SRV_MANAGER),
      m_bModeless(modeless) {
  // The template exists only in memory and must be registered before Create or DoModal looks for
  // it; the lookup keeps a second dialog from registering it again.
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SRV_MANAGER))) platform::RegisterDialogTemplates(kSrvManagerTemplates);
  if (modeless && Create(m_nTemplateId, parent)) {
    m_bCreatedModeless = TRUE;
    RegisterCommDataWindow(this);
    CWnd::ShowWindow(SW_SHOW);
  }
}

CSrvManager* CSrvManager::OpenForOperator(CWnd* parent) {
  // The operators' rights: nobody else reaches the back end from this program.
  if (!IsServerOperatorMode()) return nullptr;
  auto* dialog = new CSrvManager(0, parent, TRUE);
  if (dialog->m_bCreatedModeless) return dialog;
  // Without m_bCreatedModeless PostNcDestroy does not delete the object, so it is still owned
  // here.
  delete dialog;
  return nullptr;
}

void CSrvManager::OnOK() {
  // MFC's own OnOK ends in EndDialog, which merely hides a modeless window. Destroying it leads on
  // to PostNcDestroy, and OnCancel does the same.
  if (m_bModeless && m_hWnd) {
    DestroyWindow();
    return;
  }
  CTevBaseDialog::OnOK();
}

void CSrvManager::OnCancel() {
  if (m_bModeless && m_hWnd) {
    DestroyWindow();
    return;
  }
  CTevBaseDialog::OnCancel();
}

void CSrvManager::PostNcDestroy() {
  if (m_bCreatedModeless) {
    // No member may be touched after this, so the base class is not called on this path.
    delete this;
    return;
  }
  CTevBaseDialog::PostNcDestroy();
}

void CSrvManager::OnDestroy() {
  // Done while the window handle still exists; a modal dialog comes through here too, although it
  // did not register.
  UnregisterCommDataWindow(this);
  CTevBaseDialog::OnDestroy();
}
