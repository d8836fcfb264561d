// What figures ask of their page view (menus, the right information bar, side windows), the
// right column of the page frame and the box frame that shows a figure's list.
#include "chartbase/FigureActions.h"
#include "chartbase/PublicData.h"
#include "pageframe/QvChildFrame.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/ViewCutPage.h"

namespace {

// The display settings' switch of the right information bar and the one that lets it be shown.
constexpr DWORD kInfoBarSwitch = 0x80;
constexpr DWORD kInfoBarOnSwitch = 0x20000000;

}  // namespace

INT_PTR CViewCutPage::ExecuteFigureAction(int action, void* object) {
  switch (action) {
    case FIGURE_ACTION_PANEL: {
      const INT_PTR what = (INT_PTR)object;
      if (what == FIGURE_PANEL_INDICATORS) {
        CMenu menu;
        if (!menu.CreatePopupMenu()) return 2;
        BuildIndicatorMenu(&menu);
        menu.AppendMenu(MF_STRING, 29862, "选择其他指标...");
        TrackViewMenu(&menu);
        return 2;
      }
      if (what == FIGURE_PANEL_INFO_BAR) {
        CPublicData* settings = GetPublicData();
        if (!settings) return 2;
        const BOOL on = !settings->TestSwitch(kInfoBarSwitch);
        if (on)
          settings->AddSwitches(kInfoBarSwitch, 0);
        else
          settings->RemoveSwitches(kInfoBarSwitch, 0);
        NotifyRightColumn(on ? 1 : 0, 1, 0);
        return 2;
      }
      return 0;
    }
    case FIGURE_ACTION_SIDE_WINDOW: {
      auto* side = static_cast<FigureSideWindow*>(object);
      CWnd* window = side ? side->window : nullptr;
      if (!window || !::IsWindow(window->m_hWnd)) return 0;
      switch (side->kind) {
        case 0: case 3:
          if (!window->IsWindowVisible()) {
            window->ShowWindow(SW_SHOW);
            window->EnableWindow(TRUE);
          }
          break;
        case 1:
          window->DestroyWindow();
          side->window = nullptr;
          break;
        case 4:
          window->ShowWindow(SW_HIDE);
          window->EnableWindow(FALSE);
          break;
        default:
          break;
      }
      return 0;
    }
    default:
      return 0;
  }
}

void CViewCutPage::NotifyRightColumn(int flag, int, int kind) {
  auto* frame = dynamic_cast<CQvChildFrame*>(GetPageFrame());
  if (!frame) return;
  if (!kind) kind = GetPageKind();
  // Showing waits for the settings' permission; hiding always goes through.
  CPublicData* settings = GetPublicData();
  if (flag && !(settings && settings->TestSwitch(kInfoBarOnSwitch))) return;
  frame->ShowRightColumn(flag, kind);
}

int CViewCutPage::ShowPageBox(const CStringArray* list, DWORD flags, int kind, const void* source, INT_PTR extra) {
  CCutPageBox* box = nullptr;
  if (HasOwnPageBox()) {
    if (!m_pPageBox) {
      m_pPageBox = new CCutPageBox(this, TRUE);
      m_bOwnsPageBox = TRUE;
      if (!m_pPageBox->Create(this, this, "CCutPageBox")) {
        delete m_pPageBox;
        m_pPageBox = nullptr;
        m_bOwnsPageBox = FALSE;
      }
    }
    box = m_pPageBox;
  } else if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) {
    box = link->GetBoxFrame();
  }
  if (kind == 8 || !box || !::IsWindow(box->m_hWnd)) return 0;
  if (source)
    box->SetItems(list, source, flags, this, extra);
  else if (box->IsWindowVisible())
    box->Invalidate(FALSE);
  return 1;
}
