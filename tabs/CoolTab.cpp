/*
 * Builds the tab strip, owns its entries and reads and writes its part of a page file. Ordinary
 * tabs, group tabs and right items are heap-allocated records in three arrays. Most item methods
 * first ask IsListMode: with the list box present and its style bit set, the child list box
 * supplies the lines and the selection; otherwise m_items and m_nCurrent do. CreateStrip has to
 * run before the strip can show anything, as it makes the window, then the list box, then the
 * buttons, and lays them out last. Methods that change the drawn entries invalidate the window
 * only if it exists, so a strip can be filled beforehand.
 */
#include "tabs/CoolTab.h"

#include "chartbase/PublicData.h"
#include "formula/FontItem.h"
#include "foundation/InfoRecords.h"
#include "globals/Messages.h"
#include "pages/PageSettings.h"
#include "pages/ViewCutPage.h"
#include "tabs/CoolTabButton.h"
#include "tabs/QvTabManagerView.h"
#include "uikit/SettingsListBox.h"
#include "uikit/TevButton.h"

// Dynamic creation needs a constructor callable without arguments, which the default style in the
// header provides. An object made that way has no window until CreateStrip runs.
IMPLEMENT_DYNCREATE(CTevCoolTab, CWnd)

BEGIN_MESSAGE_MAP(CTevCoolTab, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

UINT CoolTabChangeMessage() { return g_nMsgChangeActiveTab; }
UINT CoolTabRButtonUpMessage() { return g_nMsgRButtonUpActiveTab; }

namespace {

constexpr int kTabFontId = 2008;  // "Tab标签文本"

// Deletes the records but not what their data field refers to; that stays with whoever supplied
// it.
void FreeEntries(CPtrArray& entries) {
  for (INT_PTR i = entries.GetSize() - 1; i >= 0; --i) delete static_cast<CoolTabItem*>(entries[i]);
  entries.RemoveAll();
}

// Turns an index outside the array, including the -1 used for "none", into null, so callers test
// the pointer instead of the range.
CoolTabItem* EntryAt(const CPtrArray& entries, int index) {
  return index >= 0 && index < entries.GetSize() ? static_cast<CoolTabItem*>(entries[index]) : nullptr;
}

// Copies at most `limit` characters and always terminates inside the caller's buffer.
void CopyText(const CString& text, TCITEM* item) {
  if (!item->pszText || item->cchTextMax <= 0) return;
  // One place is kept for the terminator: with cchTextMax 8, a text of 10 bytes gives n = 7 and
  // the zero goes to index 7.
  const int n = min(text.GetLength(), item->cchTextMax - 1);
  memcpy(item->pszText, (LPCSTR)text, n);
  item->pszText[n] = 0;
}

// Writes only the fields whose mask bits the caller set, as a Win32 tab control does. A null item
// is accepted, which lets FindItemByKey serve callers that want just the index.
void Fill(const CoolTabItem* entry, TCITEM* item) {
  if (!item) return;
  if (item->mask & TCIF_PARAM) item->lParam = entry->data;
  if (item->mask & TCIF_TEXT) CopyText(entry->text, item);
  if (item->mask & TCIF_IMAGE) item->iImage = entry->image;
}

}  // namespace

// The font item is borrowed from the public settings and is not deleted by the strip. Without it
// StripFont returns null and measuring falls back to the font already in the device context.
CTevCoolTab::CTevCoolTab(DWORD style) : m_dwStyle(style) {
  if (CPublicData* settings = GetPublicData()) m_pFontItem = settings->GetFontItem(kTabFontId);
}

CTevCoolTab::~CTevCoolTab() {
  FreeEntries(m_groupTabs);
  FreeEntries(m_items);
  FreeEntries(m_rightItems);
  // The map owns the objects AddGroupTabs put in it. GetNextAssoc moves on before the delete, and
  // the map is emptied only after the walk.
  for (POSITION pos = m_itemObjects.GetStartPosition(); pos;) {
    DWORD key;
    CObject* object;
    m_itemObjects.GetNextAssoc(pos, key, object);
    delete object;
  }
  m_itemObjects.RemoveAll();
  if (m_pListBox) {
    if (::IsWindow(m_pListBox->m_hWnd)) m_pListBox->DestroyWindow();
    delete m_pListBox;
  }
  delete m_pCompanion;
  // Must happen in this destructor, while the object is still a CTevCoolTab and its handlers can
  // run. It also destroys the button windows, so the button objects deleted below no longer have
  // one.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  for (CCoolTabButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

// The caller owns the result, since PostNcDestroy is empty and losing the window does not free the
// object. Success is judged by the window, not by the return value of CreateStrip.
CTevCoolTab* CTevCoolTab::Create(CWnd* parent, DWORD style) {
  auto* strip = new CTevCoolTab(style);
  strip->CreateStrip(parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, (UINT)-1);
  if (!::IsWindow(strip->m_hWnd)) {
    delete strip;
    return nullptr;
  }
  return strip;
}

BOOL CTevCoolTab::CreateStrip(CWnd* parent, DWORD windowStyle, UINT id) {
  if (!parent) return FALSE;
  const BOOL made = CWnd::Create(nullptr, "", windowStyle, CRect(0, 0, 0, 0), parent, id);
  if (!made) return made;
  // A list style given to the constructor could not take effect without a window, so it is applied
  // now.
  if (m_dwStyle & COOLTAB_LISTBOX) SetListMode(TRUE);
  // The right-hand buttons, in the order of m_buttons: the tab-list arrows always (1201 never
  // shown), the others by their style bits. Widths are in units of "文" in the strip's font.
  struct Spec {
    UINT id;
    const char* text;  // the arrows and the notice carry a glyph for their image
    DWORD styleBit;    // 0: always made
    BOOL visible;
    int units;
  };
  const Spec kButtons[] = {
      {ID_COOLTAB_LIST, "▼", 0, FALSE, 1},        {ID_COOLTAB_LIST_HIDDEN, "▼", 0, FALSE, 0},
      {ID_COOLTAB_NOTIFY, "※", COOLTAB_NOTIFY_BUTTON, TRUE, 1},
      {ID_COOLTAB_PAGES, "页面", COOLTAB_PAGES_BUTTON, TRUE, 4},
      {ID_COOLTAB_ORDER, "下单", COOLTAB_ORDER_BUTTON, TRUE, 3},
      {ID_COOLTAB_PHONE, "手机炒股", COOLTAB_PHONE_BUTTON, TRUE, 5},
      {ID_COOLTAB_SETTINGS, "设置", COOLTAB_SETTINGS_BUTTON, TRUE, 3},
  };
  CSize unit(12, 12);
  {
    CClientDC dc(this);
    CFont* old = StripFont() ? dc.SelectObject(StripFont()) : nullptr;
    unit = dc.GetTextExtent("文");
    if (old) dc.SelectObject(old);
  }
  // A button that is not wanted or cannot be made leaves its slot null, so the position in
  // m_buttons keeps matching this table. The bound 7 must agree with both arrays.
  for (int i = 0; i < 7; ++i) {
    const Spec& spec = kButtons[i];
    if (spec.styleBit && !(m_dwStyle & spec.styleBit)) continue;
    auto* button = new CCoolTabButton;
    BOOL visible = spec.visible;
    // The list button is made in any case and its style bit decides only whether it is visible,
    // unlike the other bits, which decide whether the button exists.
    if (spec.id == ID_COOLTAB_LIST) visible = (m_dwStyle & COOLTAB_LIST_BUTTON) != 0;
    if (!button->Create(spec.text, WS_CHILD | (visible ? WS_VISIBLE : 0) | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this,
                        spec.id)) {
      delete button;
      continue;
    }
    button->SetFlatLook(true);
    // If "文" measures 12 by 12, the pages button with 4 units gets a preset of 48 by 12.
    button->m_rcPreset = CRect(0, 0, spec.units * unit.cx, unit.cy);
    if (spec.id == ID_COOLTAB_PAGES) button->SetSplitDropDown(true);
    if (spec.id == ID_COOLTAB_PHONE) button->LoadConfiguration(ID_COOLTAB_PHONE);
    m_buttons[i] = button;
  }
  LayoutButtons();
  return made;
}

CFont* CTevCoolTab::StripFont() const { return m_pFontItem ? m_pFontItem->font : nullptr; }

int CTevCoolTab::TextWidth(CDC* dc, const CString& text) const { return dc->GetTextExtent(text).cx; }

int CTevCoolTab::ApplyFont() {
  if (!::IsWindow(m_hWnd)) return 1;
  SendMessage(WM_SETFONT, (WPARAM)(StripFont() ? StripFont()->GetSafeHandle() : nullptr), 1);
  if (IsWindowVisible()) {
    // A new font changes the tab widths, so the old scroll position means nothing. Scrolling
    // restarts at the first tab and then moves as far as the current one needs.
    m_nFirstVisible = 0;
    EnsureVisible(m_nCurrent);
  }
  return 1;
}

// The style bit changes even when 0 is returned, for instance before the window exists;
// CreateStrip then finds the bit and calls again. Once made, the list box is only shown or hidden,
// so its lines survive a switch to drawn tabs and back.
int CTevCoolTab::SetListMode(BOOL on) {
  if (on)
    m_dwStyle |= COOLTAB_LISTBOX;
  else
    m_dwStyle &= ~COOLTAB_LISTBOX;
  if (m_pListBox) {
    if (::IsWindow(m_pListBox->m_hWnd)) m_pListBox->ShowWindow(on ? SW_SHOW : SW_HIDE);
    if (on) PlaceListBox();
    if (m_hWnd) Invalidate(FALSE);
    return 1;
  }
  if (!on || !::IsWindow(m_hWnd)) return 0;
  m_pListBox = new CQvListBoxIndex;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                      LBS_OWNERDRAWFIXED;
  if (!m_pListBox->Create(style, CRect(0, 0, 0, 0), this, ID_COOLTAB_LISTBOX)) {
    delete m_pListBox;
    // Back to null so that IsListMode stays false and the strip goes on with drawn tabs although
    // the style bit is set.
    m_pListBox = nullptr;
    return 0;
  }
  PlaceListBox();
  return 1;
}

void CTevCoolTab::PlaceListBox() {
  if (!IsListMode() || !::IsWindow(m_hWnd) || !::IsWindow(m_pListBox->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  m_pListBox->MoveWindow(&client);
}

void CTevCoolTab::SetCompanion(CTevCoolTab* companion) {
  // Setting the same companion again must do nothing, or the next line would delete the strip that
  // is being kept.
  if (companion == m_pCompanion) return;
  delete m_pCompanion;
  m_pCompanion = companion;
  // A new companion counts as hidden, and CalcSize leaves out its height, until ShowCompanion is
  // called.
  m_bCompanionShown = FALSE;
}

void CTevCoolTab::ShowCompanion(BOOL show, CWnd* pageView) {
  if (!m_pCompanion) return;
  m_bCompanionShown = show ? TRUE : FALSE;
  if (::IsWindow(m_pCompanion->m_hWnd)) {
    const BOOL visible = m_pCompanion->IsWindowVisible();
    // Both sides are reduced to 0 or 1 first, because two true BOOL values may differ as numbers.
    if ((visible != 0) != (show != 0)) m_pCompanion->ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_pCompanion->EnableWindow(show);
  }
  if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, pageView))
    if (::IsWindow(view->m_hWnd)) view->RelayoutPage(CRect(0, 0, 0, 0), -1);
}

int CTevCoolTab::GetCurSel() const {
  // LB_GETCURSEL yields -1 without a selection, the same value m_nCurrent uses for none.
  if (IsListMode()) return (int)m_pListBox->SendMessage(LB_GETCURSEL);
  return m_nCurrent;
}

int CTevCoolTab::GetItemCount() const {
  if (IsListMode()) return (int)m_pListBox->SendMessage(LB_GETCOUNT);
  return (int)m_items.GetSize();
}

int CTevCoolTab::InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM data, short options) {
  if (IsListMode()) {
    // The list box keeps a copy of the caller's 256-byte record.
    if (data) m_pListBox->AddItem(reinterpret_cast<const void*>(data));
    return GetItemCount() - 1;
  }
  // A group tab goes to the end of its own array, and index merely comes back as the result. If a
  // group tab or right item already has the same key and the same text, ignoring case, nothing is
  // added and 0 is returned.
  if (mask & COOLTAB_GROUP) {
    const CString name = text ? text : "";
    for (CPtrArray* entries : {&m_groupTabs, &m_rightItems})
      for (INT_PTR i = 0; i < entries->GetSize(); ++i) {
        auto* entry = static_cast<CoolTabItem*>(entries->GetAt(i));
        if (entry->image == image && entry->text.CompareNoCase(name) == 0) return 0;
      }
    auto* entry = new CoolTabItem;
    entry->text = name;
    entry->image = image;
    entry->data = data;
    entry->options = options;
    m_groupTabs.Add(entry);
    if (m_hWnd) Invalidate(FALSE);
    return index;
  }
  // An index past the end would leave holes; an insertion outside the items appends.
  if (index < 0 || index > (int)m_items.GetSize()) index = (int)m_items.GetSize();
  auto* entry = new CoolTabItem;
  entry->mask = mask;
  entry->text = text ? text : "";
  entry->image = image;
  entry->data = data;
  entry->options = options;
  m_items.InsertAt(index, entry);
  if (m_hWnd) Invalidate(FALSE);
  return index;
}

int CTevCoolTab::SetCurSel(int index, BOOL force) {
  if (IsListMode()) {
    m_pListBox->SetCurSel(index);
    return index;
  }
  // Choosing the current item again gives -1 unless forced; otherwise the index comes back. List
  // mode has no such check.
  if (!force && index == m_nCurrent) return -1;
  m_nCurrent = (short)index;
  EnsureVisible(index);
  return index;
}

CoolTabItem* CTevCoolTab::GetItemPtr(int index) const { return IsListMode() ? nullptr : EntryAt(m_items, index); }
CoolTabItem* CTevCoolTab::GetGroupTab(int index) const { return EntryAt(m_groupTabs, index); }

BOOL CTevCoolTab::GetItem(int index, TCITEM* item) const {
  if (IsListMode()) {
    // Only the data: the line's record.
    if (!item || !(item->mask & TCIF_PARAM) || index < 0 || index >= GetItemCount()) return FALSE;
    item->lParam = (LPARAM)m_pListBox->SendMessage(LB_GETITEMDATA, (WPARAM)index);
    return TRUE;
  }
  CoolTabItem* entry = GetItemPtr(index);
  if (!entry || !item) return FALSE;
  Fill(entry, item);
  return TRUE;
}

int CTevCoolTab::FindItemByKey(int image, TCITEM* item) const {
  if (IsListMode()) return -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemPtr(i)->image == image) {
      Fill(GetItemPtr(i), item);
      return i;
    }
  return -1;
}

