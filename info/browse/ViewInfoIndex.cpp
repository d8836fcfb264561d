/*
 * Fills a one-column list with information titles and turns the opened line into a text request
 * whose answer appears in another page. ShowItems takes one of three sources, AppendLine keeps a
 * copy of the record in m_records and hangs it on the row as item data, and OpenSelected reads it
 * back through m_pCurrent. The row's image number tells the record layouts apart: 1 for a full
 * InfoItemRecord, 0 for a shorter title record. Other pages are reached by sending
 * g_nMsgInfoModuleOperate to the parent frame. A deletion rewrites the item file first and tells
 * the trees last.
 */
#include "info/browse/ViewInfoIndex.h"

#include <algorithm>
#include <new>

#include "info/browse/InfoText.h"
#include "chartbase/PublicData.h"
#include "pages/TitleStrip.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/InfoRequests.h"
#include "chartbase/RequestBatch.h"
#include "foundation/RequestSerial.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoModule.h"
#include "market/StockFind.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewInfo.h"

namespace {

constexpr UINT kListId = 30776;
// Handled by OnOpenRecord, which takes lParam as the record of the line to open.
constexpr UINT kListActivity = WM_USER + 10;

void LogIndexError(int line, LPCSTR text) { WriteErrorReport("Corvanex", "ViewInfoIndex", line, text); }


// Date-keyed entries: a 32-bit date, then the title text.
struct DateKeyedEntry {
  // In the form yyyymmdd, as FormatIndexLine splits it, so comparing two dates as plain numbers
  // orders them by day.
  int date;
  // Read through FieldText with the field's size, since a title that fills the 64 bytes leaves no
  // room for a terminator.
  char title[64];
};

}  // namespace

IMPLEMENT_DYNCREATE(CViewInfoIndex, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewInfoIndex, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgInfoModuleOperate, OnInfoModuleOperate)
  ON_MESSAGE(kListActivity, OnOpenRecord)
  ON_COMMAND(ID_MODULE_ADD_FAVOURITE, OnAddFavourites)
  ON_COMMAND(ID_MODULE_DELETE_SELECTED, OnDeleteSelected)
  ON_COMMAND(ID_MODULE_SELECT_ALL, OnSelectAll)
  ON_UPDATE_COMMAND_UI(ID_MODULE_ADD_FAVOURITE, OnUpdateAddFavourites)
  ON_UPDATE_COMMAND_UI(ID_MODULE_DELETE_SELECTED, OnUpdateDeleteSelected)
END_MESSAGE_MAP()

CViewInfoIndex::CViewInfoIndex() = default;

CViewInfoIndex::~CViewInfoIndex() { FreeRecords(); }

// Frees the copies that the rows' item data points to. ShowItems empties the list before it calls
// this; in the other order rows would be left holding freed pointers.
void CViewInfoIndex::FreeRecords() {
  // AppendLine allocates the copies as BYTE arrays whatever the record type, so they are released
  // with delete[] on that same type.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete[] static_cast<BYTE*>(m_records[i]);
  m_records.RemoveAll();
}

// Splits the packed decimal numbers: date 20240315 and time 93005 give 2024年03月15日 09:30:05 before
// the title. A zero date drops the time as well; a zero time leaves just the date and the title.
CString CViewInfoIndex::FormatIndexLine(int date, int time, LPCSTR title) {
  CString day, clock;
  if (date) day.Format("%04d年%02d月%02d日", date / 10000, date / 100 % 100, date % 100);
  if (day.IsEmpty()) return title;
  if (time) clock.Format("%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100);
  return day + " " + clock + "   " + title;
}

// Returning -1 makes the window's creation fail. The list starts with no size and no column: Place
// gives it the client area and ShowItems inserts the column at the first fill.
int CViewInfoIndex::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  if (!::IsWindow(m_list.m_hWnd)) {
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                      LVS_NOSORTHEADER,
                  CRect(0, 0, 0, 0), this, kListId);
    m_list.SetListKind(21);
    RefreshContent(0, 0);
  }
  return 0;
}

