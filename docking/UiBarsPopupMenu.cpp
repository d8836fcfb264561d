// The bars context menu shared by bars, floating frames, the MDI client, chevrons and the status bar.
#include "docking/UiBarsPopupMenu.h"

#include "docking/CommandManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiControlBar.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupMenuWnd.h"

namespace {

// Gives the bar's title to the command of its id in the frame's profile, so the item shows it.
void UpdateBarCommand(CFrameWnd* pFrame, UINT nID, const CString& sTitle) {
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(AfxHwndOf(pFrame));
  // Commands are kept per profile, so a frame without one has nothing to update.
  if (!profile) return;
  if (CUiCommandItem* item = cm->FindCommand(profile, nID)) {
    item->m_sMenuText = sTitle;
    return;
  }
  CUiCommandItem tmpl(nID);
  tmpl.m_sMenuText = sTitle;
  cm->SetupCommand(profile, tmpl, false);
}

bool IsSeparatorAt(CUiPopupMenuWnd* pPopup, int nIndex) { return pPopup->GetItem(nIndex).IsSeparator(); }

}  // namespace

// Fails only on a null popup. True does not mean that items were added, so the caller has to check
// the count before showing the menu.
bool FillBarsPopupMenu(CFrameWnd* pFrame, CUiPopupMenuWnd* pPopup, int nEventKind, CControlBar* pBarEventSource,
                       UINT nMsg, void* pEventParam) {
  if (!pPopup) return false;
  CUiPopupMenuEventData event((SHORT)nEventKind, pPopup, pBarEventSource, CPoint(-1, -1), nMsg, pEventParam);
  // A true result from this first notification skips the bar list, but the tidying and the second
  // notification below still run.
  if (!event.Notify(false) && pFrame && AfxHwndOf(pFrame)) {
    std::vector<CControlBar*> bars;
    CUiControlBar::EnumFrameBars(pFrame, bars, 0x7FFF);  // every kind of bar
    bool oleActive = CUiControlBar::IsOleInPlaceActive(pFrame);
    CUiControlBar* pPrevAdded = nullptr;
    for (CControlBar* pBar : bars) {
      if (!pBar || !::IsWindow(AfxHwndOf(pBar)) || !pBar->IsKindOf(RUNTIME_CLASS(CUiControlBar))) continue;
      if (IsUiKindOf(pBar, "CUiDynControlBar")) continue;
      if (pBar->m_nStateFlags & CControlBar::tempHide) continue;
      if (oleActive && (pBar->m_dwStyle & CBRS_HIDE_INPLACE)) continue;
      CString title;
      pBar->GetWindowText(title);
      if (title.IsEmpty()) continue;
      auto* bar = (CUiControlBar*)pBar;
      // The group break goes in before AppendToBarsMenu tells whether the bar adds an item, so
      // bars that add none can leave breaks side by side; the loop below merges them.
      if (pPrevAdded && pPrevAdded->IsFixedDocking() != bar->IsFixedDocking()) pPopup->InsertItem(0);
      UpdateBarCommand(pFrame, (UINT)bar->GetDlgCtrlID(), title);
      if (bar->AppendToBarsMenu(pPopup)) pPrevAdded = bar;
    }
  }
  // The index stays put after a removal because the next item slides into it: A, sep, sep, B loses
  // the item at 2, then B is tested at 2.
  for (int i = 1; i < pPopup->GetItemCount();) {
    if (IsSeparatorAt(pPopup, i) && IsSeparatorAt(pPopup, i - 1))
      pPopup->RemoveItem(i);
    else
      ++i;
  }
  event.Notify(true);
  // Trimmed after the second notification, so a handler can still append its own items behind a
  // closing separator.
  int last = pPopup->GetItemCount() - 1;
  if (last >= 0 && IsSeparatorAt(pPopup, last)) pPopup->RemoveItem(last);
  return true;
}
