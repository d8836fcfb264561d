/*
 * Shows companies listed as A, B and H shares in one table whose columns the user picks from a
 * context menu. The companies come from an ini file and the prices from a quote request answered
 * later, kept per stock in m_prices. Cell texts are cached in m_rows: FillColumn writes the cache
 * and FillList copies it into the list control, so a change must pass through both in that order.
 * Each column definition in m_columns has its text at the same index in a row. The dialog owns
 * itself, and closing it just hides it.
 */
#include "tools/DlgUniteAnalysis.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "chartbase/MainDataObject.h"
#include "chartbase/QvBase.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/CodeInfo.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/MarketIntraday.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DataExchange.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/TevButtonSkinMap.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kItemsUnite[] = {
    {WC_LISTVIEW, IDC_UNITE_LIST, 0, 0, 420, 200, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, ""},
};

const DialogTemplate kTemplatesUnite[] = {
    {IDD_UNITE_ANALYSIS, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 420, 200, "联动分析",
     kItemsUnite, 1, "宋体", 9},
};

void RegisterTemplateUnite() {
  // The static makes the registration run once, however often the dialog is constructed. The comma
  // expression gives the call, made for its effect, a value to store.
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesUnite), true);
  (void)registered;
}

// The default columns of every run.
const struct {
  // The ids run in groups of fourteen per share class, so the name columns 11224, 11238 and 11252
  // lie 14 apart.
  SHORT id;
  const char* title;
} kDefaultColumns[] = {{11224, "A股名称"}, {11225, "A股价"}, {11228, "A比例"}, {11238, "B股名称"},
                       {11239, "B股价"},   {11242, "B比例"}, {11252, "H股名称"}, {11253, "H股价"},
                       {11256, "H比例"},   {11265, "A/B"},   {11266, "A/H"},     {11267, "总股本"}};

// Within a class's fourteen ids: 0 code, 1 name, 2 latest price, 5 share ratio.
enum { kCode = 0, kName = 1, kPrice = 2, kRatio = 5 };

// Set by ShowUniteAnalysisDialog once the window exists and cleared by the destructor, so it does
// not outlive the object.
CDlgUniteAnalysis* g_unite = nullptr;

const char* const kClassPrefixes[] = {"A股", "B股", "H股"};
const char* const kClassColumns[] = {"代码", "名称", "最新价", "成交量", "流通盘", "流通盘比例", "涨幅",
                                     "5日涨幅", "10涨幅", "20涨幅", "60涨幅", "市盈率", "换手率", "流通盘市值"};
const char* const kCompanyColumns[] = {"A股/B股价格", "A股/H股价格", "总股本", "每股收益", "每股净资产", "净资产收益率%"};

// Splits a column id into the share class it belongs to and its place within that class:
// UNITE_B_GROUP + 2 gives offset 2 and item->B. Offset -1 marks a column of the whole company. A
// null result with an offset of 0 or more means the company has no stock of that class.
CStockInfo* MemberOf(const UniteStockItem* item, int id, int* offset) {
  if (id >= UNITE_A_GROUP && id < UNITE_B_GROUP) return *offset = id - UNITE_A_GROUP, item->A;
  if (id >= UNITE_B_GROUP && id < UNITE_H_GROUP) return *offset = id - UNITE_B_GROUP, item->B;
  if (id >= UNITE_H_GROUP && id < UNITE_H_GROUP + 14) return *offset = id - UNITE_H_GROUP, item->H;
  return *offset = -1, nullptr;
}

CString ReadKey(LPCSTR section, LPCSTR key, LPCSTR file) {
  char text[100] = {};  // longer values are cut
  ::GetPrivateProfileString(section, key, "", text, 99, file);
  CString value(text);
  // A value of trailing blanks alone becomes empty, which LoadStockItems takes as a missing entry.
  value.TrimRight();
  return value;
}