// May run before OnCreate has made the list, hence the window test after the base call.
void CViewInfoIndex::RefreshContent(int a, int b) {
  CViewCutPage::RefreshContent(a, b);
  if (!::IsWindow(m_list.m_hWnd)) return;
  // The information colours, as the information page's lists have them.
  m_list.SetBkColor(GetInfoColour(INFO_BACK_COLOUR));
  m_list.SetTextBkColor(GetInfoColour(INFO_BACK_COLOUR));
  m_list.SetTextColor(GetInfoColour(INFO_TEXT_COLOUR));
}

void CViewInfoIndex::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  Place();
}

// Sizes the list and chooses what the page shows: the list when it has rows, otherwise the hidden
// list leaves the client area to OnDraw. It has to run again whenever the number of rows may have
// changed.
void CViewInfoIndex::Place() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(&client, FALSE);
  // The column is kept 20 pixels narrower than the client, so 400 gives 380; a client narrower
  // than 20 gives 0 and not a negative width.
  if (m_list.GetHeaderCtrl() && m_list.GetHeaderCtrl()->GetItemCount() > 0)
    m_list.SetColumnWidth(0, std::max(0, client.Width() - 20));
  const BOOL any = m_list.GetItemCount() > 0;
  m_list.ShowWindow(any ? SW_SHOW : SW_HIDE);
  if (!any) Invalidate();
}

// Paints just the empty state; with rows present the list covers the client and there is nothing
// to draw.
void CViewInfoIndex::OnDraw(CDC* dc) {
  if (!dc || (::IsWindow(m_list.m_hWnd) && m_list.GetItemCount() > 0)) return;
  CRect client;
  GetClientRect(&client);
  // The page's drawing is scaled (its zoom): the whole client in the page's own units.
  dc->DPtoLP(&client);
  dc->FillSolidRect(&client, GetInfoColour(INFO_BACK_COLOUR));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetInfoColour(INFO_TEXT_COLOUR));
  CFont* font = GetInfoFont();
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  CRect line = client;
  line.DeflateRect(8, 8);
  dc->DrawText(kNoIndexItemsText, &line, DT_LEFT | DT_TOP | DT_WORDBREAK);
  // The device context is the caller's, so its former font goes back before returning.
  if (old) dc->SelectObject(old);
}

// Nothing is asked for here: the page's one request, for the text of a line, leaves from
// OpenSelected.
BYTE* CViewInfoIndex::BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  return nullptr;
}

// The stock is just remembered. The titles stay as ShowItems left them, even if they belong to
// another stock.
SHORT CViewInfoIndex::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  if (item) *GetItem() = *item;
  Place();
  return 0;
}

// Adds one row at the end and ties it to a copy of its record. FALSE ends the caller's fill; rows
// added earlier stay.
BOOL CViewInfoIndex::AppendLine(const void* record, int size, int image, int date, int time, LPCSTR title,
                                const void* select, BOOL* selected) {
  const int row = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_list.GetItemCount(), FormatIndexLine(date, time, title), 0, 0,
                                    image, 0);
  if (row < 0) {
    LogIndexError(308, "插入失败");
    return FALSE;
  }
  // The row must not point at the caller's record: CViewTrees frees its titles and item records as
  // soon as ShowItems returns.
  BYTE* copy = new (std::nothrow) BYTE[size];
  if (!copy) {
    LogIndexError(316, "malloc memory fail");
    return FALSE;
  }
  memcpy(copy, record, size);
  m_records.Add(copy);
  m_list.SetItemData(row, (DWORD_PTR)copy);
  // The wanted line is recognised by the address of the caller's record, not by its contents.
  // m_pCurrent then moves to the copy, as the original may soon be gone.
  if (select && record == select && !*selected) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
    m_pCurrent = copy;
    *selected = TRUE;
  }
  return TRUE;
}

