/*
 * Builds a tree of information sources from an ini file and opens the one the user picks as a
 * page, a list, a favourites file or a stock query. Each leaf owns a NewsTreeItem whose kind
 * decides in OpenItem what happens. A query leaves with the record's requester id, and its answer
 * returns through OnCommData, which writes a block file and has the active frame show it. Records
 * hang from the items as raw pointers and must be freed while the window still exists. The hook
 * functions at the end let the info bar and the information module use the tree as a plain
 * CTreeCtrl.
 */
#include "info/web/NewsTreeCtrl.h"

#include <cstdlib>

#include "app/DlgToolBarInfoTree.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/InfoRequests.h"
#include "market/PacketRoutines.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/ViewTrees.h"
#include "market/StockFind.h"
#include "market/StockList.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/TitleStrip.h"
#include "uikit/TevMessageBox.h"

namespace {

constexpr UINT kNewsExpandCommand = 57609, kNewsCollapseCommand = 57610;
// Limits how many lines of one answer WriteSelectionBlock reads.
constexpr int kNewsMaxAnswerLines = 20000;

// Matches by prefix, so a section name may continue after one of these words and still be kept out
// of the tree.
bool IsNewsMenuSection(const CString& section) {
  for (LPCSTR prefix : {"添加主菜单", "添加资料子菜单", "_系统信息_", "$$$$$$"})
    if (section.Left((int)std::strlen(prefix)) == prefix) return true;
  return false;
}

// Gives null when the active page window is not a CQvChildFrame, so callers have to test it.
CQvChildFrame* NewsActiveFrame() { return DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd()); }

}  // namespace

// The requester id is released first, so an answer that arrives late no longer finds the deleted
// record. How data is freed depends on kind, so kind must keep matching the data it was set with.
NewsTreeItem::~NewsTreeItem() {
  ReleaseRequesterId(this);
  if (kind == 2) std::free(data);
  if ((kind == 1 || kind == 3) && data) {
    auto* outer = static_cast<CPtrArray*>(data);
    for (INT_PTR i = 0; i < outer->GetSize(); ++i) delete static_cast<CPtrArray*>(outer->GetAt(i));
    delete outer;
  }
}

// Splits a value of the form "name;how". "News;url" is a page, an empty second field means the
// browser, and anything else is a query in a stock tree or a list otherwise. A value with fewer
// than two fields is refused.
bool ParseNewsTreeValue(const CString& value, bool stockTree, BYTE* kind, CString* name) {
  CStringArray fields;
  if (SplitStringByText(value, ";", fields) < 2) return false;
  *name = fields[0];
  const CString how = fields[1];
  if (how.CompareNoCase("url") == 0)
    *kind = NEWS_ITEM_PAGE;
  else if (how.IsEmpty())
    *kind = NEWS_ITEM_BROWSER;
  else
    *kind = stockTree ? NEWS_ITEM_QUERY : NEWS_ITEM_LIST;
  return true;
}

