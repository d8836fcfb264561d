/*
 * Runs a docked bar whose tab strip switches between a plug-in's formula tree and an information
 * tree filled from an ini file. OnCreate makes the strip before the pages, and each tab's item
 * parameter holds its page pointer, so tab clicks and key requests both end in ShowPage and then
 * RecalcLayout. Item data lives in the bar's handle-to-record map or in the hooked tree control, a
 * mode fixed when the tree is created. Records must be cleared before their items are deleted. A
 * completed file packet rebuilds the tree, and hover tips start a timer that opens a preview.
 */
#include "app/DlgToolBarInfoTree.h"

#include "app/BarServices.h"
#include "app/DlgToolBarBase.h"
#include "app/CompanionDlls.h"
#include "app/DlgToolBars.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoPaths.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr UINT kInfoTreeId = 1001;
constexpr UINT kTabStripId = 1002;
// OnTimer handles only this id and passes other timers to the base class.
constexpr UINT_PTR kHoverTimer = 11111;
// Default folder for items added without a folder name. BuildTree spares the root item with this
// text, so added items outlive a reload.
const char kMyInfo[] = "我的资讯";

// A simple pop-up window showing the preview text; the information prompt window takes its place
// when the information browsing windows are in.
class CPreviewPopup : public CWnd {
public:
  // Opens 12 pixels right of and below the cursor, so the popup does not cover the spot being
  // pointed at.
  BOOL Open(CWnd* parent, LPCSTR text) {
    m_text = text;
    CPoint at;
    ::GetCursorPos(&at);
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP | WS_BORDER | WS_VISIBLE, at.x + 12, at.y + 12,
                    320, 60, AfxHwndOf(parent), nullptr);
  }
  // The popup is freed together with its window, so it has to be allocated with new.
  void PostNcDestroy() override { delete this; }

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(r);
    dc.FillSolidRect(r, ::GetSysColor(COLOR_INFOBK));
    r.DeflateRect(4, 4);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(m_text, r, DT_WORDBREAK);
  }
  CString m_text;
};

BEGIN_MESSAGE_MAP(CPreviewPopup, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

}  // namespace

// One map shared by every bar, built on the first call. An item whose text is not a key here gets
// no preview.
CMapStringToString& GetInfoServiceItemMap() {
  static CMapStringToString map;
  return map;
}

BEGIN_MESSAGE_MAP(CDlgToolBarInfoTree, CUiControlBarTev)
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_NOTIFY_EX(TCN_SELCHANGE, kTabStripId, OnTabSelChange)
  ON_NOTIFY_EX(TVN_GETINFOTIPA, kInfoTreeId, OnGetInfoTip)
END_MESSAGE_MAP()

CDlgToolBarInfoTree::CDlgToolBarInfoTree() = default;

// Records are freed through the map, because the tree's items can no longer be walked once its
// window is gone. The formula tree is not deleted: its window comes from the plug-in, while the
// information tree, even one made by the hook, belongs to the bar.
CDlgToolBarInfoTree::~CDlgToolBarInfoTree() {
  for (POSITION pos = m_records.GetStartPosition(); pos;) {
    void* key;
    void* value;
    m_records.GetNextAssoc(pos, key, value);
    delete (InfoTreeItemRecord*)value;
  }
  delete m_infoTree;
  delete m_tabs;
}

// Returns the bar already in the table while its window lives, otherwise a new one, or null when
// creation fails.
CDlgToolBarInfoTree* CDlgToolBarInfoTree::CreateInfoTreeBar(CFrameWnd* frame, CMapWordToPtr* map) {
  return FindOrCreateTableBar<CDlgToolBarInfoTree>(frame, map, BAR_ID_INFO_TREE, 0x5040143C | CBRS_ALIGN_LEFT, 0x5000);
}

BOOL CDlgToolBarInfoTree::EraseBackground(CDC* dc) { return FillTableBarBackground(this, dc); }

// Paints a 20-pixel band with two outlined 10-pixel squares at its right end. For a right edge of
// 127 they span 97 to 107 and 112 to 122.
void CDlgToolBarInfoTree::DrawCaptionDecoration(CDC* dc, const CRect& rect) {
  CRect band(rect.left, rect.top, rect.right, rect.top + 20);
  dc->FillSolidRect(band, RGB(132, 130, 132));
  CBrush cyan(RGB(0, 64, 64));
  dc->FrameRect(CRect(band.right - 30, band.top + 5, band.right - 20, band.top + 15), &cyan);
  dc->FrameRect(CRect(band.right - 15, band.top + 5, band.right - 5, band.top + 15), &cyan);
}