int CTevCoolTab::FindItemByData(LPARAM data) const {
  // The list box holds copies, never the callers' records.
  if (IsListMode()) return -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemPtr(i)->data == data) return i;
  return -1;
}

int CTevCoolTab::FindItemByText(LPCSTR text) const {
  if (!text || IsListMode()) return -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemPtr(i)->text.CompareNoCase(text) == 0) return i;
  return -1;
}

// Fails in list mode, where GetItemPtr is null. Fields without their mask bit keep their value.
BOOL CTevCoolTab::SetItem(int index, const TCITEM* item) {
  CoolTabItem* entry = GetItemPtr(index);
  if (!entry || !item) return FALSE;
  if (item->mask & TCIF_PARAM) entry->data = item->lParam;
  if (item->mask & TCIF_TEXT) {
    CString text;
    if (item->pszText) {
      // The caller's length bounds the read; a text ends at its terminator before that.
      const int limit = max(item->cchTextMax, 0);
      // cchTextMax counts here: with 4, "ABCDEF" becomes "ABCD", and with 0 or less the text is
      // empty and turns into "未知" below.
      text = CString(item->pszText, (int)strnlen(item->pszText, limit));
    }
    entry->text = text.IsEmpty() ? CString("未知") : text;
    if (m_hWnd) Invalidate(FALSE);
  }
  if (item->mask & TCIF_IMAGE) entry->image = item->iImage;
  return TRUE;
}