// Turns each section into a folder path and its keys into leaves, and returns the number of
// leaves. A section "A-B" puts its leaves into folder B below A, and sections that share a
// beginning share those folders.
int BuildNewsTreeFromFile(CNewsTreeCtrl* tree, LPCSTR path, bool stockTree) {
  if (!tree || !path) return 0;
  CStringArray sections;
  if (!ReadProfileSectionKeys(nullptr, sections, path)) return 0;
  int leaves = 0, keysRead = 0;
  for (INT_PTR s = 0; s < sections.GetSize() && s < kNewsTreeMaxSections; ++s) {
    CString section = sections[s];
    section.Trim();
    if (section.IsEmpty() || IsNewsMenuSection(section)) continue;
    CStringArray folders;
    SplitStringByText(section, "-", folders);
    HTREEITEM folder = nullptr;
    for (INT_PTR f = 0; f < folders.GetSize() && f < kNewsTreeMaxDepth; ++f) {
      // FindChildItem searches whole branches, and for a folder without children the null start
      // makes it search the entire tree. The match is therefore checked for its parent.
      HTREEITEM found = tree->FindChildItem(folders[f], folder ? tree->GetChildItem(folder) : nullptr);
      // A name found elsewhere in the tree is no folder of this path.
      if (found && tree->GetParentItem(found) != folder) found = nullptr;
      if (!found) found = tree->InsertItem(folders[f], 9, 9, folder ? folder : TVI_ROOT, TVI_LAST);
      folder = found;
    }
    if (!folder) continue;
    CStringArray keys;
    // Uses the name as read from the file, not the trimmed copy, since it has to match the section
    // there.
    ReadProfileSectionKeys(sections[s], keys, path);
    // keysRead counts over all sections and includes skipped keys, so the limit applies to the
    // whole file.
    for (INT_PTR k = 0; k < keys.GetSize() && keysRead < kNewsTreeMaxKeys; ++k, ++keysRead) {
      if (keys[k].Left(10) == "菜单分割条") continue;
      CString value, name;
      BYTE kind = 0;
      ReadProfileString(sections[s], keys[k], value, path);
      if (!ParseNewsTreeValue(value, stockTree, &kind, &name)) continue;
      HTREEITEM leaf = tree->InsertItem(keys[k], 2, 2, folder, TVI_LAST);
      // The tree owns this record through the item data until FreeItemData deletes it.
      auto* record = new NewsTreeItem;
      record->kind = kind;
      record->name = name;
      record->section = sections[s];
      // The key doubles as the leaf's text and, for a query, as the name of the sector its answer
      // is stored under.
      record->extra = keys[k];
      tree->SetItemData(leaf, (DWORD_PTR)record);
      ++leaves;
    }
  }
  return leaves;
}

// Converts the lines of a query answer into a block file and returns the sector name, or an empty
// string when nothing was written. Lines naming an unknown exchange or stock are skipped; if all
// are, the file still gets its header line.
CString WriteSelectionBlock(const CString& sector, const CString& answerText, LPCSTR typeIni) {
  // The sector becomes part of a file name, so path separators and colons are refused.
  if (sector.IsEmpty() || !IsSafeRelativeName(sector) || sector.FindOneOf("\\/:") >= 0) return CString();
  CStringArray lines;
  if (answerText.IsEmpty() || SplitStringByText(answerText, "\r\n", lines) == 0) return CString();
  CString text = "SELF\r\n";
  for (INT_PTR i = 0; i < lines.GetSize() && i < kNewsMaxAnswerLines; ++i) {
    CStringArray fields;
    // A line carries type, exchange, code and optionally a note; fewer than three fields cannot
    // name a stock.
    if (SplitStringByText(lines[i], ",", fields) < 3) continue;
    CString exchange;
    ReadProfileString("交易所代码", fields[1], exchange, typeIni);
    // The exchange value is hexadecimal text, so "1201" becomes 0x1201. A missing entry gives 0,
    // which skips the line.
    const WORD market = (WORD)std::strtol(exchange, nullptr, 16);
    // Cutting the code to six characters bounds the copy into szCode below; a shorter one is
    // followed by the zeros of info{}.
    const CString code = fields[2].Left(6);
    CodeInfo info{};
    info.wMarketType = market;
    std::memcpy(info.szCode, (LPCSTR)code, (size_t)code.GetLength());
    CStockInfo* stock = market ? FindStockByCode(&info, FALSE) : nullptr;
    if (!stock) continue;
    CString type, description = GetStockNameText(stock);
    ReadProfileString("类型代号", fields[0], type, typeIni);
    const CString note = fields.GetSize() > 3 ? fields[3] : CString();
    if (!type.IsEmpty() && !note.IsEmpty())
      description += " [" + type + "-" + note + "]";
    else if (!type.IsEmpty())
      description += " [" + type + "]";
    else if (!note.IsEmpty())
      description += " [" + note + "]";
    CString line;
    // Produces lines such as "1201.000001=Name [Type-Note]", with the market in hexadecimal again.
    line.Format("%hx.%s=%s\r\n", market, (LPCSTR)code, (LPCSTR)description);
    text += line;
  }
  const CString path = GetSpecialPath(SF_BLOCK) + sector + ".blk";
  if (!WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) return CString();
  return sector;
}

