// The analysis report base: stock range, dates, result columns and per-stock result maps filled by
// a formula job through "Compile Data", sorted locally.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "foundation/PackedDate.h"
#include "foundation/RecordSort.h"
#include "formula/StockItemInfo.h"
#include "grid/ctrl/GridLook.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/reports/GridDetail.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "globals/Messages.h"
#include "resources/Resource.h"

// Keeps a report whose cells come from a formula job: the stock range and dates it runs on, a map
// of finished cells for each stock, and the order of the rows. Job messages enter through
// OnCompileData; AddStockResult turns each record into cells, and the end message sorts by the
// last column. SortByColumn orders m_rowStocks from the maps, and FillRange writes the current
// page from that list. The job reads this object's range and task, so destruction has to wait for
// it. Dialogs and title texts go through the shared hooks, each of which may be unset.
IMPLEMENT_DYNCREATE(CGridReportAnalysisBase, CQvGridTable)

namespace {
}

// "Compile Data" is a registered message whose number is known only at run time, so it needs the
// registered form of the entry.
BEGIN_MESSAGE_MAP(CGridReportAnalysisBase, CQvGridTable)
  ON_WM_CREATE()
  ON_MESSAGE(WM_USER + 10, OnTitleButtonMessage)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileDataMessage)
END_MESSAGE_MAP()

namespace {

constexpr int kSequence = 10073, kMine = 10075;

// A market kind as a range names it: the label lists show ("上海A 股" where both exchanges have an
// "A 股"), else the kind's name in the display settings.
CString KindName(WORD type) {
  // Where the lists have no label, the type is split into kind and sub-type: 0x1101 is looked up
  // as 0x1100 with 1. Without settings the name stays empty.
  CString name = MarketKindLabel(type);
  if (name.IsEmpty())
    if (CPublicData* settings = GetPublicData()) name = settings->GetMarketSubTypeName((WORD)(type & 0xFFF0), type & 0xF);
  return name;
}

struct CaptionColumn {
  const char* caption;
  int id;
};
// SetupDefaultCaptions takes these six by index, so their order is also the order of the default
// columns.
const CaptionColumn kPriceCaptions[] = {{"开盘价", 10048}, {"收盘价", 10059}, {"最低价", 10054},
                                        {"最高价", 10053}, {"成交量", 10051}, {"成交额", 10067}};

// Matches the exact bytes of the caption; -1 means it is not one of the catalogue's price or
// volume columns.
int CatalogueIdOfCaption(LPCSTR caption) {
  for (const auto& c : kPriceCaptions)
    if (strcmp(c.caption, caption) == 0) return c.id;
  return -1;
}

// Brings v into the range of its unit and names the unit. The reference goes from thousandths to
// hundredths of that same unit, so both can be compared afterwards: 1500 becomes 1.5 千, and a
// reference of 1480000 becomes 148, to be set against 150. Integer division cuts the rest.
void ScaleByMagnitude(double& v, CString& unit, long long* reference) {
  const double a = std::fabs(v);
  if (a >= 100000000.0) {
    v *= 0.00000001, unit = "亿";
    if (reference) *reference /= 1000000000;
  } else if (a >= 10000.0) {
    v *= 0.0001, unit = "万";
    if (reference) *reference /= 100000;
  } else if (a >= 1000.0) {
    v *= 0.001, unit = "千";
    if (reference) *reference /= 10000;
  } else {
    unit.Empty();
    if (reference) *reference /= 10;
  }
}

}  // namespace

UINT CGridReportAnalysisBase::CompileDataMessage() {
  return g_nMsgCompileData;
}

CGridReportAnalysisBase::Hooks& CGridReportAnalysisBase::GetHooks() {
  // One set of hooks for all reports, with every pointer null until the page layer fills it, so
  // each use has to test its hook first.
  static Hooks hooks;
  return hooks;
}

CGridReportAnalysisBase::CGridReportAnalysisBase() {
  memset(&m_task, 0, sizeof m_task);
  SetPagedLayout(TRUE);
  m_bAutoDelete = 0;
  m_results.InitHashTable(17);
  m_columnKinds.InitHashTable(17);
  // The end date is derived from the date of market 0x1100. Without such a date the range stays
  // empty and no end date is set.
  const MarketInfo* market = GetMarketInfoOfMarket(0x1100);
  if (market && market->nDate >= 1)
    SetupRange(0, GetPreviousWeekday(market->nDate), {0x1101, 0x1201});
  else
    m_task.startDate = 0;
}