// Replaces the whole content of the page. The link parts (file, path, kindText, pathFile) are kept
// for the list as a whole, because title lines carry no link and OpenSelected and MakeItem need
// one.
void CViewInfoIndex::ShowItems(LPCSTR file, const void* select, const CodeInfo* stockCode, CPtrArray* dateEntries,
                               CPtrArray* titles, LPCSTR windowTitle, LPCSTR path, LPCSTR kindText, LPCSTR pathFile,
                               const InfoItemRecord* items, int itemCount, char localFlag) {
  // strchr also finds the terminator, so a zero flag needs its own test. Other characters, such as
  // the '-' sent by a clear, leave the former flag in force.
  if (strchr("YNyn", localFlag) && localFlag) m_cLocal = localFlag;
  m_list.DeleteAllItems();
  m_list.SetFocus();
  m_strFile = file ? file : "";
  m_pCurrent = select;
  m_strPath = path ? path : "";
  m_strKind = kindText ? kindText : "";
  m_strPathFile = pathFile ? pathFile : "";
  // Inserted once; later calls find the column there and Place keeps its width.
  if (m_list.GetHeaderCtrl() && m_list.GetHeaderCtrl()->GetItemCount() == 0) {
    CRect client;
    GetClientRect(&client);
    m_list.InsertColumn(0, "标题列表", LVCFMT_LEFT, std::max(0, client.Width() - 30));
  }
  m_strTitle = windowTitle ? windowTitle : "";
  // No source at all means clear: the old copies go, and Place brings up the words for an empty
  // list.
  if (!dateEntries && !titles && !items) {
    FreeRecords();
    Place();
    return;
  }
  m_bHasStock = FALSE;
  if (stockCode) {
    // A code that the stock search does not know leaves the list empty instead of showing titles
    // without their stock.
    CStockInfo* stock = FindStockByCode(stockCode, FALSE);
    if (!stock) {
      Place();
      return;
    }
    m_stockCode = stock->m_code;
    m_bHasStock = TRUE;
    if (m_strTitle.IsEmpty()) m_strTitle.Format("%s-信息地雷", (LPCSTR)stock->GetName());
  }
  FreeRecords();
  BOOL selected = FALSE;
  if (items) {
    // Item counts come from files: a negative one lists nothing.
    for (int i = 0; i < itemCount; ++i) {
      // Lines from item records keep the order of the array, unlike the two other sources, which
      // are sorted newest first.
      const InfoItemRecord& record = items[i];
      if (!AppendLine(&record, (int)sizeof record, 1, record.item.nDate, record.item.nKey2,
                      FieldText(record.item.szTitle, sizeof record.item.szTitle), select, &selected))
        break;
    }
  } else if (titles) {
    // Null entries are left out here, so the comparison below can dereference both sides. The
    // caller's array keeps its own order.
    std::vector<const InfoItem*> order;
    for (INT_PTR i = 0; i < titles->GetSize(); ++i)
      if (auto* title = static_cast<const InfoItem*>(titles->GetAt(i))) order.push_back(title);
    std::stable_sort(order.begin(), order.end(), [](const InfoItem* a, const InfoItem* b) {
      // Date and time join into one number: 20240315 and 93005 give 20240315093005. That is too
      // large for 32 bits but well within the whole numbers a double holds exactly. Equal keys
      // keep their incoming order, as the sort is stable.
      return (double)a->nDate * 1000000 + a->nKey2 > (double)b->nDate * 1000000 + b->nKey2;
    });
    for (const InfoItem* title : order)
      if (!AppendLine(title, (int)sizeof *title, 0, title->nDate, title->nKey2,
                      FieldText(title->szTitle, sizeof title->szTitle), select, &selected))
        break;
  } else {
    std::vector<const DateKeyedEntry*> order;
    for (INT_PTR i = 0; i < dateEntries->GetSize(); ++i)
      if (auto* entry = static_cast<const DateKeyedEntry*>(dateEntries->GetAt(i))) order.push_back(entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const DateKeyedEntry* a, const DateKeyedEntry* b) { return a->date > b->date; });
    for (const DateKeyedEntry* entry : order)
      if (!AppendLine(entry, (int)sizeof *entry, 0, entry->date, 0, FieldText(entry->title, sizeof entry->title), select,
                      &selected))
        break;
  }
  // Without a match for select the first line becomes current, so a list with rows starts with a
  // selection that can be opened.
  if (!selected && m_list.GetItemCount() > 0) {
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(0, FALSE);
    m_pCurrent = (const void*)m_list.GetItemData(0);
  }
  Place();
}