void CDlgToolBarInfoTree::ApplyColours() {
  CPublicData* pd = GetPublicData();
  auto colour = [&](CWnd* w) {
    // The formula page is a CWnd obtained from a window handle, so it passes this cast only if
    // that handle is already bound to a CTreeCtrl object. Null pages and other window classes are
    // left as they are.
    auto* tree = dynamic_cast<CTreeCtrl*>(w);
    if (tree == nullptr || !::IsWindow(AfxHwndOf(tree))) return;
    ColorSetting* back = pd->GetColorItem(69);
    ColorSetting* text = pd->GetColorItem(70);
    tree->SetBkColor(back ? back->color : RGB(255, 255, 255));
    tree->SetTextColor(text ? text->color : ::GetSysColor(COLOR_BTNTEXT));
    if (CFontItem* font = pd->GetFontItem(2009); font && font->font) tree->SetFont(font->font);
  };
  colour(m_infoTree);
  colour(m_formulaTree);
}

// Hides nothing itself; it sends the command to the active child frame and does nothing when there
// is none.
void CDlgToolBarInfoTree::Close() {
  if (CWnd* frame = BarActiveChildFrame()) frame->SendMessage(WM_COMMAND, 28508, 0);
}

int CDlgToolBarInfoTree::OnCreate(LPCREATESTRUCT cs) {
  if (CUiControlBarTev::OnCreate(cs) == -1) return -1;
  // The strip has to exist before the pages are added, because both add methods insert a tab only
  // when m_tabs is set.
  m_tabs = new CTabCtrl;
  m_tabs->Create(WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER, CRect(0, 0, 0, 0), this, kTabStripId);
  if (CFontItem* font = GetPublicData()->GetFontItem(2008); font && font->font) m_tabs->SetFont(font->font);
  if (CWnd* formula = AddFormulaPage()) ShowPage(formula, FALSE);
  // The information page is on unless the profile holds 0 for this switch; a missing entry counts
  // as 1.
  if (::GetPrivateProfileInt("资讯开关", "资讯开关", 1, GetProfileIniPath()) != 0) AddInfoPage();
  if (m_infoTree) ShowPage(m_infoTree, FALSE);
  m_tabs->SetCurSel(0);
  // The calls above only enabled pages and set the current one. This one passes TRUE, so the first
  // tab's page is shown and the others hidden.
  if (m_tabs->GetItemCount() > 0) {
    TCITEM item{};
    item.mask = TCIF_PARAM;
    m_tabs->GetItem(0, &item);
    ShowPage((CWnd*)item.lParam, TRUE);
  }
  // Registered last, so that a notice finds the pages already built. OnDestroy undoes it.
  if (GetBarServices().registerCommDataWindow) GetBarServices().registerCommDataWindow(this);
  return 0;
}

// Safe to repeat: a page already made is returned without asking the plug-in again. Null means no
// plug-in or no usable window.
CWnd* CDlgToolBarInfoTree::AddFormulaPage() {
  if (g_pRuziZevDll == nullptr || m_formulaTree) return m_formulaTree;
  struct {
    int flags;
    HWND owner;
  } request{1024, m_hWnd};
  HWND tree = g_pRuziZevDll->OpenExpress(0, &request);
  if (tree == nullptr || !::IsWindow(tree)) return nullptr;
  m_formulaTree = CWnd::FromHandle(tree);
  m_pages.Add(m_formulaTree);
  if (m_tabs) {
    ApplyColours();
    m_tabs->InsertItem(TCIF_TEXT | TCIF_PARAM, m_tabs->GetItemCount(), "公式", 0, (LPARAM)m_formulaTree);
  }
  return m_formulaTree;
}

// Bind the hooks before the first AddInfoPage call, which decides the record mode once. The make,
// fill and free hooks must then stay bound, since BuildTree calls fillInfoTree without testing it.
InfoTreeBarHooks& GetInfoTreeBarHooks() {
  static InfoTreeBarHooks hooks;
  return hooks;
}