// Renames the first group tab or right item with this key; ordinary tabs are not searched.
BOOL CTevCoolTab::SetItemText(int key, LPCSTR text) {
  for (CPtrArray* entries : {&m_groupTabs, &m_rightItems})
    for (INT_PTR i = 0; i < entries->GetSize(); ++i) {
      auto* entry = static_cast<CoolTabItem*>(entries->GetAt(i));
      if (entry->image != key) continue;
      entry->text = text ? text : "";
      if (m_hWnd) Invalidate(FALSE);
      return TRUE;
    }
  return FALSE;
}

BOOL CTevCoolTab::DeleteItem(int index) {
  CoolTabItem* entry = GetItemPtr(index);
  if (!entry) return FALSE;
  m_items.RemoveAt(index);
  delete entry;
  // The hover index may now lie past the end, as when the last tab was under the mouse.
  if (m_nHover >= GetItemCount()) m_nHover = -1;
  if (m_hWnd) Invalidate(FALSE);
  return TRUE;
}

// Group tabs and right items stay; RemoveAllGroupTabs clears the former.
BOOL CTevCoolTab::DeleteAllItems() {
  if (IsListMode()) {
    m_pListBox->ResetContent();
    return TRUE;
  }
  m_nCurrent = -1;
  m_nHover = -1;
  m_nFirstVisible = 0;
  FreeEntries(m_items);
  if (m_hWnd) Invalidate(FALSE);
  return TRUE;
}