CGridReportAnalysisBase::~CGridReportAnalysisBase() {
  // Has to come first: results that arrive during the wait are then still freed by the steps
  // below.
  WaitForJob();
  ClearRange();
  // Only the caption records go; their argument nodes and functions belong to the report that made
  // the column.
  for (INT_PTR i = 0; i < m_captions.GetSize(); ++i) delete static_cast<AnalysisCaption*>(m_captions[i]);
  m_captions.RemoveAll();
  ClearResults(TRUE, -1);
  ClearIndicators();
}

// Adds to the range without clearing it, so items already listed stay.
void CGridReportAnalysisBase::SetupRange(int startDate, int endDate, std::initializer_list<int> markets) {
  m_task.startDate = startDate;
  m_task.endDate = endDate;
  for (int type : markets) AddRangeItem(KindName((WORD)type), type);
}

void CGridReportAnalysisBase::ClearRange() {
  for (INT_PTR i = 0; i < m_range.GetSize(); ++i) delete static_cast<TextIntPair*>(m_range[i]);
  m_range.RemoveAll();
}

// The range owns the new item until ClearRange deletes it. A value of -1 marks an item known only
// by its name, not by a market type.
void CGridReportAnalysisBase::AddRangeItem(LPCSTR name, int value) {
  auto* item = new TextIntPair;
  item->text.Format("%s", name ? name : "");
  item->value = value;
  m_range.Add(item);
}

void CGridReportAnalysisBase::ClearIndicators() {
  for (INT_PTR i = 0; i < m_indicators.GetSize(); ++i) delete static_cast<FormulaItemInfo*>(m_indicators[i]);
  m_indicators.RemoveAll();
}

void CGridReportAnalysisBase::WaitForJob() {
  // The job's worker reads the range, captions and task record: it must be done before they go.
  // Its messages to the grid are still delivered while waiting.
  if (m_hJobThread == nullptr) return;
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &m_hJobThread, FALSE, INFINITE, QS_SENDMESSAGE);
    // The second wake-up value means a sent message is waiting; it has to be delivered, or a
    // worker blocked in SendMessage would never finish. The thread's end, or a failed wait, leaves
    // the loop.
    if (woke != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers sent messages
  }
  m_hJobThread = nullptr;
}

CWnd* CGridReportAnalysisBase::ActiveFrame() {
  if (GetHooks().activeFrame) return GetHooks().activeFrame(this);
  return GetParentFrame();
}

// With a job running, the frame is first asked to stop it with code 72. FALSE means the window
// still exists, because there is no frame, the frame refused, or the job did not end in time.
BOOL CGridReportAnalysisBase::DestroyWindow() {
  if (m_bRunning) {
    CWnd* frame = ActiveFrame();
    if (frame == nullptr || frame->SendMessage(CompileDataMessage(), 72, 0) == 0) return FALSE;
    if (m_hJobThread) {
      WaitForJob();
    } else {
      // Without the thread's handle the job's end is its last report (5), which clears the running
      // flag: the job reads this grid's task until then. A job that never ends keeps the grid.
      for (int round = 0; m_bRunning && round < 1500; ++round)
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
      // The wait above has at most 1500 rounds of 20 ms, about half a minute, and less when
      // messages cut rounds short.
      if (m_bRunning) return FALSE;
    }
  }
  return CQvGridTable::DestroyWindow();
}

int CGridReportAnalysisBase::OnCreate(LPCREATESTRUCT cs) {
  if (CQvGridTable::OnCreate(cs) == -1) return -1;
  SetupDefaultCaptions();
  // The page's title strip outlives its reports: what the last one wrote there is not this one's.
  for (int id : {10221, 10223, 10225}) SetTitleText(id, "");
  return 0;
}

int CGridReportAnalysisBase::SetScope(const ReportScope& scope, int flags) {
  const int result = CQvGridTable::SetScope(scope, flags);
  // Takes the first four bytes of the code as they stand, without conversion.
  memcpy(&m_nReportKind, &scope.code, 4);
  return result;
}

// Appends to m_captions, so a second call would list the six twice. The ids stay -1 until
// ApplyCaptionColumns assigns them.
void CGridReportAnalysisBase::SetupDefaultCaptions() {
  static const char* const formulas[] = {"OPEN", "CLOSE", "LOW", "HIGH", "VOL", "AMOUNT"};
  for (int i = 0; i < 6; ++i) {
    auto* caption = new AnalysisCaption;
    caption->caption = kPriceCaptions[i].caption;
    (void)formulas[i];
    m_captions.Add(caption);
  }
}

