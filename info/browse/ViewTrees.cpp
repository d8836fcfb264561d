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

namespace {
constexpr UINT kTreeId = 30760;
// Item data 0 is a folder; targets count from 1.
constexpr DWORD_PTR kFolderItem = 0;
}  // namespace

IMPLEMENT_DYNCREATE(CViewTrees, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewTrees, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgInfoModuleOperate, OnInfoModuleOperate)
  ON_NOTIFY(NM_DBLCLK, kTreeId, OnTreeDblClk)
  ON_NOTIFY(TVN_KEYDOWN, kTreeId, OnTreeKeyDown)
END_MESSAGE_MAP()

CViewTrees::CViewTrees() = default;

CViewTrees::~CViewTrees() { delete m_pTree; }

int CViewTrees::PageId() { return ModulePageIdOf(this); }

int CViewTrees::OnCreate(LPCREATESTRUCT lpcs) { return CViewCutPage::OnCreate(lpcs) == -1 ? -1 : 0; }

void CViewTrees::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  Place();
}

void CViewTrees::Place() {
  if (!m_pTree || !::IsWindow(m_pTree->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  m_pTree->MoveWindow(&client, FALSE);
  m_pTree->ShowWindow(SW_SHOW);
}

SHORT CViewTrees::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  if (item) *GetItem() = *item;
  if (!m_pTree) BuildTree(-1);
  Place();
  return 0;
}

BYTE* CViewTrees::BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  // The information catalogue may have been replaced (a download, the station): read it again.
  if (m_pTree && m_nBuiltFor == PAGE_INFO_TREE && IsCatalogueChanged()) BuildTree(PAGE_INFO_TREE);
  return nullptr;
}

namespace {

// The write time and the size: a file rewritten within the clock's step still differs in size.
CatalogueFileStamp CatalogueStamp(LPCSTR path) {
  CatalogueFileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesEx(path, GetFileExInfoStandard, &data)) {
    stamp.time = ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    stamp.size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  }
  return stamp;
}

}  // namespace

BOOL CViewTrees::IsCatalogueChanged() const {
  if (m_catalogue.IsEmpty()) return FALSE;
  const CatalogueFileStamp now = CatalogueStamp(m_catalogue);
  return now.time != m_catalogueStamp.time || now.size != m_catalogueStamp.size;
}

int CViewTrees::OnPageActivated() {
  auto* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetParentFrame());
  if (!frame || !m_pTree) return 0;
  if (m_nBuiltFor != PAGE_FORMULA_TREE) {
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
  CInfoAdvanceViewBase* bottom = frame->GetPaneView(MODULE_PANE_RIGHT_BOTTOM);
  if (!bottom || !DYNAMIC_DOWNCAST(CViewFinancialTable, bottom->GetActivePage()))
    frame->FindPageByCommand(PAGE_FINANCE_ANALYSE, TRUE, TRUE);
  return 1;
}

void CViewTrees::RefreshContent(int a, int b) {
  CViewCutPage::RefreshContent(a, b);
  if (!m_pTree || !::IsWindow(m_pTree->m_hWnd)) return;
  m_pTree->SetBkColor(GetInfoColour(INFO_BACK_COLOUR));
  m_pTree->SetTextColor(GetInfoColour(INFO_TEXT_COLOUR));
}

HTREEITEM CViewTrees::FindChild(HTREEITEM parent, LPCSTR text) {
  for (HTREEITEM child = m_pTree->GetChildItem(parent); child; child = m_pTree->GetNextSiblingItem(child))
    if (m_pTree->GetItemText(child).CompareNoCase(text) == 0) return child;
  return nullptr;
}

void CViewTrees::AddFolder(HTREEITEM root, LPCSTR name, const CString& folder) {
  HTREEITEM node = m_pTree->InsertItem(name, root, TVI_LAST);
  m_pTree->SetItemData(node, kFolderItem);
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(folder + "*.fav", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    CString title = found.cFileName;
    const int dot = title.ReverseFind('.');
    if (dot > 0) title = title.Left(dot);
    m_targets.push_back(folder + found.cFileName);
    HTREEITEM leaf = m_pTree->InsertItem(title, node, TVI_LAST);
    m_pTree->SetItemData(leaf, m_targets.size());
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
}

int CViewTrees::BuildTree(int pageId) {
  if (pageId == -1) pageId = PageId();
  if (pageId == -1) return 0;
  if (!m_pTree) {
    m_pTree = new CTreeCtrl;
    if (!m_pTree->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_SHOWSELALWAYS,
                         CRect(0, 0, 0, 0), this, kTreeId)) {
      delete m_pTree;
      m_pTree = nullptr;
      return 0;
    }
  }
  m_pTree->DeleteAllItems();
  m_targets.clear();
  m_nBuiltFor = pageId;
  if (pageId == PAGE_FORMULA_TREE) {
    HTREEITEM root = m_pTree->InsertItem("技术指标", TVI_ROOT, TVI_LAST);
    m_pTree->SetItemData(root, kFolderItem);
    const int count = GetFormulaMapCount();
    for (int i = 0; i < count; ++i) {
      const CString name = GetFormulaNameAt(i);
      if (name.IsEmpty()) continue;
      m_targets.push_back(name);
      HTREEITEM leaf = m_pTree->InsertItem(name, root, TVI_LAST);
      m_pTree->SetItemData(leaf, m_targets.size());
    }
    m_pTree->Expand(root, TVE_EXPAND);
  } else {
    HTREEITEM root = m_pTree->InsertItem("我的资讯", TVI_ROOT, TVI_LAST);
    m_pTree->SetItemData(root, kFolderItem);
    AddFolder(root, "我的收藏", GetFavoritesFolder(nullptr));
    AddFolder(root, "我的检索", GetSearchFolder());
    AddFolder(root, "我的专家", GetFavoritesFolder("我的专家\\"));
    m_pTree->Expand(root, TVE_EXPAND);
    // The catalogue of the page: its sections and item names.
    const char* catalogue = pageId == PAGE_SECRET_TREE ? "secrettree.ini"
                            : pageId == PAGE_STOCK_TREE ? "baseinfotree.ini"
                                                        : "InfoTree.ini";
    const CString file = GetSpecialPath(SF_SETTING) + catalogue;
    m_catalogue = file;
    m_catalogueStamp = CatalogueStamp(file);
    CStringArray sections;
    ReadProfileSectionKeys(nullptr, sections, file);
    for (INT_PTR s = 0; s < sections.GetSize() && s < 200; ++s) {
      if (IsInfoMenuEntry(sections[s])) continue;
      HTREEITEM node = m_pTree->InsertItem(sections[s], TVI_ROOT, TVI_LAST);
      m_pTree->SetItemData(node, kFolderItem);
      CStringArray keys;
      ReadProfileSectionKeys(sections[s], keys, file);
      for (INT_PTR k = 0; k < keys.GetSize() && k < 500; ++k) {
        HTREEITEM leaf = m_pTree->InsertItem(keys[k], node, TVI_LAST);
        m_pTree->SetItemData(leaf, kFolderItem);
      }
    }
  }
  RefreshContent(0, 0);
  Place();
  return 1;
}