void CTevCoolTab::RemoveAllGroupTabs() {
  FreeEntries(m_groupTabs);
  if (m_hWnd) Invalidate(FALSE);
}

// Takes ownership of object in every case: it is either stored or deleted before the return, so
// the caller must not rely on it afterwards.
void CTevCoolTab::AddGroupTabs(DWORD flags, CObject* object) {
  struct Entry {
    DWORD flag;
    const char* text;
    int icon;
    bool right;
  };
  // 0x8 is the futures tab of the outer markets: its menu opens the 0x5000 class.
  static const Entry kEntries[] = {
      {0x1, "沪深", -1, false},   {0x2, "港股", -1, false},   {0x8, "期货", -1, false},
      {0x10, "外汇", -1, false},  {0x20, "板块", -1, false},  {0x40, "自定", -1, false},
      {0x80, "排名", -1, false},  {0x1000, "^", -1, false},   {0x4000, "操", 43, true},
      {0x400000, "原", 45, true}, {0x200000, "大", 102, true}, {0x2000, "关", 49, true},
  };
  auto hasKey = [&](int key) {
    for (CPtrArray* entries : {&m_groupTabs, &m_rightItems})
      for (INT_PTR i = 0; i < entries->GetSize(); ++i)
        if (static_cast<CoolTabItem*>(entries->GetAt(i))->image == key) return true;
    return false;
  };
  for (const Entry& e : kEntries) {
    // The flag doubles as the entry's key, so repeated calls add only what is new. Flags 0x3
    // followed by 0x6 add "沪深" and "港股", and the second call adds nothing, 0x4 having no entry.
    if (!(flags & e.flag) || hasKey((int)e.flag)) continue;
    auto* entry = new CoolTabItem;
    entry->text = e.text;
    entry->image = (int)e.flag;
    entry->icon = e.icon;
    if (e.flag == 0x1 && (flags & COOLTAB_EXCLUDE_KINDS)) entry->mask = COOLTAB_EXCLUDE_KINDS;
    (e.right ? m_rightItems : m_groupTabs).Add(entry);
  }
  if (object) {
    // The objects of "原" and "大", kept under their flags; a second one is not taken.
    CObject* present = nullptr;
    // One call stores one object: with both flags set it goes under 0x400000.
    const DWORD key = (flags & 0x400000) ? 0x400000 : (flags & 0x200000) ? 0x200000 : 0;
    if (key && !m_itemObjects.Lookup(key, present))
      m_itemObjects.SetAt(key, object);
    else
      delete object;
  }
  if (m_hWnd) Invalidate(FALSE);
}