void CGridReportAnalysisBase::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  // These four come first, ahead of whatever the base class adds for the named column set.
  for (int id : {kSequence, kMine, (int)COLID_CODE, (int)COLID_NAME}) AddColumnById(id);
  CQvGridTable::SetupColumns(name);
  // ApplyCaptionColumns writes the headings into row 0, so there must be at least one row and it
  // must be fixed.
  if (m_nRows < 1) SetRowCount(1);
  if (m_nFixedRows < 1) SetFixedRowCount(1);
}

CString CGridReportAnalysisBase::GetTitleTextOf(int id) const {
  CString text;
  m_titleTexts.Lookup(id, text);
  return text;
}

void CGridReportAnalysisBase::SetTitleText(int id, LPCSTR text) {
  // Stored even when no hook shows it, so GetTitleTextOf can answer without a title strip.
  m_titleTexts.SetAt(id, text ? text : "");
  if (GetHooks().titleText) GetHooks().titleText(this, id, text ? text : "");
}

CString CGridReportAnalysisBase::GetRangeText() const {
  CString text = "股票:";
  for (INT_PTR i = 0; i < m_range.GetSize(); ++i) {
    if (i) text += ",";
    text += static_cast<const TextIntPair*>(m_range[i])->text;
  }
  return text;
}

// Without copy this only rebuilds the title from the items, which is how it is called on m_range
// itself. With copy the items are appended, so the list passed must then not be m_range: it would
// grow while being read.
void CGridReportAnalysisBase::SetRange(const CPtrArray& items, BOOL copy) {
  CString text = "股票:";
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    const auto* item = static_cast<const TextIntPair*>(items[i]);
    if (i) text += ",";
    text += item->text;
  }
  if (copy)
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
      const auto* item = static_cast<const TextIntPair*>(items[i]);
      AddRangeItem(item->text, item->value);
    }
  SetTitleText(10221, text);
}

void CGridReportAnalysisBase::ShowDateText() {
  const CTime end = PackedDateToTime((UINT)m_task.endDate);
  // An end date that does not convert leaves the title as it was.
  if (end.GetTime() <= 0) return;
  CString text, endText;
  endText.Format("%04d年%02d月%02d日", end.GetYear(), end.GetMonth(), end.GetDay());
  const int start = m_task.startDate;
  // The packed date is split by division: by 10000 for the year, by 100 and the remainder of 100
  // for the month, and the remainder of 100 for the day. A start of 0 shows the end date alone.
  if (start > 0)
    text.Format("时间：从%d年%d月%d日 到 ", start / 10000, start / 100 % 100, start % 100);
  else
    text = "时间：";
  SetTitleText(10223, text + endText);
}

// The map stays owned by m_results; null means the stock has no results yet.
StockResultMap* CGridReportAnalysisBase::FindResults(CStockInfo* stock) const {
  void* map = nullptr;
  return m_results.Lookup(stock, map) ? static_cast<StockResultMap*>(map) : nullptr;
}

// Only -1 frees the result maps; any other value leaves them alone. The stocks used as keys are
// not owned and are not deleted.
void CGridReportAnalysisBase::ClearResults(BOOL rows, int which) {
  if (which == -1) {
    POSITION pos = m_results.GetStartPosition();
    while (pos) {
      void* key;
      void* value;
      m_results.GetNextAssoc(pos, key, value);
      auto* map = static_cast<StockResultMap*>(value);
      POSITION at = map->GetStartPosition();
      while (at) {
        int id;
        ByteTwoTexts* cell;
        map->GetNextAssoc(at, id, cell);
        delete cell;
      }
      delete map;
    }
    // The entries still point to the maps freed in the walk, so they are dropped at once.
    m_results.RemoveAll();
  }
  if (rows) m_rowStocks.RemoveAll();
}

void CGridReportAnalysisBase::ClearRows() {
  DeleteNonFixedRows();
  ClearResults(TRUE, -1);
  InitializeRows(CQvGridCreateParam::FROM_COLUMN_SET, 1);
}

void CGridReportAnalysisBase::ResetReport() { ClearRows(); }

LRESULT CGridReportAnalysisBase::OnCompileDataMessage(WPARAM wParam, LPARAM lParam) {
  // Passes on to the virtual method, so a derived report receives the message through this one map
  // entry.
  return OnCompileData(wParam, lParam);
}