CViewCutPage* CViewInfoIndex::GetInfoBrowerView(int flags) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) {
    LogIndexError(757, "CViewInfoIndex::GetInfoBrowerView() Error1");
    return nullptr;
  }
  InfoModuleOperation op;
  op.sender = m_hWnd;
  op.pane = MODULE_PANE_RIGHT_BOTTOM;
  op.pageId = PAGE_INFO_BROWSE;
  op.flags = flags;
  // SendMessage returns after the frame has handled the operation, so op can live on the stack;
  // the page found comes back as the message result.
  return reinterpret_cast<CViewCutPage*>(frame->SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_FIND, (LPARAM)&op));
}

int CViewInfoIndex::LineImage(int line) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = line;
  return line >= 0 && m_list.GetItem(&item) ? item.iImage : -1;
}

// Sends the request for m_pCurrent's text. The browser page is fetched and blanked first, so the
// previous text does not stand there while the answer is on its way.
void CViewInfoIndex::OpenSelected() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !::IsWindow(m_list.m_hWnd) || !m_pCurrent) return;
  CViewCutPage* browser = GetInfoBrowerView(MODULE_ACTIVATE);
  if (!browser) return;
  if (auto* info = DYNAMIC_DOWNCAST(CViewInfo, browser)) info->ShowInfoPage("", -1, nullptr);
  // The selection mark may be unset, as after a selection made by code; the first selected line
  // then tells the layout.
  int line = m_list.GetSelectionMark();
  if (line < 0) line = m_list.GetNextItem(-1, LVNI_SELECTED);
  CString file, title, kind, pathFile;
  CodeInfo code{};
  const InfoItem* item = nullptr;
  // An item record brings its own link and stock, so lines of one file may belong to different
  // stocks.
  if (LineImage(line) == 1) {
    const auto* record = static_cast<const InfoItemRecord*>(m_pCurrent);
    ParseInfoLink(FieldText(record->szLink, sizeof record->szLink), file, title, kind, pathFile);
    code = record->code;
    item = &record->item;
  } else {
    // Title lines take the link parts and the stock from what ShowItems stored for the list.
    file = m_strFile, title = m_strPath, kind = m_strKind, pathFile = m_strPathFile;
    if (m_bHasStock) code = m_stockCode;
    item = static_cast<const InfoItem*>(m_pCurrent);
  }
  // Set up before the packet is built and sent, so that an answer to the browser's requester id
  // already finds its window.
  m_browserRoute.page = browser->m_hWnd;
  RouteAnswersTo(GetRequesterId(browser), &m_browserRoute);
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(&code, (BYTE)NextRequestSerial(1), &length, 0x503, file, GetRequesterId(browser), item,
                                  title, kind, pathFile);
  int sent = 0;
  if (packet && length > 0) {
    // The two named tree files start from 5, others from 1; a local list adds 8, so the result is
    // 13 or 9.
    int flags = pathFile.CompareNoCase("secrettree.ini") == 0 || pathFile.CompareNoCase("baseinfotree.ini") == 0 ? 5 : 1;
    if (m_cLocal == 'Y' || m_cLocal == 'y') flags |= 8;
    if (CPageFrameLink* link = GetPageFrameLink(frame)) sent = link->SendPageRequest(packet, length, flags);
  }
  delete[] packet;
  // Nothing could take the request (no server, no local store): the cleared page says so.
  if (sent <= 0)
    if (auto* info = DYNAMIC_DOWNCAST(CViewInfo, browser)) info->ShowInfoPage(kItemNotSentText, -1, nullptr);
}

