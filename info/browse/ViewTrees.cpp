/*
 * Shows either the formula tree or an information tree and turns the item opened there into
 * content for the module's other pages. BuildTree makes the control for the page id and fills it;
 * the information tree works through hooks that must be set beforehand. Opening a list item sends
 * a request from RequestItemList, and ShowListAnswer later hands the parsed titles to the index
 * page, whereas an item file is loaded and shown at once. A formula is applied through the frame.
 * Index pages send favourites and entry changes back through OnInfoModuleOperate.
 */
#include "info/browse/ViewTrees.h"

#include "chartbase/CommonIndicators.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "pages/TitleStrip.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoAdvanceViewBase.h"
#include "info/browse/InfoModule.h"
#include "info/browse/InfoQuotePages.h"
#include "info/browse/ViewFinancialTable.h"
#include "info/browse/ViewInfoIndex.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "info/browse/Records.h"
#include "market/Records.h"
#include "pages/PageFrameLink.h"
#include "companions/RecvSend/CommNotice.h"

namespace {
// Both kinds of tree are created with this id, so the notification handlers must tell them apart
// by m_pTree.
constexpr UINT kTreeId = 30760;

// Stops at the first zero byte or at size, so a field without a terminator is not read past its
// end.
CString TreeAnswerText(const BYTE* at, size_t size) { return CString((const char*)at, (int)strnlen((const char*)at, size)); }

// Said once in the log: the module's information trees wait for the information side's tree.
void SayTreeRoleMissing() {
  static bool said = false;
  if (said) return;
  said = true;
  WriteRunLog("高级资讯: 资讯树控件未绑定, 资讯树页不建树");
}
}  // namespace

// One set of hooks shared by the whole program, made at the first call. BuildTree refuses an
// information tree until the four hooks it needs are filled in.
InfoModuleTreeHooks& GetInfoModuleTreeHooks() {
  static InfoModuleTreeHooks hooks;
  return hooks;
}

IMPLEMENT_DYNCREATE(CViewTrees, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewTrees, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgInfoModuleOperate, OnInfoModuleOperate)
  ON_NOTIFY(NM_DBLCLK, kTreeId, OnTreeDblClk)
  ON_NOTIFY(TVN_KEYDOWN, kTreeId, OnTreeKeyDown)
END_MESSAGE_MAP()

CViewTrees::CViewTrees() = default;

CViewTrees::~CViewTrees() {
  delete m_pTree;
  delete m_pFormulaTree;
}

// Lets one class serve several pages: the module's page id decides which tree BuildTree makes.
int CViewTrees::PageId() { return ModulePageIdOf(this); }

int CViewTrees::OnCreate(LPCREATESTRUCT lpcs) { return CViewCutPage::OnCreate(lpcs) == -1 ? -1 : 0; }

void CViewTrees::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  Place();
}

void CViewTrees::Place() {
  CTreeCtrl* tree = GetTree();
  if (!tree || !::IsWindow(tree->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  tree->MoveWindow(&client, FALSE);
  tree->ShowWindow(SW_SHOW);
}

// The tree is built at the first stock change, not at creation. Later changes of stock keep it, as
// its items do not depend on the stock.
SHORT CViewTrees::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  if (item) *GetItem() = *item;
  if (!m_pTree && !m_pFormulaTree) BuildTree(-1);
  Place();
  return 0;
}

BYTE* CViewTrees::BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  // The information catalogue may have been replaced (a download, the station): read it again.
  // The tree's own list request goes when the user opens an item, not with every collection:
  // asking for the selection here would open a favourites file or a page at each refresh.
  if (m_pTree && m_nBuiltFor == PAGE_INFO_TREE && IsCatalogueChanged()) BuildTree(PAGE_INFO_TREE);
  return nullptr;
}

// A notice already routed to this receiver skips ShowListAnswer and goes to the base page.
LRESULT CViewTrees::DispatchAnswer(WPARAM wParam, CommNotice* notice) {
  if (!WasRoutedTo(notice, static_cast<CAnswerReceiver*>(this)) && ShowListAnswer(notice)) return 0;
  return CViewCutPage::DispatchAnswer(wParam, notice);
}