// The first call creates the tree and its tab; a later call only refills it. Unlike a bare
// BuildTree, it empties the whole tree first, including the folder of added items.
CTreeCtrl* CDlgToolBarInfoTree::AddInfoPage() {
  if (m_infoTree == nullptr) {
    const InfoTreeBarHooks& hooks = GetInfoTreeBarHooks();
    // Three hooks are needed together: a hooked tree that could not be filled or freed would be
    // unusable, so one missing hook selects the plain tree.
    m_bOwnTreeRecords = !(hooks.makeInfoTree && hooks.fillInfoTree && hooks.freeInfoItems);
    m_infoTree = m_bOwnTreeRecords ? new CTreeCtrl : hooks.makeInfoTree();
    m_infoTree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_INFOTIP,
                       CRect(0, 0, 0, 0), this, kInfoTreeId);
    if (CImageList* images = GetPublicData()->GetImageList()) m_infoTree->SetImageList(images, TVSIL_NORMAL);
    ApplyColours();
    m_pages.Add(m_infoTree);
    if (m_tabs) m_tabs->InsertItem(TCIF_TEXT | TCIF_PARAM, m_tabs->GetItemCount(), "资讯", 0, (LPARAM)m_infoTree);
  }
  ClearRecords(m_infoTree, nullptr);
  m_infoTree->DeleteAllItems();
  BuildTree(m_infoTree, "InfoTree.ini", nullptr);
  return m_infoTree;
}

InfoTreeItemRecord* CDlgToolBarInfoTree::GetRecord(HTREEITEM item) const {
  void* value = nullptr;
  return m_records.Lookup(item, value) ? (InfoTreeItemRecord*)value : nullptr;
}

// Takes ownership of the record. Any record already stored for the handle is deleted first, so
// never pass the one currently attached.
void CDlgToolBarInfoTree::AttachRecord(HTREEITEM item, InfoTreeItemRecord* record) {
  if (InfoTreeItemRecord* old = GetRecord(item)) delete old;
  m_records.SetAt(item, record);
}

// Frees the records of an item and everything under it (of the whole tree for null).
void CDlgToolBarInfoTree::ClearRecords(CTreeCtrl* tree, HTREEITEM item) {
  if (tree == nullptr) return;
  // The hook needs the items still in place. The walk below runs in this mode too, because
  // AddTreeItem stores a record in the map when attachInfoItem is unbound.
  if (tree == m_infoTree && !m_bOwnTreeRecords && GetInfoTreeBarHooks().freeInfoItems)
    GetInfoTreeBarHooks().freeInfoItems(tree, item);
  HTREEITEM child = item ? tree->GetChildItem(item) : tree->GetRootItem();
  // Iterative walk: a tree built from a file may be deep.
  CPtrArray pending;
  for (; child; child = tree->GetNextSiblingItem(child)) pending.Add(child);
  if (item) pending.Add(item);
  while (pending.GetSize() > 0) {
    HTREEITEM next = (HTREEITEM)pending[pending.GetSize() - 1];
    pending.RemoveAt(pending.GetSize() - 1);
    // The starting item's children were queued above, so they are not queued again. For item X
    // with children A and B, and A1 under A, the order is X, B, A, A1.
    if (next != item)
      for (HTREEITEM c = tree->GetChildItem(next); c; c = tree->GetNextSiblingItem(c)) pending.Add(c);
    if (InfoTreeItemRecord* r = GetRecord(next)) {
      delete r;
      m_records.RemoveKey(next);
    }
  }
}

// Searches one level only and returns the first match; a null parent means the root items.
HTREEITEM CDlgToolBarInfoTree::FindChildItem(CTreeCtrl* tree, LPCSTR name, HTREEITEM parent) {
  for (HTREEITEM c = parent ? tree->GetChildItem(parent) : tree->GetRootItem(); c; c = tree->GetNextSiblingItem(c))
    if (tree->GetItemText(c).CompareNoCase(name) == 0) return c;
  return nullptr;
}