// The finance share values of a stock: total capital and the class's shares (10,000 shares).
bool ShareValues(CStockInfo* stock, int field, double* part, double* total) {
  if (!stock) return false;
  CodeInfo code;
  CopyCodeOfStock(&code, stock);
  const CurrentFinance* finance = FindFinanceRecordOfCode(&code);
  if (!finance) return false;
  CurrentFinance copy;
  memcpy(&copy, finance, sizeof copy);
  *total = GetExtraFieldValue(&copy, 11151);
  // A total that converts to the lowest int counts as no total. It becomes 0, which FillColumn
  // tests for before it divides.
  if ((int)*total == (int)0x80000000) *total = 0;
  *part = field ? GetExtraFieldValue(&copy, field) : 0;
  return true;
}

CString Cut255(const CString& text) { return text.GetLength() > 255 ? text.Left(255) : text; }

}  // namespace

// Relies on the three class groups lying back to back with the same fourteen columns. For
// UNITE_A_GROUP + 16, 16 / 14 = 1 picks "B股" and 16 % 14 = 2 picks "最新价". An id outside the known
// ranges gives an empty name.
CString UniteColumnName(int id) {
  if (id >= UNITE_A_GROUP && id < UNITE_A_OVER_B)
    return CString(kClassPrefixes[(id - UNITE_A_GROUP) / 14]) + kClassColumns[(id - UNITE_A_GROUP) % 14];
  if (id >= UNITE_A_OVER_B && id < UNITE_COLUMN_DELETE) return kCompanyColumns[id - UNITE_A_OVER_B];
  if (id == UNITE_COLUMN_DELETE) return "删除...";
  return CString();
}

// ---- the list with its own header

CHeaderListCtrl::~CHeaderListCtrl() {
  // The header window must be detached before its object is deleted, or later messages would be
  // routed to freed memory.
  if (m_header && m_header->m_hWnd) m_header->UnsubclassWindow();
  delete m_header;
}

// Works once per list: a second call finds m_header set and returns FALSE. The pointer from
// GetHeaderCtrl serves just to reach the window handle; m_header is the lasting object, owned by
// the list.
BOOL CHeaderListCtrl::SubclassHeader(BOOL) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || m_header) return FALSE;
  m_header = new CHeaderCtrl;
  return m_header->SubclassWindow(header->m_hWnd);
}

// ---- the dialog

BEGIN_MESSAGE_MAP(CDlgUniteAnalysis, CTevBaseDialog)
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_COMMAND_RANGE(UNITE_COLUMN_FIRST, UNITE_COLUMN_LAST, OnColumnCommand)
  ON_NOTIFY(NM_DBLCLK, IDC_UNITE_LIST, OnDblClk)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_UNITE_LIST, OnColumnClick)
  ON_NOTIFY(NM_RCLICK, IDC_UNITE_LIST, OnRightClick)
END_MESSAGE_MAP()

CDlgUniteAnalysis::CDlgUniteAnalysis(CWnd* parent)
    : CTevBaseDialog((RegisterTemplateUnite(), IDD_UNITE_ANALYSIS), parent),
      m_stockFile(GetSpecialPath(SF_SETTING) + "UniteAnalyseStock.ini"),
      m_columnFile(GetSpecialPath(SF_SETTING) + "UniteAnalyseColName.def") {
  // Creating the window here runs OnInitDialog inside the constructor, so both file names must
  // already be set by the initializer list.
  Create(IDD_UNITE_ANALYSIS, parent);
}

CDlgUniteAnalysis::~CDlgUniteAnalysis() {
  FreeItems();
  if (g_unite == this) g_unite = nullptr;
}

void CDlgUniteAnalysis::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_UNITE_LIST, m_list);
}

void CDlgUniteAnalysis::PostNcDestroy() {
  CTevBaseDialog::PostNcDestroy();
  // The object frees itself with its window, so it must be made with new, and no pointer to it may
  // be used after DestroyWindow.
  delete this;
}

// The order of the steps matters. The stocks must be loaded before LoadColumns, which builds
// m_rows from them, and the columns and cached texts must be ready before FillList shows them.
BOOL CDlgUniteAnalysis::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  m_list.SubclassHeader(TRUE);
  LoadStockItems();
  for (const auto& c : kDefaultColumns) {
    auto* def = new UniteColumnDef;
    def->id = c.id;
    def->title = c.title;
    m_columns.Add(def);
  }
  // The defaults are written first so that LoadColumns reads this same list back. That call is
  // also needed for its second job, creating the rows.
  SaveColumns();
  LoadColumns();
  BuildColumns();
  // The answer arrives later through OnCommData. The fill below shows what is known without it,
  // such as names and share ratios.
  RequestQuotes();
  for (int i = 0; i < GetColumnCount(); ++i) FillColumn(i);
  FillList();
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(0, 0, client.Width(), client.Height());
  return TRUE;
}