// FALSE means the notice is not a finished title list for this tree, or that it could not be
// shown. The stage and the received length are checked before the head and the link are read from
// the data.
BOOL CViewTrees::ShowListAnswer(const CommNotice* notice) {
  if (!m_pTree || !::IsWindow(m_pTree->m_hWnd) || !notice || notice->nStage != 4 || !notice->pData ||
      notice->nReceived < INFO_ANSWER_BODY_AT)
    return FALSE;
  RequestHead head;
  // Copied out instead of cast, so the alignment of the received bytes does not matter.
  memcpy(&head, notice->pData, sizeof head);
  // Requester 0 is refused before the comparison, so an answer without a requester cannot pass as
  // the tree's own.
  if ((head.wType != 0x0501 && head.wType != 0x0502) || head.dwRequester == 0 ||
      head.dwRequester != FindRequesterId(m_pTree))
    return FALSE;
  auto* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetParentFrame());
  auto* index = frame ? DYNAMIC_DOWNCAST(CViewInfoIndex, frame->FindPageByCommand(PAGE_INFO_INDEX, TRUE, TRUE)) : nullptr;
  if (!index) return FALSE;
  CPtrArray titles;
  if (!ParseInfoListAnswer(INFO_KIND_SPECIAL, 4, notice->pData, notice->nReceived, &titles, nullptr, FALSE)) return FALSE;
  // The link names the item as the request gave it: key template, section, item, tree file; the
  // index page asks for a line's text with the same link.
  CString keyTemplate, section, item, treeFile;
  ParseInfoLink(TreeAnswerText(notice->pData + INFO_ANSWER_LINK_AT, 128), keyTemplate, section, item, treeFile);
  // A zero market type means the list belongs to no stock; ShowItems then does no stock search.
  const CodeInfo* code = head.code.wMarketType != 0 ? &head.code : nullptr;
  // Trim changes item itself, so the trimmed text also goes into the link below. When nothing
  // remains, the title is the tree item's text, saved by RequestItemList when it asked.
  const CString title = item.Trim().IsEmpty() ? m_listTitle : item;
  // The four link parts land in the index page's file, path, kind and path file, from which it
  // builds the request for a line's text. 'N' marks the list as not local.
  index->ShowItems(keyTemplate, nullptr, code, nullptr, &titles, title, section, item, treeFile, nullptr, 0, 'N');
  // ShowItems has copied what it shows, so the parsed titles can go now.
  FreeInfoItems(titles);
  return TRUE;
}

namespace {

// The write time and the size: a file rewritten within the clock's step still differs in size.
CatalogueFileStamp CatalogueStamp(LPCSTR path) {
  CatalogueFileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesEx(path, GetFileExInfoStandard, &data)) {
    // The time arrives as two 32-bit halves; joined in 64 bits they compare as one value.
    stamp.time = ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    stamp.size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  }
  return stamp;
}

}  // namespace

// Before the first build there is no path and so nothing to compare. A file that was missing then
// and exists now counts as changed, since its stamp differs from the default one.
BOOL CViewTrees::IsCatalogueChanged() const {
  if (m_catalogue.IsEmpty()) return FALSE;
  const CatalogueFileStamp now = CatalogueStamp(m_catalogue);
  return now.time != m_catalogueStamp.time || now.size != m_catalogueStamp.size;
}

// Brings up the pages that go with the tree. An information tree clears the index and browser
// pages of what another tree left there; the formula tree opens the chart and a financial table.
// Returns 0 outside the module's frame or before a tree is built.
int CViewTrees::OnPageActivated() {
  auto* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetParentFrame());
  if (!frame || !GetTree()) return 0;
  if (m_pTree) {
    for (int pageId : {PAGE_INFO_INDEX, PAGE_INFO_BROWSE}) {
      InfoModuleOperation op;
      op.flags = MODULE_ACTIVATE;
      op.pageId = pageId;
      op.message = g_nMsgInfoModuleOperate;
      op.wParam = MODULE_OP_CLEAR;
      frame->SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_FIND, (LPARAM)&op);
    }
    return 1;
  }
  frame->FindPageByCommand(PAGE_GRAPH_ANALYSE, TRUE, TRUE);
  // A financial table already active in that pane stays, so the user's choice among the tables
  // survives; otherwise the analysis table is opened.
  CInfoAdvanceViewBase* bottom = frame->GetPaneView(MODULE_PANE_RIGHT_BOTTOM);
  if (!bottom || !DYNAMIC_DOWNCAST(CViewFinancialTable, bottom->GetActivePage()))
    frame->FindPageByCommand(PAGE_FINANCE_ANALYSE, TRUE, TRUE);
  return 1;
}

