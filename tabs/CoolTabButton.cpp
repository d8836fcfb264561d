/*
 * Keeps a configured action beside a framework button and runs it on request. LoadConfiguration
 * splits one profile value into fields, and Execute later chooses by the kind it stored, so
 * loading has to come first. The page button and the tab-list arrows don't use that action: their
 * presses become WM_COMMAND messages to the parent, and the remaining messages go to CUiButton.
 */
#include "tabs/CoolTabButton.h"

#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "market/PageFrameState.h"
#include "pageframe/ExternalPrograms.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewInfo.h"
#include "tabs/CoolTab.h"

namespace {

constexpr char kButtonSection[] = "TAB添加按钮";
constexpr int kInfoPageTemplate = 28691;

}  // namespace

void CCoolTabButton::LoadConfiguration(int configId) {
  m_nConfigId = configId;
  CString key;
  key.Format("%d", configId);
  const CString value = ReadProfileStringCopy(kButtonSection, key, "", GetAppProfilePath());
  CStringArray fields;
  // A missing or short entry changes only m_nConfigId; target and kind keep their earlier values,
  // at first an empty string and -1.
  if (value.IsEmpty() || SplitStringByText(value, ";", fields) < 3) return;
  // The caption is kept; the button shows its own text.
  m_strCaption = fields[0];
  m_strTarget = fields[1];
  m_nKind = atoi(fields[2]);
}

void CCoolTabButton::Execute() {
  switch (m_nKind) {
    case 0: {
      CFrameWnd* frame = OpenTemplatePageFrame(kInfoPageTemplate, 1, 0, nullptr);
      CPageFrameLink* link = frame ? GetPageFrameLink(frame) : nullptr;
      if (auto* view = link ? DYNAMIC_DOWNCAST(CViewInfo, link->GetCutPageView()) : nullptr)
        view->OpenInfoItem(m_strTarget, 1);
      return;
    }
    case 1:
      LaunchExternalProgram(m_strTarget, "", "", "");
      return;
    case 2:
      if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, (WPARAM)atoi(m_strTarget), 0);
      return;
    default:
      // Nothing configured: an empty command line, which runs nothing.
      WinExec(m_strTarget, SW_SHOWNORMAL);
      return;
  }
}

bool CCoolTabButton::HasDropDownMenu() const {
  return m_hWnd && GetDlgCtrlID() == ID_COOLTAB_PAGES;
}

bool CCoolTabButton::TrackDropDownMenu(bool) {
  if (!HasDropDownMenu()) return false;
  // The command may destroy this button while its menu is open, so the handle is kept in a local
  // and tested before any member is touched again.
  HWND self = m_hWnd;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), (LPARAM)m_hWnd);
  if (::IsWindow(self)) Invalidate(FALSE);
  return true;
}

LRESULT CCoolTabButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = m_hWnd ? GetDlgCtrlID() : 0;
  if (id == ID_COOLTAB_LIST || id == ID_COOLTAB_LIST_HIDDEN) {
    // The tab-list arrows act on the press itself.
    if (message == WM_LBUTTONDOWN) {
      CRect client;
      GetClientRect(&client);
      // The halves of lParam are signed: a low word of 65531 means -5, which would otherwise land
      // far to the right.
      const CPoint at((short)LOWORD(lParam), (short)HIWORD(lParam));
      if (client.PtInRect(at))
        if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), (LPARAM)m_hWnd);
      return 0;
    }
    if (message == WM_LBUTTONUP) {
      if (::GetCapture()) ::ReleaseCapture();
      return 0;
    }
  }
  return CUiButton::WindowProc(message, wParam, lParam);
}