IMPLEMENT_DYNAMIC(CNewsTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CNewsTreeCtrl, CTreeCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_COMMAND(kNewsExpandCommand, OnExpandCommand)
  ON_COMMAND(kNewsCollapseCommand, OnCollapseCommand)
END_MESSAGE_MAP()

CNewsTreeCtrl::CNewsTreeCtrl() = default;

// Releases the id that MakeItemRequest obtained for the tree itself. The records are not freed
// here, because reaching them needs the window; OnDestroy has done that.
CNewsTreeCtrl::~CNewsTreeCtrl() { ReleaseRequesterId(this); }

int CNewsTreeCtrl::OnCreate(LPCREATESTRUCT lpcs) {
  if (CTreeCtrl::OnCreate(lpcs) == -1) return -1;
  ApplyColors(0, 0);
  return 0;
}

int CNewsTreeCtrl::ApplyColors(WPARAM, LPARAM) {
  SendMessage(TVM_SETBKCOLOR, 0, (LPARAM)GetInfoColour(83));
  SendMessage(TVM_SETTEXTCOLOR, 0, (LPARAM)GetInfoColour(84));
  CFont* font = GetInfoFont();
  // Without an information font a null handle is sent, which makes the control use the system
  // font.
  SendMessage(WM_SETFONT, (WPARAM)(font ? font->GetSafeHandle() : nullptr), TRUE);
  SendMessage(TVM_SETITEMHEIGHT, 20, 0);
  return 1;
}

// Searches depth first and ignores case. start is the first of the siblings to look at, not their
// parent, and null means the whole tree; the first match in display order wins.
HTREEITEM CNewsTreeCtrl::FindChildItem(LPCSTR name, HTREEITEM start) const {
  if (!name) return nullptr;
  for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    if (GetItemText(item).CompareNoCase(name) == 0) return item;
    if (HTREEITEM child = GetChildItem(item))
      if (HTREEITEM found = FindChildItem(name, child)) return found;
  }
  return nullptr;
}

// Adds an item with its record below the named parent, or at the root if that parent does not
// exist. Null means either that the text was already present or that the insertion failed.
HTREEITEM CNewsTreeCtrl::InsertUniqueItem(LPCSTR parentName, LPCSTR text, BYTE kind, LPCSTR section, BOOL expand) {
  HTREEITEM parent = FindChildItem(parentName, nullptr);
  if (parent && FindChildItem(text, parent)) return nullptr;
  HTREEITEM item = InsertItem(text, 42, 65, parent ? parent : TVI_ROOT, TVI_LAST);
  if (!item) return nullptr;
  auto* record = new NewsTreeItem;
  record->name = text;
  record->kind = kind;
  record->section = section ? section : "";
  SetItemData(item, (DWORD_PTR)record);
  if (expand) {
    Expand(item, TVE_EXPAND);
    SelectItem(item);
  }
  return item;
}

// Appends the record to the file of recent favourites and makes sure the tree has an item for it.
// Null does not mean the record was lost: it is also returned when the item already exists.
HTREEITEM CNewsTreeCtrl::AddFavorite(const BYTE* record520, BOOL expand) {
  if (!record520) return nullptr;
  InfoItemRecord record;
  // The bytes are copied into a proper structure, so the caller's buffer needs no alignment but
  // must hold at least that many bytes.
  std::memcpy(&record, record520, sizeof record);
  CString part0, part1, part2, part3;
  ParseInfoLink(CString(record.szLink, (int)strnlen(record.szLink, sizeof record.szLink)), part0, part1, part2, part3);
  const CString folder = GetSpecialPath(SF_INFODATA) + "Favorites\\";
  CreatePathFolders(folder, TRUE);
  const CString file = folder + "最近收藏.fav";
  AppendInfoItem(&record.item, &record.code, part0, part1, part2, part3, file);
  // The file path is stored as the item's section, from which OpenItem loads the favourites.
  return InsertUniqueItem("我的收藏", "最近收藏", NEWS_ITEM_FAVOURITES, file, expand);
}