void CViewTrees::RefreshContent(int a, int b) {
  CViewCutPage::RefreshContent(a, b);
  CTreeCtrl* tree = GetTree();
  if (!tree || !::IsWindow(tree->m_hWnd)) return;
  tree->SetBkColor(GetInfoColour(INFO_BACK_COLOUR));
  tree->SetTextColor(GetInfoColour(INFO_TEXT_COLOUR));
}

// Looks at direct children of the information tree and ignores case; deeper levels are not
// searched.
HTREEITEM CViewTrees::FindChild(HTREEITEM parent, LPCSTR text) {
  for (HTREEITEM child = m_pTree->GetChildItem(parent); child; child = m_pTree->GetNextSiblingItem(child))
    if (m_pTree->GetItemText(child).CompareNoCase(text) == 0) return child;
  return nullptr;
}

// Adds a folder with one leaf per .fav file. The folder node goes in before the search, so it
// shows even when no file is found. Needs the attachItem hook, which BuildTree has checked.
void CViewTrees::AddFolder(HTREEITEM root, LPCSTR name, const CString& folder) {
  HTREEITEM node = m_pTree->InsertItem(name, root, TVI_LAST);
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(folder + "*.fav", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    CString title = found.cFileName;
    const int dot = title.ReverseFind('.');
    // The leaf shows news for news.fav, while the attached target keeps the full path with its
    // extension. A name that starts with its one dot is left whole.
    if (dot > 0) title = title.Left(dot);
    HTREEITEM leaf = m_pTree->InsertItem(title, node, TVI_LAST);
    GetInfoModuleTreeHooks().attachItem(m_pTree, leaf, INFO_TREE_ITEM_FILE, folder + found.cFileName, "");
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
}

// Builds or refills the tree; -1 means the page's own id. An existing control is reused, so a
// rebuild changes the items but not the window. Returns 0 when the page has no id, a hook is
// missing or the control cannot be created.
int CViewTrees::BuildTree(int pageId) {
  if (pageId == -1) pageId = PageId();
  if (pageId == -1) return 0;
  constexpr DWORD kStyle =
      WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  if (pageId == PAGE_FORMULA_TREE) {
    if (!m_pFormulaTree) {
      m_pFormulaTree = new CTreeCtrl;
      if (!m_pFormulaTree->Create(kStyle, CRect(0, 0, 0, 0), this, kTreeId)) {
        // Dropped on failure, so that a later call tries again and a non-null pointer means the
        // control was created.
        delete m_pFormulaTree;
        m_pFormulaTree = nullptr;
        return 0;
      }
    }
    m_nBuiltFor = pageId;
    m_pFormulaTree->DeleteAllItems();
    HTREEITEM root = m_pFormulaTree->InsertItem("技术指标", TVI_ROOT, TVI_LAST);
    const int count = GetFormulaMapCount();
    for (int i = 0; i < count; ++i) {
      const CString name = GetFormulaNameAt(i);
      if (!name.IsEmpty()) m_pFormulaTree->InsertItem(name, root, TVI_LAST);
    }
    m_pFormulaTree->Expand(root, TVE_EXPAND);
  } else {
    const InfoModuleTreeHooks& hooks = GetInfoModuleTreeHooks();
    // Tested before a tree is made, so code that finds m_pTree set can rely on these hooks having
    // been there.
    if (!hooks.makeTree || !hooks.loadCatalogue || !hooks.attachItem || !hooks.freeItems) {
      SayTreeRoleMissing();
      return 0;
    }
    const char* catalogue = pageId == PAGE_SECRET_TREE ? "secrettree.ini"
                            : pageId == PAGE_STOCK_TREE ? "baseinfotree.ini"
                                                        : "InfoTree.ini";
    if (!m_pTree) {
      // OpenTreeItem goes in as the callback for opened items; it finds its way back to the page
      // through the tree's parent.
      m_pTree = hooks.makeTree(catalogue, OpenTreeItem);
      if (!m_pTree || !m_pTree->Create(kStyle, CRect(0, 0, 0, 0), this, kTreeId)) {
        delete m_pTree;
        m_pTree = nullptr;
        return 0;
      }
    }
    m_nBuiltFor = pageId;
    // Must come before DeleteAllItems: what attachItem tied to the items can no longer be reached
    // once the items are gone.
    hooks.freeItems(m_pTree, nullptr);
    m_pTree->DeleteAllItems();
    HTREEITEM root = m_pTree->InsertItem("我的资讯", TVI_ROOT, TVI_LAST);
    AddFolder(root, "我的收藏", GetFavoritesFolder(nullptr));
    AddFolder(root, "我的检索", GetSearchFolder());
    AddFolder(root, "我的专家", GetFavoritesFolder("我的专家\\"));
    m_pTree->Expand(root, TVE_EXPAND);
    // The catalogue of the page: its sections are folders, its entries the lists they name.
    const CString file = GetSpecialPath(SF_SETTING) + catalogue;
    m_catalogue = file;
    // Stamped before loading: if the file is rewritten during the load, the stamp differs at the
    // next check and the tree is built again.
    m_catalogueStamp = CatalogueStamp(file);
    hooks.loadCatalogue(m_pTree, file);
  }
  // A new control still has the system colours and no size; these two calls give it both.
  RefreshContent(0, 0);
  Place();
  return 1;
}

// Loads an item file into the index page. TRUE means records were found; a file without any still
// replaces the former list.
BOOL CViewTrees::ShowItemFileInIndex(CWnd* from, LPCSTR path) {
  CInfoAdvanceFrame* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, from ? from->GetParentFrame() : nullptr);
  if (!frame) return FALSE;
  auto* index = DYNAMIC_DOWNCAST(CViewInfoIndex, frame->FindPageByCommand(PAGE_INFO_INDEX, TRUE, TRUE));
  if (!index) return FALSE;
  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, path);
  CString title = path;
  title = title.Mid(title.ReverseFind('\\') + 1);
  // The path goes in twice: as the list's file and as the path that the index page rewrites when
  // lines are deleted. A failed load passes no records, which clears the page.
  index->ShowItems(path, nullptr, nullptr, nullptr, nullptr, title, path, "", "", records, records ? count : 0, 'N');
  delete[] records;
  return count > 0;
}

