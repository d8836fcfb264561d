#include "pageframe/PageEditPermission.h"

#include <memory>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Menu.h"
#include "mfc/View.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"

namespace {
constexpr DWORD kHostSplitPart = 2, kHostSplitPage = 0x1000000;

BOOL PageEditingForbidden() {
  int forbidden = 0;
  const CString profile = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  if (!ReadProfileInt("拆分许可", "不许可", forbidden, profile)) forbidden = 0;
  return forbidden != 0;
}

// Whether the view's page is one part of a split page, whose windows the user may rearrange.
BOOL IsEditableSplitPart(CView* view) {
  auto* page = dynamic_cast<CPageCommandView*>(view);
  if (!page) return FALSE;
  const DWORD style = page->GetHostStyle();
  return (style & kHostSplitPart) && !(style & kHostSplitPage);
}
}  // namespace

void CopyPopupMenu(CMenu* target, CMenu* source) {
  for (int i = 0; i < (int)source->GetMenuItemCount(); ++i) {
    CString text;
    source->GetMenuString(i, text, MF_BYPOSITION);
    const UINT state = source->GetMenuState(i, MF_BYPOSITION);
    if (CMenu* sub = source->GetSubMenu(i)) {
      auto copy = std::make_unique<CMenu>();
      copy->CreatePopupMenu();
      CopyPopupMenu(copy.get(), sub);
      target->AppendMenu(MF_POPUP | (state & MF_MENUBREAK), (UINT_PTR)copy->m_hMenu, text);
      copy->Detach();  // owned by the target menu now
    } else if (state & MF_SEPARATOR) {
      target->AppendMenu(MF_SEPARATOR);
    } else {
      target->AppendMenu(MF_STRING | (state & (MF_MENUBREAK | MF_GRAYED | MF_CHECKED)), source->GetMenuItemID(i), text);
    }
  }
}

int GetPageEditPermission(CMenu* menu, CView* view, BOOL force) {
  if (!menu || !menu->m_hMenu || !::IsMenu(menu->m_hMenu)) return 0;
  if (PageEditingForbidden()) return 0;
  if (!force && !IsEditableSplitPart(view)) return 1;
  // The popups are made first: a separator with nothing after it is left out.
  HMENU operationsPopup = nullptr;
  CMenu operations;
  if (operations.LoadMenu(IDR_WINDOW_OPERATIONS_MENU)) {
    if (CMenu* first = operations.GetSubMenu(0)) {
      CMenu popup;
      popup.CreatePopupMenu();
      CopyPopupMenu(&popup, first);
      operationsPopup = popup.Detach();
    }
    operations.DestroyMenu();
  }
  // The host hands over a copy of its own: the menu owns it from here.
  HMENU content = Host<CPageBarHost>().BuildContentMenu();
  if (operationsPopup || content) menu->AppendMenu(MF_SEPARATOR);
  if (operationsPopup) menu->AppendMenu(MF_POPUP, (UINT_PTR)operationsPopup, "窗口操作");
  if (content) menu->AppendMenu(MF_POPUP, (UINT_PTR)content, "插入内容");
  return 1;
}