// Writes `last` only when this function inserts a leaf itself. It stays untouched when the hook
// fills the tree or the file yields no items, so callers should initialise it.
void CDlgToolBarInfoTree::BuildTree(CTreeCtrl* tree, LPCSTR iniName, HTREEITEM* last) {
  const CString path = GetSpecialPath(SF_SETTING) + iniName;
  if (tree == nullptr) return;
  CStringArray sections;
  ReadIniNames(nullptr, sections, path, nullptr);
  for (HTREEITEM top = tree->GetRootItem(); top;) {
    // The next sibling is read before the deletion, which would invalidate the current handle.
    HTREEITEM next = tree->GetNextSiblingItem(top);
    if (tree->GetItemText(top).CompareNoCase(kMyInfo) != 0) {
      ClearRecords(tree, top);
      tree->DeleteItem(top);
    }
    top = next;
  }
  HTREEITEM lastInserted = nullptr;
  // The hook does the whole filling; emptying the section list makes the loop below do nothing.
  if (tree == m_infoTree && !m_bOwnTreeRecords) {
    GetInfoTreeBarHooks().fillInfoTree(tree, path);
    sections.RemoveAll();
  }
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    CString section = sections[s];
    section.Trim();
    if (section.IsEmpty() || IsInfoMenuEntry(section)) continue;
    CStringArray levels;
    SplitStringByText(section, "-", levels);
    HTREEITEM parent = nullptr;
    INT_PTR level = 0;
    // Follows the folders that already exist and stops at the first missing one; the next loop
    // creates the rest. With "a-b" present, section "a-b-c" adds only "c".
    for (; level < levels.GetSize(); ++level) {
      HTREEITEM found = FindChildItem(tree, levels[level], parent);
      if (found == nullptr) break;
      parent = found;
    }
    for (; level < levels.GetSize(); ++level)
      parent = tree->InsertItem(levels[level], 9, 9, parent ? parent : TVI_ROOT, TVI_LAST);
    if (parent == nullptr) continue;
    CStringArray keys;
    // Uses the untrimmed section name, since that is the name the file listed.
    ReadIniNames(sections[s], keys, path, nullptr);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      // Keys starting with this text are separators, not items.
      if (keys[k].Find("菜单分割条") == 0) continue;
      CString value;
      if (!ReadIniString(sections[s], keys[k], value, path, nullptr) || value.IsEmpty()) continue;
      CStringArray parts;
      if (SplitStringByText(value, ";", parts) < 2) continue;
      HTREEITEM item = tree->InsertItem(keys[k], 2, 2, parent, TVI_LAST);
      lastInserted = item;
      if (last) *last = item;
      auto* record = new InfoTreeItemRecord;
      // The value "abc;url" gives target "abc" and kind 6, "abc;1" gives kind 4, and an empty type
      // gives 0xFF. A value with no second part was skipped above.
      record->kind = parts[1].IsEmpty() ? 0xFF : parts[1].CompareNoCase("url") == 0 ? 6 : 4;
      record->target = parts[0];
      record->section = sections[s];
      record->title = keys[k];
      AttachRecord(item, record);
    }
  }
  // Selects the first leaf, found by following first children down from the first root item.
  HTREEITEM caret = tree->GetRootItem();
  if (caret)
    for (HTREEITEM c; (c = tree->GetChildItem(caret)) != nullptr;) caret = c;
  else
    caret = lastInserted;
  if (caret) tree->SelectItem(caret);
}

// With changeVisibility FALSE, only the enabled state and the current page change. A page not in
// m_pages disables the others and leaves m_currentPage as it was.
void CDlgToolBarInfoTree::ShowPage(CWnd* page, BOOL changeVisibility) {
  if (page == nullptr) return;
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
    CWnd* p = (CWnd*)m_pages[i];
    if (!::IsWindow(AfxHwndOf(p))) continue;
    const bool current = p == page;
    if (changeVisibility) p->ShowWindow(current ? SW_SHOW : SW_HIDE);
    p->EnableWindow(current);
    if (current) m_currentPage = p;
  }
  // RecalcLayout sizes only the current page, so a newly chosen page may still have an old size
  // until this runs.
  RecalcLayout();
}

void CDlgToolBarInfoTree::ShowPageByKey(int key) {
  if (m_tabs == nullptr) return;
  // The key of a tab: 0 the formula page, 1 the information page.
  CWnd* wanted = key == 0 ? m_formulaTree : key == 1 ? m_infoTree : nullptr;
  int found = -1;
  // Tabs are matched by page pointer, not by position: without a formula page, the information
  // page sits at index 0 although its key is 1.
  for (int i = 0; i < m_tabs->GetItemCount() && found < 0; ++i) {
    TCITEM item{};
    item.mask = TCIF_PARAM;
    m_tabs->GetItem(i, &item);
    if ((CWnd*)item.lParam == wanted && wanted) found = i;
  }
  if (found >= 0) {
    if (wanted == m_formulaTree)
      if (auto* tree = dynamic_cast<CTreeCtrl*>(m_formulaTree); tree && tree->GetRootItem())
        tree->Expand(tree->GetRootItem(), TVE_EXPAND);
    // Needed because SetCurSel does not send TCN_SELCHANGE, so OnTabSelChange will not switch the
    // page.
    ShowPage(wanted, TRUE);
  }
  m_tabs->SetCurSel(found);
  m_tabs->Invalidate();
}