// Negative bounds stand for the whole list. The menu only selects; the id is returned for the
// caller to act on.
UINT CTevCoolTab::ChooseTabByMenu(int first, int end) {
  if (first < 0) first = 0;
  if (end < 0 || end > GetItemCount()) end = GetItemCount();
  CTevMenu menu;
  menu.CreatePopupMenu();
  const int current = GetCurSel();
  for (int i = first; i < end; ++i) {
    CString line;
    line.Format("%i、%s", i + 1, (LPCSTR)ItemText(i));
    // Ids start at 1 because TrackPopupMenu returns 0 when the menu is dismissed. Choosing "4、"
    // returns 4 and selects index 3.
    menu.AppendMenu(MF_STRING | (i == current ? MF_CHECKED : 0), i + 1, line);
  }
  CPoint at;
  GetCursorPos(&at);
  const UINT chosen = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, this);
  if (chosen > 0 && (int)chosen <= GetItemCount()) {
    if (IsListMode()) {
      m_pListBox->SetCurSel((int)chosen - 1);
    } else {
      m_nCurrent = (short)(chosen - 1);
      EnsureVisible(m_nCurrent);
    }
  }
  return chosen;
}

CString CTevCoolTab::ItemText(int index) const {
  if (!IsListMode()) {
    CoolTabItem* entry = GetItemPtr(index);
    return entry ? entry->text : CString();
  }
  // A line's record starts with its title, as the list box draws it.
  const char* record = reinterpret_cast<const char*>(m_pListBox->SendMessage(LB_GETITEMDATA, (WPARAM)index));
  if (!record || record == reinterpret_cast<const char*>(-1)) return CString();
  const InfoItem* info = reinterpret_cast<const InfoItem*>(record);
  return CString(info->szTitle, (int)strnlen(info->szTitle, sizeof info->szTitle));
}