void CDlgUniteAnalysis::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A size message can come before the data exchange has bound the list, when its handle is still
  // null.
  if (m_list.m_hWnd) m_list.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}

// The three arrays hold plain pointers, so removing the entries alone would free nothing. Rows
// merely borrow their items, and are therefore released first.
void CDlgUniteAnalysis::FreeItems() {
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) delete static_cast<UniteRowText*>(m_rows[i]);
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete static_cast<UniteStockItem*>(m_items[i]);
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) delete static_cast<UniteColumnDef*>(m_columns[i]);
  m_rows.RemoveAll();
  m_items.RemoveAll();
  m_columns.RemoveAll();
}

// Reads sections "0", "1", "2" and so on, one company each, and stops at the first without a
// usable member. With sections 0, 1 and 3, the last is not reached. Existing rows point at the
// items deleted here, so they must be rebuilt by LoadColumns afterwards.
BOOL CDlgUniteAnalysis::LoadStockItems() {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete static_cast<UniteStockItem*>(m_items[i]);
  m_items.RemoveAll();
  if (::GetFileAttributes(m_stockFile) == INVALID_FILE_ATTRIBUTES) {
    MessageBox("文件" + m_stockFile + "不存在!");
    return FALSE;
  }
  for (int section = 0;; ++section) {
    CString name;
    name.Format("%d", section);
    UniteStockItem item;
    bool any = false;
    for (const auto& [prefix, member] : {std::pair<const char*, CStockInfo**>{"A", &item.A}, {"B", &item.B}, {"H", &item.H}}) {
      const CString type = ReadKey(name, CString(prefix) + "-Type", m_stockFile);
      const CString text = ReadKey(name, CString(prefix) + "-Code", m_stockFile);
      // A member needs both its type and its code; with one missing, its pointer stays as it was
      // and the company goes on without it.
      if (type.IsEmpty() || text.IsEmpty()) continue;
      // The tables keep shorter codes (Hong Kong's five digits) padded with blanks.
      CodeInfo code{};
      code.wMarketType = (WORD)atoi(type);
      memset(code.szCode, ' ', sizeof code.szCode);
      // At most six bytes are copied. A five-character code fills the first five and leaves the
      // blank set above in the sixth.
      memcpy(code.szCode, (LPCSTR)text, std::min(6, text.GetLength()));
      *member = FindStockByCode(&code, TRUE);
      // Set by the ini entry, not by the lookup's result, so a stock that is not found does not
      // end the reading.
      any = true;
    }
    if (!any) break;
    m_items.Add(new UniteStockItem(item));
  }
  return TRUE;
}

// Stores the count as an int, then the id and title of each column. LoadColumns must read the same
// types in the same order.
void CDlgUniteAnalysis::SaveColumns() {
  // Written beside the file and put in its place whole.
  const CString temporary = m_columnFile + ".tmp";
  CFile file;
  if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) return;
  {
    CArchive ar(&file, CArchive::store);
    ar << (int)m_columns.GetSize();
    for (int i = 0; i < GetColumnCount(); ++i) ar << GetColumn(i)->id << GetColumn(i)->title;
    // Closing the archive flushes its buffer into the file, so it has to come before the file
    // itself is closed.
    ar.Close();
  }
  file.Close();
  // When the replacement fails, the earlier column file stays and the temporary one is removed.
  if (!::MoveFileEx(temporary, m_columnFile, MOVEFILE_REPLACE_EXISTING)) ::DeleteFile(temporary);
}