void CViewTrees::OpenSelected() {
  if (!GetActivePageFrame()) return;
  if (m_pTree && ::IsWindow(m_pTree->m_hWnd)) {
    RequestItemList();
    return;
  }
  if (!m_pFormulaTree || !::IsWindow(m_pFormulaTree->m_hWnd)) return;
  HTREEITEM selected = m_pFormulaTree->GetSelectedItem();
  // A leaf names its formula; the root, or no selection, falls back to the formula used last.
  CString name = selected && !m_pFormulaTree->ItemHasChildren(selected) ? m_pFormulaTree->GetItemText(selected)
                                                                         : GetLastFinFormula();
  // Checked before SetLastFinFormula, so a name without a formula does not replace the remembered
  // one.
  if (name.IsEmpty() || !FindFormula(name, 1)) return;
  SetLastFinFormula(name);
  if (auto* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetParentFrame())) frame->ApplyFinFormula(name);
}

// Asks for the list behind the selected item. TRUE means a packet was built and passed to the
// link; the titles arrive later through ShowListAnswer.
BOOL CViewTrees::RequestItemList() {
  auto make = GetInfoModuleTreeHooks().makeItemRequest;
  CPageFrameLink* link = GetPageFrameLink(GetParentFrame());
  if (!make || !link || !m_pTree) return FALSE;
  HTREEITEM selected = m_pTree->GetSelectedItem();
  // Kept for ShowListAnswer, since the selection may have moved by the time the answer comes.
  m_listTitle = selected ? m_pTree->GetItemText(selected) : CString();
  // The answer comes back by the tree's id, straight to this page.
  RouteAnswersTo(GetRequesterId(m_pTree), this);
  WORD length = 0;
  BYTE* packet = make(m_pTree, NextRequestSerial(1), &length);
  BOOL sent = FALSE;
  if (packet && length > 0) {
    // The information class (bits 2-4 of the flags byte = 3) goes on the information connection.
    const BYTE flags = packet[3];
    link->SendPageRequest(packet, length, flags >= 12 && flags <= 15 ? 5 : 1);
    sent = TRUE;
  }
  // The packet belongs to this method, sent or not, and a null one can be deleted as well.
  delete[] packet;
  return sent;
}