// Returns null when there is no tree or the folder already holds an item with this text, ignoring
// case. The folder is one root item; a name such as "a-b" is not split into levels.
HTREEITEM CDlgToolBarInfoTree::AddTreeItem(LPCSTR folder, LPCSTR text, BYTE kind, LPCSTR target, LPCSTR extra) {
  if (m_infoTree == nullptr) return nullptr;
  const CString folderName = folder && *folder ? folder : kMyInfo;
  HTREEITEM parent = FindChildItem(m_infoTree, folderName, nullptr);
  if (parent == nullptr) parent = m_infoTree->InsertItem(folderName, 9, 9, TVI_ROOT, TVI_LAST);
  if (FindChildItem(m_infoTree, text, parent)) return nullptr;
  HTREEITEM item = m_infoTree->InsertItem(text, 2, 2, parent, TVI_LAST);
  // This hook is not among the three that select the mode, so it is tested separately; without it
  // the bar keeps the record itself.
  if (!m_bOwnTreeRecords && GetInfoTreeBarHooks().attachInfoItem) {
    GetInfoTreeBarHooks().attachInfoItem(m_infoTree, item, kind, target ? target : "", extra ? extra : "");
    return item;
  }
  auto* record = new InfoTreeItemRecord;
  record->kind = kind;
  record->target = target ? target : "";
  record->section = folderName;
  record->text = extra ? extra : "";
  record->title = text;
  AttachRecord(item, record);
  return item;
}

void CDlgToolBarInfoTree::DeleteTreeItem(LPCSTR folder, LPCSTR text) {
  if (m_infoTree == nullptr) return;
  HTREEITEM parent = FindChildItem(m_infoTree, folder && *folder ? folder : kMyInfo, nullptr);
  HTREEITEM item = parent ? FindChildItem(m_infoTree, text, parent) : nullptr;
  if (item == nullptr) return;
  // Must come before DeleteItem, as the records are found through the item handles.
  ClearRecords(m_infoTree, item);
  m_infoTree->DeleteItem(item);
}

void CDlgToolBarInfoTree::RecalcLayout() {
  if (!::IsWindow(m_hWnd)) return;
  CRect client;
  GetClientRect(client);
  int top = client.top;
  if (m_tabs && ::IsWindow(AfxHwndOf(m_tabs))) {
    // Enlarging an empty display rectangle gives the room the strip needs. The height is at least
    // 22, or 0 without tabs.
    CRect tabs(0, 0, client.Width(), 0);
    m_tabs->AdjustRect(TRUE, tabs);
    const int height = m_tabs->GetItemCount() > 0 ? std::max<int>(tabs.Height(), 22) : 0;
    m_tabs->MoveWindow(client.left, client.top, client.Width(), height);
    top += height;
  }
  // In a client area 200 high with a 22-pixel strip, the page gets 178. One only 15 high would
  // give -7, so the height is held at 0.
  if (m_currentPage && ::IsWindow(AfxHwndOf(m_currentPage)))
    m_currentPage->MoveWindow(client.left, top, client.Width(), std::max(0, client.bottom - top));
  Invalidate();
}

BOOL CDlgToolBarInfoTree::OnTabSelChange(UINT, NMHDR*, LRESULT* result) {
  const int index = m_tabs->GetCurSel();
  *result = 0;
  if (index < 0) return TRUE;
  TCITEM item{};
  item.mask = TCIF_PARAM;
  m_tabs->GetItem(index, &item);
  if (item.lParam) ShowPage((CWnd*)item.lParam, TRUE);
  return TRUE;
}