// Replaces the columns and rebuilds the rows, but not before the whole file has been read. A file
// that is absent, empty or damaged leaves both arrays as they were.
void CDlgUniteAnalysis::LoadColumns() {
  CFile file;
  if (!file.Open(m_columnFile, CFile::modeRead)) return;
  const ULONGLONG length = file.GetLength();
  if (length == 0) return;
  CPtrArray read;
  try {
    CArchive ar(&file, CArchive::load);
    int n = 0;
    // The count is held against the file length before anything is allocated. In a 40-byte file a
    // count of 13 passes (39 bytes) and 14 throws (42 bytes).
    ar >> n;
    // Each column is at least its id and a length byte.
    if (n < 0 || (ULONGLONG)n * 3 > length) AfxThrowArchiveException(CArchiveException::badIndex);
    for (int i = 0; i < n; ++i) {
      auto* def = new UniteColumnDef;
      // Added before its fields are read, so the catch block also frees this one if the reading
      // throws.
      read.Add(def);
      ar >> def->id >> def->title;
    }
  } catch (CException* e) {
    // A damaged file keeps the columns in hand.
    e->Delete();
    for (INT_PTR i = 0; i < read.GetSize(); ++i) delete static_cast<UniteColumnDef*>(read[i]);
    return;
  }
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) delete static_cast<UniteColumnDef*>(m_columns[i]);
  // Copies the pointers, which hands the definitions over to m_columns; the local array deletes
  // none of them when it goes.
  m_columns.Copy(read);
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) delete static_cast<UniteRowText*>(m_rows[i]);
  m_rows.RemoveAll();
  for (int i = 0; i < GetItemCount(); ++i) {
    auto* row = new UniteRowText;
    // One empty text per column. The add and delete paths keep this size in step with m_columns.
    row->texts.SetSize(GetColumnCount());
    row->item = static_cast<UniteStockItem*>(m_items[i]);
    row->index = i;
    m_rows.Add(row);
  }
}

// Leaves the list without rows, so a FillList must follow.
void CDlgUniteAnalysis::BuildColumns() {
  m_list.DeleteAllItems();
  // Removes the first column until the call fails because none is left.
  while (m_list.DeleteColumn(0)) {
  }
  for (int i = 0; i < GetColumnCount(); ++i) m_list.InsertColumn(i, Cut255(GetColumn(i)->title), LVCFMT_CENTER, 70);
}

void CDlgUniteAnalysis::FillList() {
  m_list.DeleteAllItems();
  // Without columns a row has no texts[0] to insert.
  if (GetColumnCount() == 0) return;
  for (int i = 0; i < (int)m_rows.GetSize(); ++i) {
    const UniteRowText* row = GetRow(i);
    // The item data carries the index into m_rows. Sorting moves items about in the control, and
    // this index is how CompareRows and OnDblClk find the row again.
    m_list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, i, Cut255(row->texts[0]), 0, 0, 0, i);
    for (int c = 1; c < row->texts.GetSize(); ++c) m_list.SetItemText(i, c, Cut255(row->texts[c]));
  }
}

// Gives 0 for a stock without a price, and also for null, since OnCommData stores no null key.
double CDlgUniteAnalysis::GetLatestPrice(const CStockInfo* stock) const {
  auto found = m_prices.find(stock);
  return found == m_prices.end() ? 0 : found->second;
}

// Updates the cache alone. A row whose figure is not available is skipped and keeps the text it
// has.
void CDlgUniteAnalysis::FillColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  const int id = GetColumn(column)->id;
  for (INT_PTR r = 0; r < m_rows.GetSize(); ++r) {
    auto* row = static_cast<UniteRowText*>(m_rows[r]);
    if (column >= row->texts.GetSize()) continue;
    const UniteStockItem* item = row->item;
    int offset;
    CStockInfo* member = MemberOf(item, id, &offset);
    CString text;
    if (offset == kCode) {
      text = member ? GetStockCodeText(member) : CString();
    } else if (offset == kName) {
      text = member ? GetStockNameText(member) : CString();
    } else if (offset == kPrice) {
      const double price = GetLatestPrice(member);
      if (!member || price <= 0) continue;
      text.Format("%.2f", price);
    } else if (offset == kRatio) {
      static const int kFields[] = {11157, 11155, 11156};
      double part = 0, total = 0;
      // The shares of all three classes are read from the A stock's finance record, with the field
      // chosen by class. A part of 30,000 in a total of 120,000 shows "25.00%".
      if (!ShareValues(item->A, kFields[(id - UNITE_A_GROUP) / 14], &part, &total)) continue;
      // A company without a total shows no part rather than a division by zero.
      text.Format("%2.2f%%", total > 0 ? part / total * 100 : 0.0);
    } else if (id == UNITE_TOTAL_SHARES) {
      double part = 0, total = 0;
      if (!ShareValues(item->A, 0, &part, &total)) continue;
      text.Format("%f", total);
    } else if (id == UNITE_A_OVER_B || id == UNITE_A_OVER_H) {
      // The prices are divided as quoted, with no currency conversion: 12.00 over 8.00 gives
      // "1.500". Both must be known, which also rules out a zero divisor.
      const double a = GetLatestPrice(item->A), other = GetLatestPrice(id == UNITE_A_OVER_B ? item->B : item->H);
      if (a <= 0 || other <= 0) continue;
      text.Format("%.3f", a / other);
    } else {
      continue;
    }
    row->texts[column] = text;
  }
}