// The browser window may have been destroyed between request and answer, so the handle is tested
// before use.
void CViewInfoIndex::CBrowserRoute::OnRoutedAnswer(CommNotice* notice) {
  if (page && ::IsWindow(page)) ::SendMessage(page, g_nMsgTevCommData, 0, (LPARAM)notice);
}

// A record in lParam is opened, and the focus returns to the list because opening activates the
// browser page. With both parameters zero a visible page answers with the browser page instead.
LRESULT CViewInfoIndex::OnOpenRecord(WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    m_pCurrent = reinterpret_cast<const void*>(lParam);
    OpenSelected();
    m_list.SetFocus();
    return 0;
  }
  // An empty list is hidden behind its words: the page shown is what counts.
  if (wParam == 0 && IsWindowVisible()) return (LRESULT)GetInfoBrowerView(MODULE_ACTIVATE);
  return (LRESULT)-1;
}

// Of the module's operations the page handles just the clear; -1 answers the others.
LRESULT CViewInfoIndex::OnInfoModuleOperate(WPARAM wParam, LPARAM) {
  if (wParam != MODULE_OP_CLEAR) return (LRESULT)-1;
  ShowItems("", nullptr, nullptr, nullptr, nullptr, "", "", "", "", nullptr, 0, '-');
  return 0;
}

// Builds the form in which items are stored. A line without data gives a zeroed record.
InfoItemRecord CViewInfoIndex::MakeItem(int line) {
  InfoItemRecord record{};
  const void* data = (const void*)m_list.GetItemData(line);
  if (!data) return record;
  if (LineImage(line) == 1) return *static_cast<const InfoItemRecord*>(data);
  record.item = *static_cast<const InfoItem*>(data);
  if (m_bHasStock) record.code = m_stockCode;
  const CString link = BuildInfoLink(m_strFile, m_strPath, m_strKind, m_strPathFile);
  // Cut to the field's size. A link that fills the field has no terminator, so readers must bound
  // their search by the field's size.
  memcpy(record.szLink, link, std::min<int>(link.GetLength(), sizeof record.szLink));
  return record;
}

// argument is a pointer to the caller's local record or entry, so delivery has to be finished when
// SendMessage returns. The secret tree stands first because it is the one that writes a favourite
// to the file; the trees after it then read the file with the new item.
void CViewInfoIndex::TellTrees(CFrameWnd* frame, WPARAM operation, LPARAM argument) {
  // The three information trees of the left-top pane, those that exist.
  for (int page : {PAGE_SECRET_TREE, PAGE_INFO_TREE, PAGE_STOCK_TREE}) {
    InfoModuleOperation op;
    op.sender = m_hWnd;
    op.pane = MODULE_PANE_LEFT_TOP;
    op.pageId = page;
    op.flags = MODULE_NO_CREATE;
    op.message = g_nMsgInfoModuleOperate;
    op.wParam = operation;
    op.lParam = argument;
    frame->SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_FIND, (LPARAM)&op);
  }
}

void CViewInfoIndex::OnAddFavourites() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return;
  int handled = 0;
  for (int line = m_list.GetNextItem(-1, LVNI_SELECTED); line >= 0; line = m_list.GetNextItem(line, LVNI_SELECTED)) {
    InfoItemRecord record = MakeItem(line);
    TellTrees(frame, MODULE_OP_ADD_FAVOURITE, (LPARAM)&record);
    ++handled;
  }
  if (handled) AfxMessageBox("成功加入资讯收藏夹!", MB_OK | MB_ICONWARNING);
}