LRESULT CGridReportAnalysisBase::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // A wParam holding this grid's own address carries a StockItemInfo that becomes the new range;
  // small numbers are the commands handled below.
  if (wParam == (WPARAM)(UINT_PTR)this) {
    const auto* item = reinterpret_cast<const StockItemInfo*>(lParam);
    if (item == nullptr) return 0;
    const int kind = (int)(item->flags & 0xF00);
    if (kind == 0x100) {
      ClearRange();
      const WORD t = item->code.wMarketType;
      const int k = t & 0xF;
      // Bit 0x40 stands for the same sub-type in both markets: a type of 0x41 gives k = 1 and adds
      // 0x1101 and 0x1201.
      if (t & 0x40) {
        AddRangeItem(KindName((WORD)(0x1100 | k)), 0x1100 | k);
        AddRangeItem(KindName((WORD)(0x1200 | k)), 0x1200 | k);
      } else {
        AddRangeItem(KindName(t), t);
      }
    } else if (kind == 0x200 || kind == 0x300) {
      const CString itemName = item->GetName();
      // Tested before ClearRange, so an item without a name leaves the old range in place.
      if (itemName.IsEmpty()) return 0;
      ClearRange();
      AddRangeItem(itemName, -1);
    }
    SetRange(m_range, FALSE);
    // Results worked out for the previous range no longer apply and are removed.
    ResetReport();
    return 1;
  }
  switch (wParam) {
    case 1: {
      const auto* items = reinterpret_cast<const CPtrArray*>(lParam);
      if (items == nullptr) return 0;
      // The items are copied and the sender keeps its own. The list must not be the one command 3
      // returns, since it would be emptied here before the copy.
      ClearRange();
      for (INT_PTR i = 0; i < items->GetSize(); ++i) {
        const auto* item = static_cast<const TextIntPair*>(items->GetAt(i));
        AddRangeItem(item->text, item->value);
      }
      return 1;
    }
    case 2: {
      const auto* name = reinterpret_cast<const CString*>(lParam);
      if (name == nullptr) return 0;
      CPtrArray stocks;
      GetAllStocks(stocks);
      // The name came from the user: SaveBlockFile refuses one that would leave the sector folder.
      if (stocks.GetSize() > 0 && IsSafeBlockName(*name))
        if (CPublicData* settings = GetPublicData()) settings->SaveBlockFile(*name, BLOCK_SAVE_STOCKS, &stocks, "", FALSE);
      return 1;
    }
    case 3:
      // The live list, not a copy: it stays owned by the grid, and its items are deleted when the
      // range changes.
      return (LRESULT)&m_range;
    case 4: {
      const auto* progress = reinterpret_cast<const CalcProgress*>(lParam);
      if (progress == nullptr) return 0;
      if (IAnalysisProgress* dialog = GetHooks().progress ? GetHooks().progress() : nullptr) {
        CString text;
        if (progress->result && progress->result->stock)
          text.Format("进行中: %i / %i %s", progress->done, progress->total, (LPCSTR)progress->result->stock->GetName());
        else
          text.Format("进行中: %i / %i", progress->done, progress->total);
        dialog->SetText(text);
        // A total of 0 shows as no progress instead of dividing by zero.
        dialog->SetPos(progress->total != 0 ? (float)progress->done / (float)progress->total : 0.0f);
      }
      // The values are copied into this grid's own cells, so the record stays the sender's. Rows
      // are not sorted or refilled until command 5.
      if (progress->result) AddStockResult(progress->result);
      return 1;
    }
    case 5: {
      // The rows are set up for the number of results before the sort fills them.
      InitializeRows(0x200000, GetResultCount());
      if (IAnalysisProgress* dialog = GetHooks().progress ? GetHooks().progress() : nullptr) dialog->Close();
      if (GetHooks().clearProgress) GetHooks().clearProgress();
      ShowStatusText();
      SortByLastColumn();
      // Clears the running flag in the base version, which is what a pending DestroyWindow waits
      // for, so it comes after the last use of the results.
      EndCalculation();
      m_hJobThread = nullptr;
      return 1;
    }
    case 12:
      ResetReport();
      return 1;
    case 30:
      // With a null lParam the report's own captions are applied.
      ApplyCaptionColumns(reinterpret_cast<const CPtrArray*>(lParam));
      return 1;
    default:
      return 0;
  }
}

