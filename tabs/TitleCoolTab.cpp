/*
 * Lets the information page drive a cool tab strip through the CTitleStrip interface.
 * BindTitleCoolTab installs the factory, which must happen before a strip is asked for; a strip it
 * makes lives until Destroy. Calls go down to CTevCoolTab, and change notices come back through
 * Tell, which rewraps them for the parent.
 */
#include "tabs/TitleCoolTab.h"

#include "chartbase/PublicData.h"
#include "globals/Messages.h"
#include "uikit/SettingsListBox.h"

CTitleCoolTab::CTitleCoolTab(DWORD style) : CTevCoolTab(style) {
  if (CPublicData* settings = GetPublicData()) SetStyleTable(settings->GetFontItem(INFO_FONT));
}

int CTitleCoolTab::InsertItem(LPCSTR text, void* data) {
  return CTevCoolTab::InsertItem(TCIF_TEXT | TCIF_PARAM, CTevCoolTab::GetItemCount(), text, -1, (LPARAM)data);
}

void* CTitleCoolTab::GetItemData(int index) {
  TCITEM item{};
  item.mask = TCIF_PARAM;
  // Null can mean a failed lookup, a stored -1 or a stored null; callers cannot tell them apart.
  if (!GetItem(index, &item) || item.lParam == -1) return nullptr;
  return reinterpret_cast<void*>(item.lParam);
}

void CTitleCoolTab::SetCurSel(int index, BOOL force) {
  CTevCoolTab::SetCurSel(index, TRUE);
  if (m_hWnd) Invalidate(FALSE);
  // force decides only this notice; the base call above gets TRUE either way.
  if (force) Tell(CoolTabChangeMessage(), (WPARAM)index, COOLTAB_CHOSEN);
}

CListBox* CTitleCoolTab::GetListBox() { return CTevCoolTab::GetListBox(); }

void CTitleCoolTab::Destroy() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
  // The object must come from new, and nothing may use it after this.
  delete this;
}

LRESULT CTitleCoolTab::Tell(UINT message, WPARAM wParam, int code) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  if (message != CoolTabChangeMessage()) return CTevCoolTab::Tell(message, wParam, code);
  // Chosen and double-clicked tabs come by index, group tabs and right items by their entry, whose
  // key says which part of the strip it is.
  TitleStripHit hit{STRIP_HIT_NONE, -1};
  int titleCode = code;
  switch (code) {
    case COOLTAB_CHOSEN:
    case COOLTAB_DBLCLK:
      hit = {STRIP_HIT_TAB, (int)wParam};
      // A double click is passed on as a plain choice: tab 2 gives {STRIP_HIT_TAB, 2} and
      // STRIP_CHOSEN both times.
      titleCode = STRIP_CHOSEN;
      break;
    case COOLTAB_GROUP_CLICK:
    case COOLTAB_GROUP_RCLICK:
    case COOLTAB_HOVER:
      if (const auto* entry = reinterpret_cast<const CoolTabItem*>(wParam)) hit = {entry->image, -1};
      break;
    default:
      break;
  }
  // Notice and hit are on the stack, so the parent may use them only during SendMessage.
  TitleStripNotice notice{titleCode, this, &hit};
  return parent->SendMessage(message, wParam, (LPARAM)&notice);
}

void BindTitleCoolTab() {
  GetTitleStripServices().createTitleStrip = [](DWORD style, const RECT& rect, CWnd* parent) -> CTitleStrip* {
    if (!parent) return nullptr;
    auto* strip = new CTitleCoolTab(style | COOLTAB_DARK);
    if (!strip->CreateStrip(parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, (UINT)-1)) {
      delete strip;
      return nullptr;
    }
    strip->MoveWindow(&rect, FALSE);
    return strip;
  };
}