BOOL CDlgToolBarInfoTree::OnGetInfoTip(UINT, NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* tip = (NMTVGETINFOTIPA*)header;
  // An empty text suppresses the tree's own tip, leaving the preview to take its place.
  if (tip->cchTextMax > 0 && tip->pszText) tip->pszText[0] = 0;
  const CString text = m_infoTree->GetItemText(tip->hItem);
  CString description;
  if (!GetInfoServiceItemMap().Lookup(text, description)) return TRUE;
  CString preview = text;
  if (!description.IsEmpty()) {
    CStringArray parts;
    SplitStringByText(description, ",", parts);
    // Missing, zero or negative sizes become 400 by 300. For item "News", the description "0,200,
    // page x" yields "page;400;200;News", as the address is cut at its first blank.
    int width = parts.GetSize() > 0 ? atoi(parts[0]) : 0;
    int height = parts.GetSize() > 1 ? atoi(parts[1]) : 0;
    if (width <= 0) width = 400;
    if (height <= 0) height = 300;
    CString address = parts.GetSize() > 2 ? parts[2] : CString();
    address.TrimLeft();
    if (int blank = address.Find(' '); blank >= 0) address = address.Left(blank);
    address = address.Left(200);
    preview.Format("%s;%d;%d;%s", (LPCSTR)address, width, height, (LPCSTR)text);
  }
  // Moving to another item drops the pending preview, so the wait starts afresh.
  if (m_hoverItem && m_hoverItem != tip->hItem) {
    m_hoverItem = nullptr;
    m_hoverText.Empty();
    if (m_hoverTimer != -1) KillTimer(kHoverTimer);
    m_hoverTimer = -1;
  }
  // Repeated tips for the same item must not restart the timer, or the preview would keep being
  // postponed.
  if (m_hoverItem == tip->hItem && m_hoverTimer != -1) return TRUE;
  m_hoverItem = tip->hItem;
  m_hoverText = text;
  m_previewText = preview;
  m_hoverTimer = (int)SetTimer(kHoverTimer, 1500, nullptr);
  return TRUE;
}

void CDlgToolBarInfoTree::OnTimer(UINT_PTR id) {
  if (id != kHoverTimer) {
    CUiControlBarTev::OnTimer(id);
    return;
  }
  // The mouse may have moved during the wait, so the preview opens only if the cursor is still on
  // the item's label and the tree is the child window under it.
  if (m_infoTree && m_hoverItem && !m_hoverText.IsEmpty() && !m_previewText.IsEmpty()) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CPoint inBar = cursor;
    ScreenToClient(&inBar);
    CPoint inTree = cursor;
    m_infoTree->ScreenToClient(&inTree);
    CRect label;
    if (ChildWindowFromPoint(inBar) == m_infoTree && m_infoTree->GetItemRect(m_hoverItem, label, TRUE) &&
        label.PtInRect(inTree)) {
      // Only one preview stays open; the earlier one is closed first.
      if (m_preview && ::IsWindow(AfxHwndOf(m_preview))) m_preview->DestroyWindow();
      auto* popup = new CPreviewPopup;
      m_preview = popup->Open(this, m_previewText) ? popup : nullptr;
      if (m_preview == nullptr) delete popup;
    }
  }
  // Makes the timer one-shot. With the item cleared, a later tip on the same item can start a new
  // wait.
  m_hoverItem = nullptr;
  m_previewText.Empty();
  KillTimer(kHoverTimer);
  m_hoverTimer = -1;
}

LRESULT CDlgToolBarInfoTree::OnCommData(WPARAM wParam, LPARAM lParam) {
  // The message's own id in wParam marks a notification with no CommNotice, which is passed on to
  // the current page.
  if (wParam == g_nMsgTevCommData) {
    if (m_currentPage && ::IsWindow(AfxHwndOf(m_currentPage)))
      m_currentPage->SendMessage(g_nMsgTevCommData, g_nMsgTevCommData, 0);
    return 0;
  }
  const CommNotice* notice = (const CommNotice*)lParam;
  if (notice == nullptr || notice->nStage != 4 || notice->pData == nullptr) return 0;
  WORD type = 0;
  // The packet type is the first two bytes of the data; memcpy reads them without requiring
  // alignment.
  memcpy(&type, notice->pData, 2);
  // BuildTree is called directly rather than through AddInfoPage, so the folder of added items
  // survives the reload.
  if (type == PACKET_FILE && m_infoTree) BuildTree(m_infoTree, "InfoTree.ini", nullptr);
  return 0;
}

void CDlgToolBarInfoTree::OnDestroy() {
  // Unregistering comes first, so no notice arrives while the bar is being taken down. The tree
  // and strip objects wait for the destructor, because child windows still exist during the
  // parent's WM_DESTROY.
  if (GetBarServices().unregisterCommDataWindow) GetBarServices().unregisterCommDataWindow(this);
  if (m_preview && ::IsWindow(AfxHwndOf(m_preview))) m_preview->DestroyWindow();
  m_preview = nullptr;
  if (m_hoverTimer != -1) KillTimer(kHoverTimer);
  m_hoverTimer = -1;
  m_pages.RemoveAll();
  Default();
}