void CViewInfoIndex::OnDeleteSelected() {
  // Only the lines of an item file can be deleted: a list's path is no file of the user's.
  if (m_list.GetSelectedCount() == 0 || m_strPath.IsEmpty() || LineImage(0) != 1) return;
  if (::MessageBox(m_hWnd, "是否删除这些数据?", "提示", MB_YESNO) != IDYES) return;
  // Written to a new file beside the old one and put in its place whole, so a failure keeps the
  // user's file as it was.
  const CString temporary = m_strPath + ".new";
  CFile out;
  if (!out.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
  BOOL written = TRUE;
  for (int line = 0; line < m_list.GetItemCount();) {
    // After a deletion the next line moves up to the same index, so line is advanced only for a
    // line that was kept.
    if (m_list.GetItemState(line, LVIS_SELECTED)) {
      m_list.DeleteItem(line);
      continue;
    }
    const InfoItemRecord record = MakeItem(line);
    TRY { out.Write(&record, sizeof record); }
    CATCH(CFileException, e) {
      written = FALSE;
      e->Delete();
    }
    END_CATCH
    ++line;
  }
  // Read while the file is still open. Zero means that no line was left to write.
  const ULONGLONG size = out.GetLength();
  out.Close();
  if (!written || !::MoveFileExA(temporary, m_strPath, MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileA(temporary);
    return;
  }
  // The text on show may belong to a deleted line, so an existing browser page is blanked; the
  // flags keep one from being created for this.
  if (auto* browser = DYNAMIC_DOWNCAST(CViewInfo, GetInfoBrowerView(MODULE_NO_CREATE | MODULE_SKIP_HIDDEN)))
    browser->ShowInfoPage("", -1, nullptr);
  const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0) m_list.SetItemState(focused, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Place();
  // With lines left the file remains, and so does its entry in the trees.
  if (size != 0) return;
  InfoTreeEntry entry;
  entry.folder = m_strPath.Find("Favorites\\") >= 0 ? "我的收藏" : "我的检索";
  // The trees list a file by its name without extension: a path ending in \Favorites\news.fav
  // gives news, which must match the leaf's text for ApplyTreeEntry to find it.
  CString name = m_strPath.Mid(m_strPath.ReverseFind('\\') + 1);
  if (name.ReverseFind('.') > 0) name = name.Left(name.ReverseFind('.'));
  entry.name = name;
  entry.path = m_strPath;
  // Tells ApplyTreeEntry to remove the leaf instead of adding one.
  entry.value2 = 1;
  if (CFrameWnd* frame = GetParentFrame()) {
    TellTrees(frame, MODULE_OP_TREE_ENTRY, (LPARAM)&entry);
  }
  RemoveInfoFile(m_strPath, TRUE);
}

void CViewInfoIndex::OnSelectAll() {
  for (int line = 0; line < m_list.GetItemCount(); ++line)
    m_list.SetItemState(line, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.Invalidate();
}

void CViewInfoIndex::OnUpdateAddFavourites(CCmdUI* ui) { ui->Enable(m_list.GetSelectedCount() > 0); }

void CViewInfoIndex::OnUpdateDeleteSelected(CCmdUI* ui) {
  // Same test as in OnDeleteSelected: title lines have image 0 and belong to no item file.
  ui->Enable(m_list.GetSelectedCount() > 0 && LineImage(0) == 1);
}

void CViewInfoIndex::OnContextMenuView(CWnd*, CPoint point) { OnRButtonUp(0, point); }

void CViewInfoIndex::OnRButtonUp(UINT, CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, ID_MODULE_ADD_FAVOURITE, "添加到收藏(&A)");
  menu.AppendMenu(MF_STRING, ID_MODULE_DELETE_SELECTED, "删除选中(&D)");
  menu.AppendMenu(MF_STRING, ID_MODULE_SELECT_ALL, "全选(&S)");
  // The point arrives in client coordinates, while TrackPopupMenu wants screen coordinates.
  ClientToScreen(&point);
  // An MFC frame as owner runs the command update handlers when the menu opens, which greys the
  // entries that do not apply; the page itself is the fallback.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame() ? (CWnd*)GetParentFrame() : this);
}