// Compares the checksum of the whole tree file with the one kept in m_dwFileCheck.
BOOL CNewsTreeCtrl::IsFileChanged() const {
  return FileRangeCrc(GetSpecialPath(SF_SETTING) + m_strTreeFile, 0, 0x7FFFFFFF) != m_dwFileCheck;
}

// Looks up the item text that OnDestroy stored under the tree file's name. If several items share
// the text, the first one is selected.
HTREEITEM CNewsTreeCtrl::RestoreSelection() {
  const CString text = ReadProfileStringCopy("UserData", m_strTreeFile, "", GetProfileIniPath());
  HTREEITEM item = text.IsEmpty() ? nullptr : FindChildItem(text, nullptr);
  if (item) {
    SelectItem(item);
    EnsureVisible(item);
  }
  return item;
}

// Applies the code to an item and everything below it. A null item stands for all roots, so the
// menu commands would act on the whole tree without a selection.
void CNewsTreeCtrl::ExpandAll(HTREEITEM item, UINT code) {
  if (!item) {
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) ExpandAll(root, code);
    return;
  }
  Expand(item, code);
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) ExpandAll(child, code);
}

// Copies first, its following siblings and their branches; null parameters stand for the root.
void CNewsTreeCtrl::CopyItemsTo(CNewsTreeCtrl* other, HTREEITEM first, HTREEITEM parent) const {
  if (!other) return;
  for (HTREEITEM item = first ? first : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    int image = 0, selected = 0;
    GetItemImage(item, image, selected);
    HTREEITEM copy = other->InsertItem(GetItemText(item), image, selected, parent ? parent : TVI_ROOT, TVI_LAST);
    other->SetItemState(copy, GetItemState(item, 0xFFFF), 0xFFFF);
    // The pointer is shared, not duplicated, so both trees refer to one record. Only one of them
    // may free it; FreeItemData leaves a tree in mode 1 alone for that.
    other->SetItemData(copy, GetItemData(item));
    if (HTREEITEM child = GetChildItem(item)) CopyItemsTo(other, child, copy);
  }
}

// Compares addresses without reading through record, so a pointer of unknown origin can be tested.
BOOL CNewsTreeCtrl::ContainsRecord(const NewsTreeItem* record, HTREEITEM start) const {
  if (!record) return FALSE;
  for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    if (GetRecord(item) == record) return TRUE;
    if (HTREEITEM child = GetChildItem(item); child && ContainsRecord(record, child)) return TRUE;
  }
  return FALSE;
}

// Deletes the records of start, its following siblings and all their branches. To free a single
// branch, a caller has to pass its first child instead.
void CNewsTreeCtrl::FreeItemData(HTREEITEM start) {
  if (m_nMode == 1 || !::IsWindow(m_hWnd)) return;
  for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    delete GetRecord(item);
    // Clearing the data keeps a second pass from deleting the same record again.
    SetItemData(item, 0);
    if (HTREEITEM child = GetChildItem(item)) FreeItemData(child);
  }
}