// Lays out the type at byte 0, the code count at 16 and, from byte 20, three 8-byte codes per
// company. For two companies the packet has 76 bytes, and the second one's B code starts at 20 +
// 24 + 8 = 52. RequestQuotes fills in byte 2.
CByteArray& CDlgUniteAnalysis::BuildQuoteRequest(CByteArray& packet) const {
  const int n = GetItemCount();
  packet.SetSize(28 + 24 * n);
  BYTE* p = packet.GetData();
  memset(p, 0, packet.GetSize());
  const WORD type = 0x0201;
  memcpy(p, &type, 2);
  // Counts the slots, including those of absent members, which stay zero.
  const SHORT count = (SHORT)(3 * n);
  memcpy(p + 16, &count, 2);
  for (int i = 0; i < n; ++i) {
    const UniteStockItem* item = GetItem(i);
    CStockInfo* members[3] = {item->A, item->B, item->H};
    for (int k = 0; k < 3; ++k)
      if (members[k]) CopyCodeOfStock(reinterpret_cast<CodeInfo*>(p + 20 + 24 * i + 8 * k), members[k]);
  }
  return packet;
}

void CDlgUniteAnalysis::RequestQuotes() {
  CByteArray packet;
  BuildQuoteRequest(packet);
  packet[2] = (BYTE)NextRequestSerial(1);
  // Narrowed through signed char exactly as OnCommData does with the reply's byte. A serial of 200
  // becomes -56 on both sides and still matches.
  m_requestSerial = (SHORT)(signed char)NextRequestSerial(0);
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequest(packet.GetData(), (int)packet.GetSize(), 1, 0);
}

LRESULT CDlgUniteAnalysis::OnCommData(WPARAM, LPARAM lParam) {
  const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
  // The length test covers the header bytes read below. Returning 0 leaves the notice untaken; 1
  // is returned for a matching quote reply even if no price changed.
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < 20) return 0;
  if ((SHORT)(signed char)notice->pData[2] != m_requestSerial) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type != 0x0201) return 0;
  // The latest price of every record whose stock a row shows; the walk stops at the bytes.
  bool changed = false;
  ForEachQuoteRecord(notice->pData, notice->nReceived, [&](const BYTE* record, int, int) {
    CodeInfo code;
    memcpy(&code, record, sizeof code);
    int latest;
    memcpy(&latest, record + 32 + 12, 4);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    const int unit = GetPriceUnitOfCode(&code);
    // A price that is zero, negative or 0x7FFFFFFF is ignored, so the last good one stays.
    if (stock && latest > 0 && latest != 0x7FFFFFFF) {
      // The wire price is an integer in units of the market: 12340 with a unit of 1000 is 12.34.
      // The fallback of 1000 avoids dividing by zero.
      m_prices[stock] = (double)latest / (unit > 0 ? unit : 1000);
      changed = true;
    }
    return true;
  });
  if (changed) {
    // One new price can change the price columns and the A/B and A/H ratios alike, so the columns
    // are all refilled.
    for (int i = 0; i < GetColumnCount(); ++i) FillColumn(i);
    FillList();
  }
  return 1;
}

// Message value 10 carries the column that the next column command acts on; OnRightClick sends it.
LRESULT CDlgUniteAnalysis::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 10) m_currentColumn = (int)lParam;
  return 0;
}