CSize CTevCoolTab::CalcSize() {
  if (IsListMode()) return CSize(-1, -1);
  // A strip without a window is measured on the desktop's device context, so its size is known
  // before creation.
  CClientDC dc(m_hWnd ? this : CWnd::GetDesktopWindow());
  CFont* old = StripFont() ? dc.SelectObject(StripFont()) : nullptr;
  const CSize a = dc.GetTextExtent("A");
  if (old) dc.SelectObject(old);
  int width = a.cx + 1;
  int height = a.cy + 4;
  if (m_dwStyle & COOLTAB_MULTIROW) {
    const int limit = GetSystemMetrics(SM_CXSCREEN) <= 800 ? 9 : 12;
    m_nRows = GetItemCount() > limit ? 2 : 1;
    // If "A" is 16 high, height is 20 here, giving 50 for the multi-row style and 25 for a single
    // row. The multi-row height is the same whether m_nRows came out as 1 or 2.
    height = height / 2 + 2 * height;
  } else {
    m_nRows = 1;
    height = height + height / 4;
  }
  if (m_pCompanion && m_bCompanionShown) height += m_pCompanion->CalcSize().cy;
  return CSize(width, height);
}

// Gives the strip's size plus a fifth of its height, so 25 becomes 30, placed at the origin.
// Without entries of any kind the rectangle is empty.
BOOL CTevCoolTab::CalcTabsRect(int, RECT* rect) {
  if (!rect) return FALSE;
  if (m_groupTabs.GetSize() == 0 && m_items.GetSize() == 0 && m_rightItems.GetSize() == 0) {
    ::SetRectEmpty(rect);
    return FALSE;
  }
  const CSize size = CalcSize();
  ::SetRect(rect, 0, 0, size.cx, size.cy + size.cy / 5);
  return TRUE;
}

// Every tab but the current one is written; under a tab-hosting view each such tab's page writes
// its own record after it, so that a page file brings back every page the view hosted.
void CTevCoolTab::Serialize(CArchive& ar) {
  auto* host = DYNAMIC_DOWNCAST(CQvTabManagerView, GetParent());
  if (ar.IsStoring()) {
    const BYTE has = GetItemCount() > 1 ? 1 : 0;
    ar << has;
    if (!has) return;
    // Must equal the number of records the loop writes: four tabs with one current give 3, but 4
    // when m_nCurrent is -1.
    const int count = GetItemCount() - (m_nCurrent >= 0 && m_nCurrent < GetItemCount() ? 1 : 0);
    ar << count;
    for (int i = 0; i < GetItemCount(); ++i) {
      if (i == m_nCurrent) continue;
      CoolTabItem* item = GetItemPtr(i);
      ar << (item ? item->text : CString());
      // Only a page the view itself hosts is taken for one (other owners keep other data here),
      // and only of a class a page file may name: any other would make the file unreadable.
      CWnd* window = item ? reinterpret_cast<CWnd*>(item->data) : nullptr;
      // FindPageIndex comes first because data may be something other than a window, and
      // DYNAMIC_DOWNCAST reads the object it is given.
      auto* page = host && window && host->FindPageIndex(window) >= 0 ? DYNAMIC_DOWNCAST(CViewCutPage, window) : nullptr;
      if (page && !FindViewClassByName(page->GetRuntimeClass()->m_lpszClassName)) page = nullptr;
      ar << (BYTE)(page ? 1 : 0);
      if (page) page->SerializeHostedPage(ar);
    }
    return;
  }
  BYTE has = 0;
  ar >> has;
  if (!has) return;
  int count = 0;
  ar >> count;
  for (int i = 0; i < count; ++i) {
    CString text;
    BYTE hosted = 0;
    ar >> text >> hosted;
    // The text of a tab without a page is read only to get past it; no tab is inserted here.
    if (!hosted) continue;
    // A hosted page's record has no length: without the view to read it the rest cannot be found.
    if (!host) AfxThrowArchiveException(CArchiveException::badIndex);
    // The page comes back under the caption it had (it is made as "未知").
    CWnd* page = host->SerializeHostedPage(ar);
    if (page && page != host && !text.IsEmpty()) host->SetPageCaption(text, page);
  }
}