// Opens what a leaf stands for. Items without a record, such as the folders made from a tree file,
// are ignored, and so is every item while no page frame is active.
void CNewsTreeCtrl::OpenItem(HTREEITEM item) {
  NewsTreeItem* record = GetRecord(item);
  CQvChildFrame* frame = NewsActiveFrame();
  if (!item || !record || !frame || GetItemText(item).IsEmpty()) return;
  const CString target = record->kind == NEWS_ITEM_FAVOURITES ? record->section : record->name;
  // The opener, if set, is asked first; when it returns TRUE the built-in handling is skipped.
  if (m_pItemOpener && m_pItemOpener(this, record->kind, target)) {
    if (m_nMode == 2) SetFocus();
    return;
  }
  switch (record->kind) {
    case NEWS_ITEM_PAGE: {
      StockScope scope;
      CString title = record->name;
      CStockInfo* stock = frame->GetCurrentStock();
      if (title.Find('%') >= 0 && stock) {
        // The name is a template of the current code: only "%s" is filled in.
        const int at = title.Find("%s");
        // A name "f10-%s" with stock 000001 becomes "f10-000001"; a name with a "%" but no "%s" is
        // left as it is.
        if (at >= 0) title = title.Left(at) + CString(stock->m_code.szCode, 6) + title.Mid(at + 2);
      }
      scope.SetName(title);
      // SendMessage returns after the frame has handled the message, so the local scope may be
      // passed by address.
      frame->SendMessage(g_nMsgCompileDragData, 0x1009, (LPARAM)&scope);
      break;
    }
    case NEWS_ITEM_FAVOURITES: {
      int count = 0;
      InfoItemRecord* records = LoadRecordFile520(&count, record->section);
      if (count > 0) {
        InfoListSource list;
        list.windowTitle = GetItemText(item);
        list.sourceFile = record->section;
        // The list refers to the loaded array, which is deleted right after this case, so the
        // pointer holds only during the ShowInfoBrowser call.
        list.records = reinterpret_cast<const InfoFileRecord*>(records);
        list.recordCount = count;
        ShowInfoBrowser(frame, list, TRUE);
      } else {
        TevMessageBox(m_hWnd, "没有数据,名称将被自动删除!", "提示", MB_OK | MB_ICONEXCLAMATION);
        // The record goes before its item, since deleting the item alone would lose the pointer to
        // it.
        delete record;
        DeleteItem(item);
      }
      delete[] records;
      break;
    }
    case NEWS_ITEM_LIST:
    case NEWS_ITEM_LIST_STOCK:
      if (record->kind == NEWS_ITEM_LIST_STOCK && !frame->GetCurrentStock()) break;
      frame->OpenInfoLink(record->name + ";x", GetItemText(item), record->section, FALSE);
      break;
    case NEWS_ITEM_QUERY: {
      // Takes a new serial; OnCommData later accepts only an answer that carries the latest one.
      const int serial = NextRequestSerial(1);
      WORD length = 0;
      BYTE* packet = BuildItemQuery(record, (BYTE)serial, &length);
      if (!packet) break;
      CPtrArray packets;
      CShortArray lengths;
      packets.Add(packet);
      lengths.Add((SHORT)length);
      SendRequestBatch(serial, &packets, &lengths, nullptr, 0x802, frame);
      // Entries the batch did not take stay the caller's.
      for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
      break;
    }
    case NEWS_ITEM_BROWSER: {
      InfoListSource list;
      list.sourceName = record->name;
      list.windowTitle = record->section + " - " + record->extra;
      ShowInfoBrowser(frame, list, TRUE);
      break;
    }
    default: break;
  }
  if (m_nMode == 2) SetFocus();
}

// Returns a packet the caller has to free with delete[], or null with a length of 0.
BYTE* CNewsTreeCtrl::BuildItemQuery(NewsTreeItem* record, BYTE serial, WORD* length) {
  if (length) *length = 0;
  if (!record || !length) return nullptr;
  BYTE* packet = BuildTextQueryRequest(record->name, serial, length, (DWORD)record->parameter);
  if (!packet || *length == 0) {
    delete[] packet;
    return nullptr;
  }
  SetRequestClassBits(packet, *length, 258);
  // Bytes 4 to 7 carry the requester id of this record. The answer has it at the same place, which
  // is how OnCommData finds the leaf again.
  const DWORD requester = GetRequesterId(record);
  std::memcpy(packet + 4, &requester, 4);
  return packet;
}