// The first record of a stock creates its map and its row. A later one finds the map and only
// updates cells, so a stock is never listed twice.
void CGridReportAnalysisBase::AddStockResult(const CalcStockResult* record) {
  if (record == nullptr || record->stock == nullptr) return;
  CStockInfo* stock = record->stock;
  StockResultMap* map = FindResults(stock);
  if (map == nullptr) {
    map = new StockResultMap;
    map->InitHashTable(17);
    m_results.SetAt(stock, map);
    // Null entries stand for the fixed rows, at least one, so that the stocks start at the same
    // position as after SortByColumn.
    if (m_rowStocks.GetSize() == 0) m_rowStocks.SetSize(std::max(m_nFixedRows, 1));
    m_rowStocks.Add(stock);
  }
  const int unit = GetPriceUnitOfCode(&stock->m_code);
  const int amountColumn = ColumnIdOfCaption("成交额");
  const long long reference0 = stock->m_nPrevClose;
  // Gives the cell of a column, creating it in this stock's map on first use; the map owns it
  // until ClearResults.
  auto cellOf = [&](int id) {
    ByteTwoTexts* cell = nullptr;
    if (!map->Lookup(id, cell)) {
      cell = new ByteTwoTexts;
      map->SetAt(id, cell);
    }
    return cell;
  };
  if (record->outputs)
    for (INT_PTR o = 0; o < record->outputs->GetSize(); ++o) {
      auto* output = static_cast<CalcOutput*>(record->outputs->GetAt(o));
      if (output == nullptr) continue;
      POSITION pos = output->values.GetStartPosition();
      while (pos) {
        int id;
        double v;
        output->values.GetNextAssoc(pos, id, v);
        // The largest 32-bit number and NaN both mean no value: no cell is created, and an earlier
        // cell keeps its text.
        if (v == (double)0x7FFFFFFF || std::isnan(v)) continue;
        if (id == amountColumn) v *= unit;
        ByteTwoTexts* cell = cellOf(id);
        // 1 is a price shown against the previous close, 2 an indicator column, 3 a whole number;
        // everything else takes the plain two-decimal form.
        const int kind = GetColumnKind(id);
        CString unitText;
        char text[64];
        if (kind == 1 || kind == 2) {
          // Only prices have something to compare with. For v = 12.34 and a previous close of
          // 12000 the text is formatted from 1234 and 1200, both in hundredths.
          long long reference = kind == 1 ? reference0 : 0;
          ScaleByMagnitude(v, unitText, kind == 1 ? &reference : nullptr);
          // Bounded before the conversion: a value beyond 32 bits shows as missing. The cents are
          // cut, but a value a rounding error short of a whole cent (a mean of whole cents computed
          // in floating point) is that cent.
          const double scaled = std::trunc(v * 100.0 + std::copysign(1e-3, v));
          const int whole = std::fabs(scaled) < 2147483647.0 ? (int)scaled : 0;
          FormatLongText(whole, kind == 1 ? (int)reference : 0, 100, 2, text);
          cell->first = text;
          cell->second = unitText;
        } else if (kind == 3) {
          // The fraction is cut, not rounded: 7.9 becomes 7.
          const double whole = std::trunc(v);
          FormatLongText(std::fabs(whole) < 2147483647.0 ? (int)whole : 0, 0, 1, 0, text);
          cell->first = text;
          cell->second.Empty();
        } else {
          ScaleByMagnitude(v, unitText, nullptr);
          // Rounded to two decimals after scaling, so 15000 is stored as "1.50" with the unit 万.
          cell->first.Format("%.2f", v);
          cell->second = unitText;
        }
        // 0 marks a number that GetSortValue may read back, 1 a text that sorts as 0.
        cell->mark = 0;
      }
      // Texts come after values, so a text for the same column id replaces the number.
      pos = output->texts.GetStartPosition();
      while (pos) {
        int id;
        CString value;
        output->texts.GetNextAssoc(pos, id, value);
        ByteTwoTexts* cell = cellOf(id);
        cell->first = value;
        cell->second.Empty();
        cell->mark = 1;
      }
    }
}

int CGridReportAnalysisBase::CaptionToDisplayFlags(LPCSTR caption) {
  const int id = CatalogueIdOfCaption(caption);
  const int flags = id != -1 ? GetEffectiveColumnFlags(id) : -1;
  // Absolute sorting is added because price cells carry a sign that tells the direction of change,
  // not the size.
  if (flags != -1) return flags | COLFLAG_ABS_SORT;
  return COLFLAG_NUMBER | COLFLAG_FLOAT | COLFLAG_AUTO;
}

int CGridReportAnalysisBase::CaptionToColorItem(LPCSTR caption) {
  const int id = CatalogueIdOfCaption(caption);
  if (id != -1)
    if (CQvColumnDef* def = GetColumnDefinition(id)) return def->m_colorItem;
  return -1;
}