// The module's answer to opening an item: an item file's lines, a list's titles in the index page;
// other kinds open as they do anywhere.
BOOL CViewTrees::OpenTreeItem(CTreeCtrl* tree, BYTE kind, LPCSTR target) {
  auto* page = DYNAMIC_DOWNCAST(CViewTrees, tree ? tree->GetParent() : nullptr);
  // The tree must be the page's information tree, as the requests below are made from m_pTree and
  // not from the tree passed in.
  if (!page || page->m_pTree != tree) return FALSE;
  if (kind == INFO_TREE_ITEM_FILE) {
    ShowItemFileInIndex(page, target);
    return TRUE;
  }
  if (kind == INFO_TREE_LIST || kind == INFO_TREE_LIST_STOCK) {
    page->RequestItemList();
    return TRUE;
  }
  return FALSE;
}

void CViewTrees::OnTreeDblClk(NMHDR*, LRESULT* result) {
  // The information tree opens its items itself (a click on the label, Enter).
  if (!m_pTree) OpenSelected();
  *result = 0;
}

void CViewTrees::OnTreeKeyDown(NMHDR* header, LRESULT* result) {
  // Return opens a formula just as a double click does; other keys keep the control's own
  // handling.
  if (!m_pTree && reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_RETURN) OpenSelected();
  *result = 0;
}

// Called once per added item. The secret tree's page appends it to the favourites file, then the
// tree is rebuilt from the folders, which also shows a file that has just been created.
int CViewTrees::AddFavourite(const InfoItemRecord* record) {
  if (!record) return 0;
  // One of the three trees keeps the file; every tree shows it.
  if (m_nBuiltFor == PAGE_SECRET_TREE) {
    CString p0, p1, p2, p3;
    // The link field may be full and without a terminator, so its length is bounded by the field's
    // size.
    const CString link(record->szLink, (int)strnlen(record->szLink, sizeof record->szLink));
    ParseInfoLink(link, p0, p1, p2, p3);
    AppendInfoItem(&record->item, &record->code, p0, p1, p2, p3, GetFavoritesFile());
  }
  BuildTree(m_nBuiltFor);
  return 1;
}

// Removes the named leaf when value2 is 1 and adds it otherwise. Returns 1 when the tree changed
// and 0 when the leaf to remove is missing or the one to add is already there.
int CViewTrees::ApplyTreeEntry(const InfoTreeEntry* entry) {
  if (!entry || !m_pTree || !::IsWindow(m_pTree->m_hWnd)) return 0;
  const InfoModuleTreeHooks& hooks = GetInfoModuleTreeHooks();
  HTREEITEM root = m_pTree->GetRootItem();
  HTREEITEM folder = root ? FindChild(root, entry->folder) : nullptr;
  if (entry->value2 == 1) {
    HTREEITEM item = folder ? FindChild(folder, entry->name) : nullptr;
    if (!item) return 0;
    // The attached data is released while the item still exists; after DeleteItem its handle is no
    // longer valid.
    hooks.freeItems(m_pTree, item);
    m_pTree->DeleteItem(item);
    return 1;
  }
  if (!folder) folder = m_pTree->InsertItem(entry->folder, root, TVI_LAST);
  if (FindChild(folder, entry->name)) return 0;
  HTREEITEM leaf = m_pTree->InsertItem(entry->name, folder, TVI_LAST);
  // An entry without a positive kind counts as an item file, so opening it loads its path into the
  // index page.
  hooks.attachItem(m_pTree, leaf, entry->kind > 0 ? (BYTE)entry->kind : INFO_TREE_ITEM_FILE, entry->path, "");
  return 1;
}

// Takes operations sent by the index page. The formula tree holds no files and answers 0, as does
// an information page whose tree is not built yet.
LRESULT CViewTrees::OnInfoModuleOperate(WPARAM wParam, LPARAM lParam) {
  if (!m_pTree || m_nBuiltFor == PAGE_FORMULA_TREE) return 0;
  if (wParam == MODULE_OP_ADD_FAVOURITE) return AddFavourite(reinterpret_cast<const InfoItemRecord*>(lParam));
  if (wParam == MODULE_OP_TREE_ENTRY) return ApplyTreeEntry(reinterpret_cast<const InfoTreeEntry*>(lParam));
  return 0;
}