// Builds the request for the selected list item, or for the remembered one when nothing is
// selected. Null is not always a failure: items of other kinds are opened here directly and need
// no packet.
BYTE* CNewsTreeCtrl::MakeItemRequest(void** stock, int serial, WORD* length) {
  if (length) *length = 0;
  HTREEITEM item = GetSelectedItem();
  if (!item) item = RestoreSelection();
  NewsTreeItem* record = GetRecord(item);
  if (!record || !length) return nullptr;
  if (record->kind != NEWS_ITEM_LIST && record->kind != NEWS_ITEM_LIST_STOCK) {
    OpenItem(item);
    return nullptr;
  }
  CQvChildFrame* frame = NewsActiveFrame();
  const CString text = GetItemText(item);
  if (text.IsEmpty() || !frame) return nullptr;
  CStockInfo* current = nullptr;
  if (record->kind == NEWS_ITEM_LIST_STOCK) {
    current = frame->GetCurrentStock();
    // Filled for stock lists alone; for a plain list the caller's value stays as it was.
    if (stock) *stock = current;
    if (!current) return nullptr;
  }
  const WORD type = m_strTreeFile.CompareNoCase("secrettree.ini") == 0 ? 0x0501 : 0x0502;
  return BuildInfoRequest(current ? &current->m_code : nullptr, (BYTE)serial, length, type, "%s特色资讯路径",
                          GetRequesterId(this), nullptr, record->section, text, m_strTreeFile);
}

LRESULT CNewsTreeCtrl::OnCommData(WPARAM wParam, LPARAM lParam) {
  // The same message serves two purposes. With its own id as wParam it asks to toggle or open an
  // item, the selected one if lParam is 0; otherwise lParam points to a communication notice.
  if (wParam != 0 && wParam == g_nMsgTevCommData) {
    HTREEITEM item = lParam ? (HTREEITEM)lParam : GetSelectedItem();
    if (item) ToggleOrOpen(item);
    return 0;
  }
  // A stock query's answer: the latest request's, of one of this tree's items.
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  constexpr int kQueryTextAt = 280;
  // The length test comes before the header is read, so type, serial and requester id lie within
  // the received bytes.
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < kQueryTextAt) return 0;
  WORD type = 0;
  DWORD requester = 0;
  std::memcpy(&type, notice->pData, 2);
  std::memcpy(&requester, notice->pData + 4, 4);
  // The packet holds just the low byte of the serial: serial 0x0123 is matched as 0x23. Answers to
  // earlier queries are dropped.
  if (type != 0x0506 || notice->pData[2] != (BYTE)NextRequestSerial(0) || !NewsActiveFrame()) return 0;
  auto* record = static_cast<NewsTreeItem*>(FindRequester(requester));
  // The id may belong to another requester, so the pointer is looked up in this tree before any of
  // its fields is used.
  if (!record || !ContainsRecord(record, nullptr)) return 0;
  // The text runs to its terminator or to the end of what arrived, whichever comes first.
  const char* text = reinterpret_cast<const char*>(notice->pData + kQueryTextAt);
  const CString answer(text, (int)strnlen(text, (size_t)(notice->nReceived - kQueryTextAt)));
  const CString sector = WriteSelectionBlock(record->extra, answer, GetSpecialPath(SF_SETTING) + "SelectStockType.ini");
  if (sector.IsEmpty()) return 0;
  StockScope scope;
  scope.SetName(sector);
  NewsActiveFrame()->SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
  return 1;
}

void CNewsTreeCtrl::ToggleOrOpen(HTREEITEM item) {
  if (ItemHasChildren(item)) {
    Expand(item, (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND);
    EnsureVisible(item);
  } else {
    OpenItem(item);
  }
}

void CNewsTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // The control handles the click first; the hit test then counts label hits only, so a click on
  // the expand button or icon opens nothing.
  Default();
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  if (item && (flags & TVHT_ONITEMLABEL)) OpenItem(item);
  (void)nFlags;
}

void CNewsTreeCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
  Default();
  if (nChar == VK_RETURN)
    if (HTREEITEM item = GetSelectedItem()) ToggleOrOpen(item);
}