// Creates a column for each caption and writes the heading into the column record, the column
// definition and row 0. SortByColumn later reads its flags from the definition, so the record
// alone would not be enough.
void CGridReportAnalysisBase::ApplyCaptionColumns(const CPtrArray* source) {
  const CPtrArray& captions = source ? *source : m_captions;
  for (INT_PTR i = 0; i < captions.GetSize(); ++i) {
    auto* entry = static_cast<AnalysisCaption*>(captions[i]);
    if (entry == nullptr) continue;
    // An id is assigned once and then kept: the third caption gets the first custom id plus 2, and
    // applying the list again finds it unchanged.
    if (entry->id == -1) entry->id = COLID_FIRST_CUSTOM + (int)i;
    const int col = AddColumnById(entry->id);
    // A column without a caption is still added but keeps its own heading, flags and width.
    if (entry->caption.IsEmpty() || col < 0) continue;
    const int flags = CaptionToDisplayFlags(entry->caption) & ~COLFLAG_BEST_FIT;
    const int colorItem = CaptionToColorItem(entry->caption);
    // The length counts bytes: 开盘价 is six bytes in GBK, which gives a width of 7.
    const int width = entry->caption.GetLength() + 1;
    CQvGridColumn* column = GetColumnRecord(col);
    if (column) {
      column->m_caption = entry->caption;
      column->SetWidthChars(width);
    }
    if (CQvColumnDef* def = GetColumnDefinition(entry->id)) {
      def->m_caption = entry->caption;
      def->m_flags = flags;
      def->m_colorItem = colorItem;
      // The field is a signed char, so widths are held at its maximum of 127.
      def->m_width = (signed char)std::min(width, 127);
    }
    SetItemTextEx(0, col, entry->caption, 0, FALSE);
  }
  RebuildColumnIndex();
  // The price columns are worked out again only for a list handed in; applying m_captions keeps
  // the known kinds.
  if (source) RebuildColumnKinds();
  InvalidateGrid();
}

// The grid's columns are searched before m_captions, ignoring case. A caption that has no column
// yet can still be found, but its id may be -1, the same answer as for an unknown caption.
int CGridReportAnalysisBase::ColumnIdOfCaption(LPCSTR captionArg) {
  CString caption(captionArg ? captionArg : "");
  caption.Trim();
  for (int c = 0; c < GetColumnCountOfTable(); ++c)
    if (CQvGridColumn* column = GetColumnRecord(c)) {
      CString heading = column->GetCaption();
      if (heading.CompareNoCase(caption) == 0) return column->GetId();
    }
  for (INT_PTR i = 0; i < m_captions.GetSize(); ++i) {
    auto* entry = static_cast<AnalysisCaption*>(m_captions[i]);
    CString text = entry->caption;
    text.Trim();
    if (text.CompareNoCase(caption) == 0) return entry->id;
  }
  return -1;
}

int CGridReportAnalysisBase::GetColumnKind(int id) {
  int kind;
  if (m_columnKinds.Lookup(id, kind)) return kind;
  CQvGridColumn* column = FindColumnRecordById(id, nullptr);
  if (column == nullptr) return 0;
  const CString heading = column->GetCaption();
  for (INT_PTR i = 0; i < m_indicators.GetSize(); ++i) {
    const auto* indicator = static_cast<FormulaItemInfo*>(m_indicators[i]);
    // An indicator column is recognised by its name anywhere in the heading, so "MA" matches
    // "MA5". The result is not stored, and GetSortValue sees only the stored kinds.
    if (!indicator->name.IsEmpty() && heading.Find(indicator->name) >= 0) return 2;
  }
  return 0;
}

void CGridReportAnalysisBase::RebuildColumnKinds() {
  m_columnKinds.RemoveAll();
  // Only the four prices become kind 1, and only while their column is in the grid; volume and
  // amount keep the default form.
  for (const char* caption : {"开盘价", "收盘价", "最低价", "最高价"}) {
    const int id = ColumnIdOfCaption(caption);
    if (id != -1 && FindColumnById(id) >= 0) m_columnKinds.SetAt(id, 1);
  }
}