// A current column within range is replaced; any other value, such as the count that ColumnAt
// gives past the last column, appends. The new definition then belongs to m_columns.
void CDlgUniteAnalysis::OnColumnCommand(UINT id) {
  if (id == UNITE_COLUMN_DELETE) {
    if (m_currentColumn >= 0 && m_currentColumn < GetColumnCount()) DeleteColumn(m_currentColumn);
    return;
  }
  auto* def = new UniteColumnDef;
  def->id = (SHORT)id;
  def->title = UniteColumnName((int)id);
  if (m_currentColumn >= 0 && m_currentColumn < GetColumnCount())
    ReplaceColumn(m_currentColumn, def);
  else
    AppendColumn(def);
}

// The caller must have checked the index. The definition and each row's text are removed together,
// or the later columns would show their neighbours' texts.
void CDlgUniteAnalysis::DeleteColumn(int column) {
  delete static_cast<UniteColumnDef*>(m_columns[column]);
  m_columns.RemoveAt(column);
  for (INT_PTR r = 0; r < m_rows.GetSize(); ++r) {
    auto* row = static_cast<UniteRowText*>(m_rows[r]);
    if (column < row->texts.GetSize()) row->texts.RemoveAt(column);
  }
  BuildColumns();
  FillList();
}

void CDlgUniteAnalysis::ReplaceColumn(int column, UniteColumnDef* def) {
  delete static_cast<UniteColumnDef*>(m_columns[column]);
  m_columns[column] = def;
  // The cache is refilled before the list is rebuilt, because FillList copies whatever the cache
  // holds.
  FillColumn(column);
  BuildColumns();
  FillList();
}

void CDlgUniteAnalysis::AppendColumn(UniteColumnDef* def) {
  m_columns.Add(def);
  // The "0" opens a slot for the new column in each row, and stays visible where FillColumn has no
  // figure to put there.
  for (INT_PTR r = 0; r < m_rows.GetSize(); ++r) static_cast<UniteRowText*>(m_rows[r])->texts.Add("0");
  FillColumn(GetColumnCount() - 1);
  BuildColumns();
  FillList();
}

// Receives item data, meaning indexes into m_rows, rather than list positions. It compares the
// cached texts byte by byte, and an index out of range counts as an empty text.
int CALLBACK CDlgUniteAnalysis::CompareRows(LPARAM a, LPARAM b, LPARAM self) {
  auto* dialog = reinterpret_cast<CDlgUniteAnalysis*>(self);
  const int column = dialog->m_sortColumn;
  auto text = [&](LPARAM index) -> CString {
    if (index < 0 || index >= dialog->m_rows.GetSize()) return CString();
    const UniteRowText* row = dialog->GetRow((int)index);
    return column < row->texts.GetSize() ? row->texts[column] : CString();
  };
  const int order = strcmp(text(a), text(b));
  const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
  return dialog->m_sortAscending ? sign : -sign;
}

void CDlgUniteAnalysis::OnColumnClick(NMHDR* header, LRESULT* result) {
  const auto* view = reinterpret_cast<const NMLISTVIEW*>(header);
  if (view->iSubItem == m_sortColumn) {
    m_sortAscending = !m_sortAscending;
  } else {
    // A newly chosen column starts descending; clicking the same header again flips the direction.
    m_sortColumn = (BYTE)view->iSubItem;
    m_sortAscending = 0;
  }
  // Reorders the control's items but not m_rows, so the next FillList returns to the order of the
  // ini file.
  m_list.SortItems(CompareRows, (DWORD_PTR)this);
  *result = 0;
}

void CDlgUniteAnalysis::OnDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint at;
  ::GetCursorPos(&at);
  m_list.ScreenToClient(&at);
  const int shown = m_list.HitTest(at);
  if (shown < 0) return;
  // After a sort the position on screen no longer equals the row index, hence the item data.
  const INT_PTR index = (INT_PTR)m_list.GetItemData(shown);
  if (index < 0 || index >= m_rows.GetSize()) return;
  const UniteStockItem* item = GetRow((int)index)->item;
  CStockInfo* first = item->A ? item->A : item->B ? item->B : item->H;
  if (!first) return;
  // The row's first member opens on the terminal's page.
  StockScope scope;
  CodeInfo code;
  CopyCodeOfStock(&code, first);
  scope.SetCode(&code);
  // SendMessage returns after the receiver has finished, which keeps the local scope alive for it.
  // A posted message would carry a dangling pointer.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
}