void CNewsTreeCtrl::OnRButtonDown(UINT, CPoint point) {
  Default();
  HTREEITEM item = HitTest(point);
  if (!item) return;
  // The menu commands act on the selected item, so the clicked one has to be selected before the
  // menu opens.
  SelectItem(item);
  if (!ItemHasChildren(item)) return;
  CMenu menu;
  menu.CreatePopupMenu();
  const BOOL expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  menu.AppendMenu(MF_STRING, expanded ? kNewsCollapseCommand : kNewsExpandCommand, expanded ? "折叠" : "展开");
  // TrackPopupMenu expects screen coordinates, while the mouse message delivers client ones.
  ClientToScreen(&point);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The layer's tree paints only its items: the rest of the client takes the tree's own
// background here, or a page shown before it would stay visible between the items.
BOOL CNewsTreeCtrl::OnEraseBkgnd(CDC* dc) {
  if (!dc) return TRUE;
  CRect client;
  GetClientRect(&client);
  // A background of -1 means the tree uses the system window colour, which has to be fetched
  // separately.
  const COLORREF back = GetBkColor();
  dc->FillSolidRect(&client, back == (COLORREF)-1 ? ::GetSysColor(COLOR_WINDOW) : back);
  return TRUE;
}

void CNewsTreeCtrl::OnExpandCommand() { ExpandAll(GetSelectedItem(), TVE_EXPAND); }
void CNewsTreeCtrl::OnCollapseCommand() { ExpandAll(GetSelectedItem(), TVE_COLLAPSE); }

// The selected text and the records can be read only while the items exist, so both steps come
// before the base class handler.
void CNewsTreeCtrl::OnDestroy() {
  if (AfxGetApp())
    if (HTREEITEM selected = GetSelectedItem())
      ::WritePrivateProfileString("UserData", m_strTreeFile, GetItemText(selected), GetProfileIniPath());
  FreeItemData(nullptr);
  CTreeCtrl::OnDestroy();
}

namespace {

CTreeCtrl* MakeInfoBarNewsTree() {
  auto* tree = new CNewsTreeCtrl;
  tree->m_nMode = 3;
  return tree;
}

int FillInfoBarNewsTree(CTreeCtrl* tree, LPCSTR path) {
  // Trees of another class give null and count as empty; the hooks receive any CTreeCtrl.
  auto* news = dynamic_cast<CNewsTreeCtrl*>(tree);
  return news ? BuildNewsTreeFromFile(news, path, false) : 0;
}

// Frees the records of one item and its branch, or of the whole tree when item is null. The item's
// own record is handled apart, because FreeItemData(item) would go on to its siblings.
void FreeInfoBarNewsBranch(CTreeCtrl* tree, HTREEITEM item) {
  auto* news = dynamic_cast<CNewsTreeCtrl*>(tree);
  if (!news || news->m_nMode == 1 || !::IsWindow(news->m_hWnd)) return;
  if (!item) {
    news->FreeItemData(nullptr);
    return;
  }
  delete news->GetRecord(item);
  news->SetItemData(item, 0);
  if (HTREEITEM child = news->GetChildItem(item)) news->FreeItemData(child);
}

// A favourites or search-result file (kind 5) is the item's section; other kinds name their
// target as the leaves of a tree file do.
void AttachInfoBarNewsItem(CTreeCtrl* tree, HTREEITEM item, BYTE kind, LPCSTR target, LPCSTR extra) {
  auto* news = dynamic_cast<CNewsTreeCtrl*>(tree);
  if (!news || !item) return;
  auto* record = new NewsTreeItem;
  record->kind = kind;
  record->name = kind == NEWS_ITEM_FAVOURITES ? news->GetItemText(item) : CString(target);
  record->section = kind == NEWS_ITEM_FAVOURITES ? CString(target) : CString(extra);
  record->extra = extra;
  // The old record is deleted after the new one has copied its strings, so target and extra may
  // point into the old one.
  delete news->GetRecord(item);
  news->SetItemData(item, (DWORD_PTR)record);
}

}  // namespace

// Kinds pass between the hooks and the tree as plain bytes, so the two enumerations have to agree
// in these values.
static_assert(int(NEWS_ITEM_LIST_STOCK) == int(INFO_TREE_LIST_STOCK) && int(NEWS_ITEM_LIST) == int(INFO_TREE_LIST) &&
              int(NEWS_ITEM_FAVOURITES) == int(INFO_TREE_ITEM_FILE));

namespace {

CTreeCtrl* MakeModuleNewsTree(LPCSTR treeFile, BOOL (*openItem)(CTreeCtrl*, BYTE, LPCSTR)) {
  auto* tree = new CNewsTreeCtrl;
  tree->m_nMode = 2;
  // The file name matters later as well: it selects the request type, marks stock lists and is the
  // key for the remembered selection.
  tree->m_strTreeFile = treeFile ? treeFile : "InfoTree.ini";
  tree->m_pItemOpener = openItem;
  return tree;
}

// The catalogue's lists; those of "baseinfotree.ini" (个股) are the page stock's own.
int LoadModuleNewsCatalogue(CTreeCtrl* tree, LPCSTR path) {
  auto* news = dynamic_cast<CNewsTreeCtrl*>(tree);
  if (!news) return 0;
  const int leaves = BuildNewsTreeFromFile(news, path, false);
  if (news->m_strTreeFile.CompareNoCase("baseinfotree.ini") != 0) return leaves;
  // A local struct lets the walk over items and their children call itself. Turning a list into
  // NEWS_ITEM_LIST_STOCK makes opening or requesting it depend on a current stock.
  struct Walk {
    static void Apply(CNewsTreeCtrl* t, HTREEITEM item) {
      for (; item; item = t->GetNextSiblingItem(item)) {
        if (NewsTreeItem* record = t->GetRecord(item); record && record->kind == NEWS_ITEM_LIST)
          record->kind = NEWS_ITEM_LIST_STOCK;
        Apply(t, t->GetChildItem(item));
      }
    }
  };
  Walk::Apply(news, news->GetRootItem());
  return leaves;
}

HTREEITEM InsertModuleNewsItem(CTreeCtrl* tree, LPCSTR parent, LPCSTR text, BYTE kind, LPCSTR section, BOOL expand) {
  auto* news = dynamic_cast<CNewsTreeCtrl*>(tree);
  return news ? news->InsertUniqueItem(parent, text, kind, section, expand) : nullptr;
}

BYTE* MakeModuleNewsRequest(CTreeCtrl* tree, int serial, WORD* length) {
  if (length) *length = 0;
  auto* news = dynamic_cast<CNewsTreeCtrl*>(tree);
  // MakeItemRequest reports the stock through this pointer; the hook has no use for it and passes
  // on just the packet.
  void* stock = nullptr;
  return news ? news->MakeItemRequest(&stock, serial, length) : nullptr;
}

}  // namespace

// Sets or clears all hooks together, so the module does not end up with a tree made here but
// handled by other functions. Attaching and freeing are shared with the info bar.
void BindNewsTreeToInfoModule(BOOL bind) {
  InfoModuleTreeHooks& hooks = GetInfoModuleTreeHooks();
  hooks.makeTree = bind ? MakeModuleNewsTree : nullptr;
  hooks.loadCatalogue = bind ? LoadModuleNewsCatalogue : nullptr;
  hooks.attachItem = bind ? AttachInfoBarNewsItem : nullptr;
  hooks.freeItems = bind ? FreeInfoBarNewsBranch : nullptr;
  hooks.insertUnique = bind ? InsertModuleNewsItem : nullptr;
  hooks.makeItemRequest = bind ? MakeModuleNewsRequest : nullptr;
}

// Info bar trees get mode 3 and have no opener, unlike those of the information module.
void BindNewsTreeToInfoBar(BOOL bind) {
  InfoTreeBarHooks& hooks = GetInfoTreeBarHooks();
  hooks.makeInfoTree = bind ? MakeInfoBarNewsTree : nullptr;
  hooks.fillInfoTree = bind ? FillInfoBarNewsTree : nullptr;
  hooks.freeInfoItems = bind ? FreeInfoBarNewsBranch : nullptr;
  hooks.attachInfoItem = bind ? AttachInfoBarNewsItem : nullptr;
}