// Reads the number back from the shown text and undoes the unit: "1.50" with 万 gives 15000. Values
// that differ only beyond the two stored decimals therefore sort as equal. A missing cell, a text
// cell or an unknown unit gives 0.
double CGridReportAnalysisBase::GetSortValue(const StockResultMap* map, int id) const {
  ByteTwoTexts* cell = nullptr;
  if (map == nullptr || !map->Lookup(id, cell) || cell == nullptr) return 0;
  // This column holds colon-separated text; without the colons "09:35:00" reads as 93500, which
  // sorts in the right order.
  if (id == 11000) {
    CString text = cell->first;
    text.Remove(':');
    return atof(text);
  }
  if (cell->mark != 0) return 0;
  double number = atof(cell->first);
  // A price cell's sign says up or down against the previous close; its number is the price.
  int kind = 0;
  if (m_columnKinds.Lookup(id, kind) && kind == 1) number = std::fabs(number);
  if (cell->second.IsEmpty()) return number;
  if (cell->second.CompareNoCase("亿") == 0) return number * 100000000.0;
  if (cell->second.CompareNoCase("万") == 0) return number * 10000.0;
  if (cell->second.CompareNoCase("千") == 0) return number * 1000.0;
  return 0;
}

CString CGridReportAnalysisBase::GetCellText(const StockResultMap* map, int id) const {
  ByteTwoTexts* cell = nullptr;
  if (map == nullptr || !map->Lookup(id, cell) || cell == nullptr) return CString();
  return cell->first + cell->second;
}

// Sorts the result maps rather than the visible cells, so rows outside the current page take part
// too. The hook can take the click first, before the sort state changes.
void CGridReportAnalysisBase::OnFixedRowClick(const CQvCellId& cell, int direction) {
  CQvGridColumn* clicked = GetColumnRecord(cell.col);
  if (clicked == nullptr || clicked->GetId() == kSequence || clicked->GetId() == kMine) return;
  if (OnHeaderClickHook(cell)) return;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  StepSortState(cell.col, direction);
  InvalidateGrid();
  // Uses m_nSortColumn, since StepSortState decides which column is sorted, not the clicked cell.
  if (CQvGridColumn* column = GetColumnRecord(m_nSortColumn)) SortByColumn(column->GetId());
  ::SetCursor(previous);
}

void CGridReportAnalysisBase::SortByColumn(int id) {
  if (m_results.GetCount() == 0) return;
  if (id == kSequence || id == kMine) return;
  if (id == COLID_NAME || id == COLID_CODE) {
    // Name and code are not in the result maps, so the row list itself is reordered, keeping its
    // leading null entries.
    SortByLocalValues(&m_rowStocks, id, m_bSortAscending);
    FillRange(GetCurrentPage());
    return;
  }
  const CQvColumnDef* def = GetColumnDefinition(id);
  const bool absolute = def && (def->m_flags & COLFLAG_ABS_SORT);
  // Two parallel arrays: position i holds a stock and its value, and they have to be sorted
  // together.
  std::vector<void*> stocks;
  std::vector<double> values;
  POSITION pos = m_results.GetStartPosition();
  while (pos) {
    void* stock;
    void* map;
    m_results.GetNextAssoc(pos, stock, map);
    double v = GetSortValue(static_cast<StockResultMap*>(map), id);
    if (absolute) v = std::fabs(v);
    stocks.push_back(stock);
    values.push_back(v);
  }
  CGridTableDetailBase::SortByValues(stocks.data(), values.data(), (int)stocks.size(), m_bSortAscending);
  // The list is rebuilt from the results, with empty places for the fixed rows in front; FillRange
  // then shows the new order.
  m_rowStocks.RemoveAll();
  m_rowStocks.SetSize(std::max(m_nFixedRows, 1));
  for (void* stock : stocks) m_rowStocks.Add(stock);
  FillRange(GetCurrentPage());
}

void CGridReportAnalysisBase::SortByLastColumn() {
  if (m_nCols < 1) return;
  m_nSortColumn = (short)(m_nCols - 1);
  // The end of a job shows the largest values of its last column first.
  m_bSortAscending = 0;
  if (CQvGridColumn* column = GetColumnRecord(m_nSortColumn)) SortByColumn(column->GetId());
}

void CGridReportAnalysisBase::OnScrolled(int reason, int value) {
  CQvGridColumn* column = GetColumnRecord(m_nSortColumn);
  // SortByColumn refills the page by itself, so the base class is needed only when no such column
  // is sorted.
  if (m_nSortColumn != -1 && column && column->GetId() != m_nRankColumnId) {
    SortByColumn(column->GetId());
    return;
  }
  CQvGridTable::OnScrolled(reason, value);
}

void CGridReportAnalysisBase::FillStockResultCells(CStockInfo* stock, int row) {
  StockResultMap* map = FindResults(stock);
  // Without results the row keeps what FormatRowCells wrote.
  if (map == nullptr) return;
  POSITION pos = map->GetStartPosition();
  while (pos) {
    int id;
    ByteTwoTexts* cell;
    map->GetNextAssoc(pos, id, cell);
    SetCellText(row, id, cell->first + cell->second, 0x15, nullptr);
  }
}