int CDlgUniteAnalysis::ColumnAt(int x) const {
  // The column under a client x of the list, the count past the last one.
  const int scroll = m_list.GetScrollPos(SB_HORZ);
  // Starts left of the client area by the scrolled distance. With three columns 70 wide and a
  // scroll of 30, the right edges are 40, 110 and 180, so x = 50 gives column 1 and x = 200 gives
  // 3.
  int right = -scroll;
  for (int c = 0; c < GetColumnCount(); ++c) {
    right += m_list.GetColumnWidth(c);
    if (x < right) return c;
  }
  return GetColumnCount();
}

void CDlgUniteAnalysis::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint at;
  ::GetCursorPos(&at);
  // Two forms of the point are needed: client coordinates to find the column, screen coordinates
  // to place the menu.
  CPoint local = at;
  m_list.ScreenToClient(&local);
  // The column under the pointer is the one the chosen command replaces (or deletes); past the
  // last column a command appends.
  SendMessage(g_nMsgCompileData, 10, ColumnAt(local.x));
  CMenu menu;
  menu.CreatePopupMenu();
  for (int group = 0; group < 3; ++group) {
    CMenu columns;
    columns.CreatePopupMenu();
    for (int k = 0; k < 14; ++k) columns.AppendMenu(MF_STRING, UNITE_A_GROUP + 14 * group + k, UniteColumnName(UNITE_A_GROUP + 14 * group + k));
    // Detach hands the submenu to the parent menu, which destroys it. Otherwise the local CMenu
    // would destroy it at the end of this pass.
    menu.AppendMenu(MF_POPUP, (UINT_PTR)columns.Detach(), kClassPrefixes[group]);
  }
  for (int id = UNITE_A_OVER_B; id < UNITE_COLUMN_DELETE; ++id) menu.AppendMenu(MF_STRING, id, UniteColumnName(id));
  menu.AppendMenu(MF_SEPARATOR, 0, (LPCSTR)nullptr);
  menu.AppendMenu(MF_STRING | (m_currentColumn < GetColumnCount() ? 0 : MF_GRAYED), UNITE_COLUMN_DELETE,
                  UniteColumnName(UNITE_COLUMN_DELETE));
  // TPM_RETURNCMD gives the chosen id back here instead of sending a command message. A dismissed
  // menu gives 0, which the range test below drops.
  const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this);
  if (chosen >= UNITE_COLUMN_FIRST && chosen <= UNITE_COLUMN_LAST) OnColumnCommand(chosen);
}

// The window, its rows and its prices survive for the next ShowUniteAnalysisDialog, so the base
// handler is not called.
void CDlgUniteAnalysis::OnCancel() {
  SaveColumns();
  ShowWindow(SW_HIDE);
}

// Reuses the hidden window when there is one. Null is returned when the window could not be
// created.
CWnd* ShowUniteAnalysisDialog(CWnd* frame) {
  if (!g_unite || !::IsWindow(g_unite->m_hWnd)) {
    auto* dialog = new CDlgUniteAnalysis(frame);
    if (!::IsWindow(dialog->m_hWnd)) {
      delete dialog;
      return nullptr;
    }
    g_unite = dialog;
    dialog->CenterWindow(frame);
  }
  g_unite->ShowWindow(SW_SHOW);
  return g_unite;
}

// Also returns a dialog that is hidden, since the test is for an existing window, not a visible
// one.
CDlgUniteAnalysis* GetUniteAnalysisDialog() {
  return g_unite && ::IsWindow(g_unite->m_hWnd) ? g_unite : nullptr;
}

void DestroyUniteAnalysisDialog() {
  // Destroying the window leads to PostNcDestroy, which deletes the object, and its destructor
  // clears g_unite.
  if (CDlgUniteAnalysis* dialog = GetUniteAnalysisDialog()) dialog->DestroyWindow();
}