BOOL CViewTrees::ShowItemFileInIndex(CWnd* from, LPCSTR path) {
  CInfoAdvanceFrame* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, from ? from->GetParentFrame() : nullptr);
  if (!frame) return FALSE;
  auto* index = DYNAMIC_DOWNCAST(CViewInfoIndex, frame->FindPageByCommand(PAGE_INFO_INDEX, TRUE, TRUE));
  if (!index) return FALSE;
  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, path);
  CString title = path;
  title = title.Mid(title.ReverseFind('\\') + 1);
  index->ShowItems(path, nullptr, nullptr, nullptr, nullptr, title, path, "", "", records, records ? count : 0, 'N');
  delete[] records;
  return count > 0;
}

void CViewTrees::OpenSelected() {
  if (!m_pTree || !::IsWindow(m_pTree->m_hWnd)) return;
  HTREEITEM selected = m_pTree->GetSelectedItem();
  const DWORD_PTR data = selected ? m_pTree->GetItemData(selected) : kFolderItem;
  if (m_nBuiltFor == PAGE_FORMULA_TREE) {
    CString name = data != kFolderItem && data <= m_targets.size() ? m_targets[data - 1] : GetLastFinFormula();
    if (name.IsEmpty() || !FindFormula(name, 1)) return;
    SetLastFinFormula(name);
    if (auto* frame = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetParentFrame())) frame->ApplyFinFormula(name);
    return;
  }
  if (data == kFolderItem || data > m_targets.size()) return;
  ShowItemFileInIndex(this, m_targets[data - 1]);
}

void CViewTrees::OnTreeDblClk(NMHDR*, LRESULT* result) {
  OpenSelected();
  *result = 0;
}

void CViewTrees::OnTreeKeyDown(NMHDR* header, LRESULT* result) {
  if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_RETURN) OpenSelected();
  *result = 0;
}

int CViewTrees::AddFavourite(const InfoItemRecord* record) {
  if (!record) return 0;
  // One of the three trees keeps the file; every tree shows it.
  if (m_nBuiltFor == PAGE_SECRET_TREE) {
    CString p0, p1, p2, p3;
    const CString link(record->szLink, (int)strnlen(record->szLink, sizeof record->szLink));
    ParseInfoLink(link, p0, p1, p2, p3);
    AppendInfoItem(&record->item, &record->code, p0, p1, p2, p3, GetFavoritesFile());
  }
  BuildTree(m_nBuiltFor);
  return 1;
}

int CViewTrees::ApplyTreeEntry(const InfoTreeEntry* entry) {
  if (!entry || !m_pTree || !::IsWindow(m_pTree->m_hWnd)) return 0;
  HTREEITEM root = m_pTree->GetRootItem();
  HTREEITEM folder = root ? FindChild(root, entry->folder) : nullptr;
  if (entry->value2 == 1) {
    HTREEITEM item = folder ? FindChild(folder, entry->name) : nullptr;
    if (!item) return 0;
    m_pTree->DeleteItem(item);
    return 1;
  }
  if (!folder) {
    folder = m_pTree->InsertItem(entry->folder, root, TVI_LAST);
    m_pTree->SetItemData(folder, kFolderItem);
  }
  if (FindChild(folder, entry->name)) return 0;
  m_targets.push_back(entry->path);
  HTREEITEM leaf = m_pTree->InsertItem(entry->name, folder, TVI_LAST);
  m_pTree->SetItemData(leaf, m_targets.size());
  return 1;
}

LRESULT CViewTrees::OnInfoModuleOperate(WPARAM wParam, LPARAM lParam) {
  if (!m_pTree || m_nBuiltFor == PAGE_FORMULA_TREE) return 0;
  if (wParam == MODULE_OP_ADD_FAVOURITE) return AddFavourite(reinterpret_cast<const InfoItemRecord*>(lParam));
  if (wParam == MODULE_OP_TREE_ENTRY) return ApplyTreeEntry(reinterpret_cast<const InfoTreeEntry*>(lParam));
  return 0;
}