void CGridReportAnalysisBase::FillRange(const GridPage* page) {
  if (page == nullptr) return;
  // First and last are both included: a page from 0 to 19 gives 20 rows plus the fixed ones, and a
  // page with last below first gives none.
  SetRowCount(std::max(page->last - page->first + 1, 0) + m_nFixedRows);
  if (!IsValid(m_focus) && (page->first >= 0 || page->last < -1)) m_focus = CQvCellId(m_nFixedRows, m_nFixedCols);
  int index = page->first;
  for (int r = m_nFixedRows; r < m_nRows; ++r, ++index) {
    CStockInfo* stock = GetListStock(index);
    for (int c = 0; c < m_nCols; ++c) {
      // Rows are reused for other stocks, so old texts and states are emptied first; a row past
      // the end of the list stays blank.
      if (CQvGridCell* cell = GetCell(r, c)) cell->m_text.Empty(), cell->m_text2.Empty(), cell->m_state = 0;
      if (stock) {
        CQvGridItem item;
        item.row = r;
        item.col = c;
        FormatRowCells(r, c, &item, stock, index, 0, 0);
      }
      // Set after the state was reset above, otherwise the focus row would lose its highlight on
      // every refill.
      if (r == m_focus.row)
        if (CQvGridCell* cell = GetCell(r, c)) cell->m_state = GVIS_SELECTED | GVIS_HIGHLIGHT;
    }
    // Comes after the ordinary cells, so the job's own values replace what FormatRowCells put in
    // the same columns.
    if (stock) FillStockResultCells(stock, r);
  }
  UpdateColumnWidths();
  InvalidateGrid();
}

int CGridReportAnalysisBase::OnAnalysisCommand(int) {
  // The job reads the task and range while it runs, so changes are refused with -1; 1 lets the
  // command go on.
  if (m_bRunning) {
    ::MessageBox(m_hWnd, "对不起，只有在停止当前运行的计算才可更改设置！", "报表分析提示", MB_OK | MB_ICONWARNING);
    return -1;
  }
  return 1;
}

// Translates a menu command into the chooser's request code. Commands outside the list are
// ignored, and the four selection commands pass an empty title.
void CGridReportAnalysisBase::OpenFormulaChooser(int command) {
  int code = 0;
  const char* title = "";
  switch (command) {
    case ID_SELECT_CONDITION: code = 0x900; break;
    case ID_SELECT_CUSTOM: code = 0x910; break;
    case ID_SELECT_INDICATOR: code = 0x920; break;
    case ID_SELECT_SMART: code = 0x930; break;
    case ID_REPORT_INDICATOR_RANK: code = 0x721, title = "请选择技术指标"; break;
    case ID_REPORT_INDICATOR_ADD: code = 0x731, title = "请选择添加技术指标"; break;
    default: return;
  }
  if (GetHooks().openChooser) GetHooks().openChooser(this, code, title);
}

void CGridReportAnalysisBase::ChooseStockRange() {
  // Only a confirmed dialog goes on: the title is rebuilt from m_range and the old results are
  // dropped. Without a hook, or on cancel, nothing changes.
  if (GetHooks().chooseRange && GetHooks().chooseRange(this)) {
    SetRange(m_range, FALSE);
    ResetReport();
  }
}

void CGridReportAnalysisBase::ChooseDateRange() {
  if (GetHooks().chooseDates && GetHooks().chooseDates(this)) {
    ShowDateText();
    SetRange(m_range, FALSE);
    // The results were worked out for the old dates, so a new period clears them just as a new
    // range does.
    ResetReport();
  }
}

// Button 10224 adds an indicator; any other button starts a ranking.
void CGridReportAnalysisBase::ChooseIndicator(int button) { OpenFormulaChooser(button == 10224 ? ID_REPORT_INDICATOR_ADD : ID_REPORT_INDICATOR_RANK); }

LRESULT CGridReportAnalysisBase::OnTitleButton(WPARAM id, LPARAM) {
  switch ((int)id) {
    case 10220: ChooseStockRange(); break;
    case 10222: ChooseDateRange(); break;
    case 10224:
    case 10228: ChooseIndicator((int)id); break;
    case 10229: break;
    case 10095: OnClassButton(); break;
    case 10237: StartSelection(); break;
    // Other ids are treated as menu commands; OpenFormulaChooser ignores those it does not know.
    default: OpenFormulaChooser((int)id); break;
  }
  return 0;
}
