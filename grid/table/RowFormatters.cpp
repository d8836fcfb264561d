// The row formatters of the report table: the cells that do not depend on a quote, and the quote
// cells of one real-time record, by the stock's market class.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "foundation/SharedUtils.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/table/QvGridTable.h"
#include "grid/table/CellWriters.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/NegativeIndex.h"
#include "market/Records.h"
#include "market/StockFind.h"

namespace {

// Copies four bytes rather than casting the pointer, so an offset that is not int-aligned can be
// read. Nothing here checks the length: for the body that is done once, by FillRowByMarket against
// LayoutBytes, before a formatter runs.
int At(const BYTE* p, int offset) {
  int v;
  memcpy(&v, p + offset, 4);
  return v;
}
// The unsigned reading is for volumes, which may pass 2147483647 and would turn negative through
// At.
DWORD AtU(const BYTE* p, int offset) {
  DWORD v;
  memcpy(&v, p + offset, 4);
  return v;
}
float AtF(const BYTE* p, int offset) {
  float v;
  memcpy(&v, p + offset, 4);
  return v;
}

// Cuts toward zero and stays in the int range, because converting a double outside that range to
// int is undefined. 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647, and a NaN, the one value
// that differs from itself, gives 0.
int Truncate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return (-2147483647 - 1);
  return (int)v;
}

// Half away from zero, held to the int range like every value from the server.
int RoundHalfAway(double v) { return Truncate(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// The lowest int, or anything below it, stands for "no value" in the finance fields, and so does a
// NaN. Callers turn such a value into 0 before they divide or print.
bool IsInvalid(double v) { return v <= -2147483648.0 || !(v == v); }

// Server values are any 32-bit numbers: differences, percentages and per-lot counts are worked in
// 64 bits and held to the range a cell takes.
int Saturate(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }
// The subtraction is made in 64 bits: 2000000000 less -2000000000 is 4000000000, which is held to
// 2147483647 instead of wrapping to a negative number.
int Diff(int a, int b) { return Saturate((long long)a - b); }
// Gives the numerator of a percentage; the caller passes the base as the cell's divisor. A last
// price of 1050 against a base of 1000 gives 5000, and 5000 over 1000 is 5.00 percent.
int Hundredfold(int a, int b) { return Saturate(((long long)a - b) * 100); }
// The lot must not be 0, so each formatter replaces a zero lot before it calls this. The lowest
// int over -1 is 2147483648, which fits in 64 bits and is then held to INT_MAX.
int PerLot(int v, int lot) { return Saturate((long long)v / lot); }  // a lot of -1 must not trap

// The record layouts by market class, and the bytes of the market part each one reads.
enum class RowLayout { Stock, Index, Futures, Forex, HongKong };

// The top hex digit picks the class, except that 0x1000 holds both stocks and indexes: an index
// there needs a nonzero second digit and a last digit of 0 or E. So 0x1100 is an index, while
// 0x1101 and 0x1000 are stocks. A type that matches nothing falls to the stock layout.
RowLayout LayoutOf(WORD type) {
  const WORD category = type & 0xF000;
  if (category == 0x4000 || category == 0x5000) return RowLayout::Futures;
  if (category == 0x1000 && (type & 0x0F00) != 0 && ((type & 0xF) == 0 || (type & 0xF) == 0xE)) return RowLayout::Index;
  if (category == 0x8000) return RowLayout::Forex;
  if (category == 0x2000) return RowLayout::HongKong;
  return RowLayout::Stock;
}

// A stock's quote on the wire, read into the quote record by field: its trade block (from nMinute),
// then its stock part (from nOpen).
constexpr int kTradeBlockSize = 24;
constexpr int kStockPartSize = 112;
// ReadStockQuote copies each block in one run over several neighbouring fields. These two checks
// stop the build when a field is added, removed or padded so that the run no longer has the size
// on the wire.
static_assert(offsetof(StockQuoteRecord, nOpen) - offsetof(StockQuoteRecord, nMinute) == kTradeBlockSize);
static_assert(offsetof(StockQuoteRecord, dShares) - offsetof(StockQuoteRecord, nOpen) == kStockPartSize);

// Init comes first, so the fields outside the two copied blocks hold its defaults and not
// leftovers of the stack. The trade block and the stock part arrive by separate pointers, as they
// need not lie next to each other in the answer.
StockQuoteRecord ReadStockQuote(const CStockInfo& stock, const BYTE* tradeBlock, const BYTE* stockPart) {
  StockQuoteRecord quote;
  quote.Init();
  quote.stock = stock;
  memcpy(&quote.nMinute, tradeBlock, kTradeBlockSize);
  memcpy(&quote.nOpen, stockPart, kStockPartSize);
  return quote;
}

// The least body length a layout may be read from. For the index, futures and forex layouts it is
// the end of the furthest field their formatter reads: 0x4C + 4 = 80, 0x5C + 4 = 96 and 0x14 + 4 =
// 24. A formatter that reads further needs its number raised here.
int LayoutBytes(RowLayout layout) {
  switch (layout) {
    case RowLayout::Index: return 80;
    case RowLayout::Futures: return 96;
    case RowLayout::Forex: return 24;
    case RowLayout::HongKong: return 108;
    case RowLayout::Stock: break;
  }
  return kStockPartSize;
}

// The information-source text of a column for a stock ("<column id>-<code>" in its market's list);
// false when there is none.
bool StockSourceText(int id, const CodeInfo& code, CString& text) {
  char key[32];
  int n = std::snprintf(key, sizeof key, "%d-", id);
  // The code is a fixed-width field that may have no terminator, so the copy stops at its size, at
  // a zero byte or at the first padding space. Column 10048 of code 600000 gives the key
  // "10048-600000".
  for (size_t i = 0; i < sizeof code.szCode && code.szCode[i] && code.szCode[i] != ' '; ++i) key[n++] = code.szCode[i];
  key[n] = 0;
  GetInfoSourceText(key, code.wMarketType, text);
  return !text.IsEmpty();
}

// Writes the cells of one row for one stock, and lives for one formatter call. A number goes
// straight into its cell when the column plan knows the column and the row's cells are at hand;
// otherwise Find looks the column up and the table's SetCell methods write it. It keeps bare
// pointers to the table, the plan and the row's cells, so the rows, the columns and the plans must
// stay put while it is in use.
class RowWriter {
 public:
  RowWriter(CQvGridTable* table, int row, const CStockInfo* stock, int flags, const void* colours)
      : m_table(table),
        m_plan(table->ColumnPlanOf(stock->m_code.wMarketType)),
        m_row(row),
        m_code(stock->m_code),
        m_flags(flags),
        m_colours(colours),
        m_stockSources(HasInfoSourceLists()) {
    // Written by position with no market's sources about: a number that did not change is told
    // apart in its cell without the writers' lookups.
    if (m_plan && !m_stockSources && (flags & CELL_WRITE_BY_POSITION) && row >= 0 && row < table->m_nRows)
      if (const auto* cells = static_cast<const CQvGridRow*>(table->m_rows[row])) {
        // The row stores its cells as plain pointers, so its data block is taken as an array of
        // cell pointers and indexed by column position.
        m_cells = reinterpret_cast<CQvGridCell* const*>(cells->GetData());
        // The smaller of the two counts is taken, so that Direct refuses a position outside either
        // the row's cells or the table's columns.
        m_cellCount = (int)std::min<INT_PTR>(cells->GetSize(), table->m_nCols);
      }
  }

  // The column's position, or -1; a source text of the column replaces the value.
  int Find(int id) { return Absent(id) ? -1 : FindShown(id); }
  // A result of -1 has two meanings, no such column or a source text already written in place of
  // the value, and in both cases the caller must write nothing more. The first lookup of an id
  // goes through FindColumnSource, which notes the result in the plan for the rows that follow.
  [[gnu::noinline]] int FindShown(int id) {
    const CString* source = nullptr;
    const CQvGridTable::ColumnPlan::Entry* entry = m_plan ? m_plan->Of(id) : nullptr;
    const int col = entry && entry->known ? (source = entry->text, entry->col) : m_table->FindColumnSource(id, m_code, source);
    if (col >= 0 && source && !source->IsEmpty()) {
      m_table->SetCellText(m_row, col, *source, m_flags, m_colours);
      return -1;
    }
    // The stock's own text is tried after the column's text for the whole market class, so the
    // latter wins when both exist.
    if (col >= 0 && m_stockSources) {
      static CString text;  // rows are filled on the interface thread alone
      if (StockSourceText(id, m_code, text)) {
        m_table->SetCellText(m_row, col, text, m_flags, m_colours);
        return -1;
      }
    }
    return col;
  }
  // The first of a pair the table shows.
  int FindPair(int a, int b) {
    // The choice rests on whether the column of a exists, not on what Find(a) returns. When a is
    // shown with a source text, Find(a) writes it and gives -1, and b must not be tried then. With
    // both columns of 10048 and 10154 shown, 10048 alone is written.
    const CString* source = nullptr;
    const CQvGridTable::ColumnPlan::Entry* entry = m_plan ? m_plan->Of(a) : nullptr;
    const int col = entry && entry->known ? entry->col : m_table->FindColumnSource(a, m_code, source);
    return col >= 0 ? Find(a) : Find(b);
  }
  // Most ids a formatter writes are columns the table lacks, and most numbers of the columns shown
  // did not change: both are told apart inline.
  [[gnu::always_inline]] void Value(int id, int value, int base, int divisor, int decimals) {
    // The leading 1 marks an int value, while Double uses 2 for the bits of a float, so the same
    // 32 bits of the two kinds do not pass for the same number.
    const CQvGridTable::NumberKey key{1, value, base, divisor, decimals};
    CQvGridCell* cell;
    int col;
    if (Absent(id)) return;
    // Without a cell at hand the slow path makes the lookups. With one, a number the cell already
    // holds is settled by RewritesSameNumber and is not formatted again.
    if (!Direct(id, cell, col))
      ChangedValue(id, key);
    else if (!m_table->RewritesSameNumber(cell, col, m_flags, key))
      m_table->WriteCellNumber(cell, m_row, col, key, m_flags, m_colours);
  }
  // Value with the number worked out only for a column that may be shown: the divisions of the
  // per-lot and ratio columns cost more than the rest of a row's columns the table lacks.
  template <class Number>
  [[gnu::always_inline]] void ValueOf(int id, Number number, int base, int divisor, int decimals) {
    if (!Absent(id)) Value(id, number(), base, divisor, decimals);
  }
  // Whether the table may show the id's column (false only when it is known to lack it).
  bool MayShow(int id) const { return !Absent(id); }
  // The same for any id of a range.
  bool MayShowAny(int first, int last) const {
    // One id that may be shown is enough, and an id not yet looked up counts as such, so the first
    // row of a market goes through the whole block and fills the plan.
    for (int id = first; id <= last; ++id)
      if (!Absent(id)) return true;
    return false;
  }
  // The slow path of Value, kept out of line so the inlined part stays small in the formatters.
  // Find then learns the column or writes its source text, and SetCellValue runs only for a real
  // position.
  [[gnu::noinline]] void ChangedValue(int id, const CQvGridTable::NumberKey& key) {
    if (WrittenInPlace(id, key)) return;
    const int col = Find(id);
    if (col >= 0) m_table->SetCellValue(m_row, col, key.value, key.base, key.divisor, key.decimals, m_flags, m_colours);
  }
  // Takes a position from FindPair, where -1 means there is nothing left to write.
  void ValueAt(int col, int value, int base, int divisor, int decimals) {
    if (col >= 0) m_table->SetCellValue(m_row, col, value, base, divisor, decimals, m_flags, m_colours);
  }
  void Double(int id, float value, int base, int divisor, int decimals) {
    CQvGridTable::NumberKey key{2, 0, base, divisor, decimals};
    // The key's value is an int, so the float travels as its bits; converting it would lose the
    // fraction.
    memcpy(&key.value, &value, sizeof value);
    // A NaN is kept off the direct path and left to SetCellDouble.
    if (value == value && WrittenInPlace(id, key)) return;
    const int col = Find(id);
    if (col >= 0) m_table->SetCellDouble(m_row, col, &value, base, divisor, decimals, m_flags, m_colours);
  }
  void Text(int id, LPCSTR text) {
    CQvGridCell* cell;
    int col;
    if (Absent(id)) return;
    if (Direct(id, cell, col)) return m_table->WriteTextAt(cell, m_row, col, text, m_flags, m_colours);
    col = Find(id);
    if (col >= 0) m_table->SetCellText(m_row, col, text, m_flags, m_colours);
  }
  // Flag 0x40 instead of 0x04 for the columns that flash their change.
  void FlashNext(bool on) {
    // Takes effect only when colours are written and given. It replaces the repaint flag in the
    // writer's own flags and stays on for the writes that follow until RestoreFlags puts the
    // caller's flags back; calling it with false does not end it.
    if (on && (m_flags & CELL_WRITE_COLOURS) && m_colours) m_flags = (m_flags & ~CELL_WRITE_REPAINT) | CELL_WRITE_FLASH;
  }
  void RestoreFlags(int flags) { m_flags = flags; }

 private:
  // Whether the table is known to lack the id's column.
  bool Absent(int id) const {
    // An id that has not been looked up is not absent: the answer is then false and the caller
    // makes the lookup.
    const CQvGridTable::ColumnPlan::Entry* entry = m_plan ? m_plan->Of(id) : nullptr;
    return entry && entry->known && entry->col < 0;
  }
  // The cell of a column known to be shown without a source text, when the row's cells are at hand.
  bool Direct(int id, CQvGridCell*& cell, int& col) const {
    const CQvGridTable::ColumnPlan::Entry* entry = m_plan ? m_plan->Of(id) : nullptr;
    if (entry == nullptr || !entry->known) return false;
    col = entry->col;
    // A column with a source text is refused because the text has to replace the number, which
    // Find takes care of. While market sources are loaded the cell count stays 0, so each column
    // is refused here and Find gets to look for the stock's own text.
    if (col < 0 || col >= m_cellCount || (entry->text && !entry->text->IsEmpty())) return false;
    cell = m_cells[col];
    return cell != nullptr;
  }
  // What Value and Double do for a column known to be absent, or with its cell at hand: nothing, or
  // the number written straight into the cell. False when the lookups are to be made.
  bool WrittenInPlace(int id, const CQvGridTable::NumberKey& key) {
    if (Absent(id)) return true;
    CQvGridCell* cell;
    int col;
    if (!Direct(id, cell, col)) return false;
    if (!m_table->RewritesSameNumber(cell, col, m_flags, key)) m_table->WriteCellNumber(cell, m_row, col, key, m_flags, m_colours);
    return true;
  }

  CQvGridTable* m_table;
  CQvGridTable::ColumnPlan* m_plan;  // null outside an answer's walk
  int m_row;
  CodeInfo m_code;
  int m_flags;
  const void* m_colours;
  bool m_stockSources;  // a market's information sources are loaded
  CQvGridCell* const* m_cells = nullptr;  // the row's cells, for the numbers that did not change
  // Stays 0 when the constructor took no cells, which sends the writes of shown columns through
  // the lookups.
  int m_cellCount = 0;
};

void WriteSignText(RowWriter& w, int last, int base) { w.Text(COLID_BUTTONS, last > base ? "+" : last < base ? "-" : " "); }

}  // namespace

// Gives the market's plan of known column positions, or claims the first free slot for it. Slots
// are taken in order and given up all at once, so the first unused one ends the search. The result
// is null without a row index, or when other markets hold the kColumnPlans slots; callers then
// look the columns up each time.
CQvGridTable::ColumnPlan* CQvGridTable::ColumnPlanOf(WORD market) {
  if (m_pRowIndex == nullptr) return nullptr;
  if (!m_columnPlans) m_columnPlans.reset(new ColumnPlan[kColumnPlans]);
  for (int i = 0; i < kColumnPlans; ++i) {
    ColumnPlan& plan = m_columnPlans[i];
    if (plan.used && plan.market == market) return &plan;
    if (!plan.used) {
      plan.used = true;
      plan.market = market;
      // ForgetColumnPlans drops only the used mark, so the entries still hold old positions and
      // text pointers and must be cleared before the slot serves again.
      for (ColumnPlan::Entry& entry : plan.entries) entry = ColumnPlan::Entry();
      return &plan;
    }
  }
  return nullptr;
}

// An entry keeps a column position and a bare pointer to a source text. The plans therefore have
// to be forgotten whenever columns move or the source texts are replaced, or numbers would land in
// the wrong column.
void CQvGridTable::ForgetColumnPlans() {
  if (m_columnPlans)
    for (int i = 0; i < kColumnPlans; ++i) m_columnPlans[i].used = false;
}

// Gives the column's position, or -1, and points text at the source text for the market class, or
// at null. The text stays owned by the source list; the caller must not keep or free it.
int CQvGridTable::FindColumnSource(int id, const CodeInfo& code, const CString*& text) {
  ColumnPlan* plan = ColumnPlanOf(code.wMarketType);
  ColumnPlan::Entry* entry = plan ? plan->Of(id) : nullptr;
  if (entry && entry->known) {
    text = entry->text;
    return entry->col;
  }
  text = nullptr;
  const int col = GetColumnIndex(id);
  if (col >= 0) {
    // The key "<id>-<market class in four hex digits>", written by hand.
    char key[24];
    char* at = key;
    // Negating as unsigned also works for the lowest int, whose positive counterpart does not fit
    // an int.
    unsigned magnitude = id < 0 ? 0u - (unsigned)id : (unsigned)id;
    if (id < 0) *at++ = '-';
    // The digits come out last first and are copied to the key in reverse. The do loop makes sure
    // an id of 0 still gives one digit.
    char digits[12];
    int n = 0;
    do digits[n++] = (char)('0' + magnitude % 10); while ((magnitude /= 10) != 0);
    while (n > 0) *at++ = digits[--n];
    *at++ = '-';
    // The last hex digit of the type is dropped, so the types of one class share a text: column
    // 10049 and type 0x1101 give the key "10049-1100".
    const unsigned kind = code.wMarketType & 0xFFF0u;
    for (int shift = 12; shift >= 0; shift -= 4) *at++ = "0123456789ABCDEF"[(kind >> shift) & 0xF];
    *at = 0;
    text = FindStockByText(key, code.wMarketType);
  }
  // A missing column is noted too, with -1. That is what lets RowWriter skip it without a lookup
  // on the following rows.
  if (entry) *entry = {true, col, text};
  return col;
}

// Copies the text out, so the caller's string does not depend on the source list. The position is
// returned even when no text was found, so callers test both the position and the text.
int CQvGridTable::GetColumnSourceText(int id, const CodeInfo& code, CString& text) {
  const CString* source = nullptr;
  const int col = FindColumnSource(id, code, source);
  if (source) text = *source;
  else text.Empty();
  if (col >= 0 && text.IsEmpty() && HasInfoSourceLists()) StockSourceText(id, code, text);
  return col;
}

// Writes one answer record into a row: it checks the pointers, loads the market's source texts,
// picks the layout from the row stock's type, checks the length, notes the last price and hands
// over to the formatter of that layout. A record that fails a check leaves the cells as they were.
void CQvGridTable::FillRowByMarket(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                                   int bodyBytes, const BYTE* headTail, const void* colours, int flags) {
  if (stock == nullptr || body == nullptr || headTail == nullptr) return;
  // Has to come before a formatter builds its RowWriter, whose constructor asks once whether
  // source lists exist and chooses its way of writing by the answer.
  LoadInfoSources(stock->m_code.wMarketType, TRUE);
  // The answer's length was checked for the record's own market type, while the layout is the row
  // stock's: a record shorter than that layout belongs to another stock and is not read.
  const RowLayout layout = LayoutOf(stock->m_code.wMarketType);
  if (bodyBytes < LayoutBytes(layout)) return;
  m_lastPrices[stock] = At(body, 12);  // every layout keeps the last price there
  // Every row of every answer writes it: its chains stay short as the stocks shown add up.
  m_lastPrices.GrowAsItFills();
  switch (layout) {
    case RowLayout::Futures: return FillFuturesRow(row, stock, unit, decimals, base, body, headTail, colours, flags);
    case RowLayout::Index: return FillIndexRow(row, stock, unit, decimals, base, body, headTail, colours, flags);
    case RowLayout::Forex: return FillForexRow(row, stock, unit, decimals, base, body, headTail, colours, flags);
    case RowLayout::HongKong: return FillHKRow(row, stock, unit, decimals, base, body, headTail, colours, flags);
    case RowLayout::Stock: break;
  }
  // The stock layout alone is first read into a StockQuoteRecord, so FillStockRow works with named
  // fields; the other formatters read the raw bytes by offset.
  FillStockRow(row, stock, unit, decimals, base, ReadStockQuote(*stock, headTail, body), colours, flags);
}

// Keeps the finance record found for each row, so a refresh of the same stock needs no search. The
// kept record counts only while both the stock's code and the generation of the finance records
// match; after a sort or a reload the search is made again. A search that found nothing is kept as
// well, as null.
const CurrentFinance* CQvGridTable::RowFinanceRecord(int row, const CStockInfo* stock) {
  // A row outside the table is searched for directly. This also keeps a negative row from becoming
  // a huge index below.
  if (row < 0 || row >= m_nRows) return FindFinanceRecord(&stock->m_code);
  if ((size_t)row >= m_rowFinance.size()) m_rowFinance.resize((size_t)row + 1);
  KeptFinance& kept = m_rowFinance[(size_t)row];
  const unsigned long long generation = FinanceRecordsGeneration();
  if (kept.generation != generation || memcmp(&kept.code, &stock->m_code, sizeof kept.code) != 0)
    kept = {stock->m_code, generation, FindFinanceRecord(&stock->m_code)};
  return kept.record;
}

// Prices are whole numbers of 1/unit, written with unit as the divisor and base as the value to
// compare with: with a unit of 1000, 12340 stands for 12.34. Volumes are divided into lots here
// and written with divisor 1. Costly numbers go through ValueOf, so they are not worked out for
// columns known to be missing.
void CQvGridTable::FillStockRow(int row, CStockInfo* stock, int unit, int decimals, int base,
                                const StockQuoteRecord& q, const void* colours, int flags) {
  RowWriter w(this, row, stock, flags, colours);
  const int open = q.nOpen, high = q.nHigh, low = q.nLow, last = q.nLast;
  const DWORD volume = q.dwVolume;
  const float amount = q.fAmount;
  // A hand size of 0 counts as 100, which also keeps the per-lot divisions below from dividing by
  // zero.
  const int lot = q.nHandSize == 0 ? 100 : q.nHandSize;
  const int prevClose = stock->m_nPrevClose;
  WriteSignText(w, last, base);
  // The reciprocal in price units: with a unit of 1000 and a last price of 8000 it is 1000000 /
  // 8000 = 125, which reads as 0.125.
  w.ValueOf(COLID_RECIPROCAL, [&] { return last == 0 ? 0 : Truncate((double)unit * unit) / last; }, base, unit, decimals);
  w.Value(COLID_OPEN, open, base, unit, decimals);
  w.Value(COLID_LAST, last, base, unit, decimals);
  // A last price of 0 means there is no price yet, so the change is 0 and not the whole base with
  // a minus sign.
  w.Value(COLID_CHANGE, last == 0 ? 0 : Diff(last, base), 0, unit, decimals);
  // Divided as unsigned, so a large volume does not turn negative: 3000000000 shares in lots of
  // 100 are 30000000.
  w.ValueOf(COLID_VOLUME, [&] { return (int)(volume / (DWORD)lot); }, 0, 1, 0);
  w.ValueOf(COLID_CUR_VOLUME, [&] { return PerLot((int)q.dwCurVolume, lot); }, 0, 1, 0);
  w.Value(COLID_HIGH, high, base, unit, decimals);
  w.Value(COLID_LOW, low, base, unit, decimals);
  w.Value(COLID_BID, q.bids[0].nPrice, base, unit, decimals);
  w.Value(COLID_ASK, q.asks[0].nPrice, base, unit, decimals);
  // A percentage keeps two decimals: with the price's own, a B share read "+1.877".
  w.Value(COLID_PERCENT, base == 0 || last == 0 ? 0 : Hundredfold(last, base), 0, base, 2);
  w.Value(COLID_PREV_CLOSE, prevClose, base, unit, decimals);
  if (stock->m_nAvgVolume != 0)
    w.ValueOf(COLID_VOLUME_RATIO, [&] {
      return VolumeRatioHundredths((DWORD)volume, lot, GetDayMinuteCount(stock->m_code.wMarketType), (WORD)q.nMinute,
                                   (DWORD)stock->m_nAvgVolume);
    }, 0, 100, 2);
  w.ValueOf(COLID_BID_VOLUME, [&] { return PerLot((int)q.bids[0].dwVolume, lot); }, 0, 1, 0);
  w.Value(COLID_BID_PRICE, q.bids[0].nPrice, base, unit, decimals);
  w.Value(COLID_ASK_PRICE, q.asks[0].nPrice, base, unit, decimals);
  w.ValueOf(COLID_ASK_VOLUME, [&] { return PerLot((int)q.asks[0].dwVolume, lot); }, 0, 1, 0);
  w.ValueOf(COLID_INNER_VOLUME, [&] { return PerLot((int)q.dwOuterVolume, lot); }, 0, 1, 0);
  w.ValueOf(COLID_OUTER_VOLUME, [&] { return PerLot((int)q.dwInnerVolume, lot); }, 0, 1, 0);
  w.Double(COLID_AMOUNT, amount, 0, 10000, 2);
  // Amount over volume, brought to price units: 123400 over 10000 shares with a unit of 1000 gives
  // 12340, or 12.34.
  w.ValueOf(COLID_AVERAGE_PRICE, [&] { return volume == 0 ? 0 : Truncate((double)amount * unit / volume); }, base, unit,
            decimals);
  // The range of the day is measured against the previous close and not against base: high 10500,
  // low 10000 and a previous close of 10000 give 50000 over 10000, or 5.00.
  w.Value(COLID_AMPLITUDE, prevClose == 0 ? 0 : Hundredfold(high, low), 0, prevClose, 2);
  // Both columns need the sums over the five levels, so the loop is skipped when neither can be
  // shown. The sums are 64-bit because five 32-bit volumes may pass the int range.
  if (w.MayShow(COLID_ORDER_RATIO) || w.MayShow(COLID_ORDER_DIFF)) {
    long long bids = 0, asks = 0;
    for (int k = 0; k < 5; ++k) bids += (int)q.bids[k].dwVolume, asks += (int)q.asks[k].dwVolume;
    const long long sum = bids + asks, diff = bids - asks;
    // Worked in hundredths of a percent: bids of 300 and asks of 100 give 200 * 10000 / 400 =
    // 5000, shown as 50.00. An empty book gives 0 instead of a division by zero.
    w.ValueOf(COLID_ORDER_RATIO, [&] { return sum == 0 || diff == 0 ? 0 : RoundHalfAway((double)diff * 10000 / (double)sum); },
              0, 100, 2);
    w.ValueOf(COLID_ORDER_DIFF, [&] { return Truncate((double)diff / lot); }, 0, 1, 0);
  }
  if (w.MayShowAny(COLID_BOOK_BID_PRICE, COLID_BOOK_ASK_PRICE + 9))
    for (int k = 0; k < 5; ++k) {
      // Price and volume ids alternate within each side: level k has its price at the side's first
      // id plus 2k and its volume one id further.
      w.Value(COLID_BOOK_BID_PRICE + 2 * k, q.bids[k].nPrice, base, unit, decimals);
      w.ValueOf(COLID_BOOK_BID_PRICE + 2 * k + 1, [&] { return PerLot((int)q.bids[k].dwVolume, lot); }, 0, 1, 0);
      w.Value(COLID_BOOK_ASK_PRICE + 2 * k, q.asks[k].nPrice, base, unit, decimals);
      w.ValueOf(COLID_BOOK_ASK_PRICE + 2 * k + 1, [&] { return PerLot((int)q.asks[k].dwVolume, lot); }, 0, 1, 0);
    }
  w.Value(COLID_EXTRA_BY_10000, q.nFurther, 0, 10000, decimals);
  w.Value(COLID_EXTRA_BY_100, q.nFurther, 0, 100, decimals);
  // The finance record serves the turnover and the earnings ratio alone.
  const bool turnoverShown = w.MayShow(COLID_TURNOVER), ratioShown = w.MayShow(COLID_PE_RATIO);
  const CurrentFinance* finance = turnoverShown || ratioShown ? RowFinanceRecord(row, stock) : nullptr;
  if (turnoverShown) {
    int turnover = 0;
    if (finance) {
      const double F = GetScaledShareField(finance, &stock->m_code);
      double r = 0;
      // A share figure above 10000 is first scaled by 0.0001, while a smaller one is used as it
      // is: 50000000 with a volume of 1000000 gives 1000000 / 5000 = 200. A missing or zero figure
      // leaves the turnover at 0.
      if (!IsInvalid(F) && F != 0) r = F > 10000 ? volume / (F * 0.0001) : volume / F;
      turnover = Truncate(r);
    }
    w.Value(COLID_TURNOVER, turnover, 0, 10000, 2);
  }
  w.Value(COLID_AVG_VOLUME_5, stock->m_nAvgVolume, 0, 1, 0);
  if (!ratioShown) return;
  if (finance == nullptr) {
    w.Value(COLID_PE_RATIO, 0, 0, 1, 2);
  } else {
    double E = GetExtraFieldValue(finance, 11195);
    if (IsInvalid(E)) E = 0;
    // Zero or negative earnings, and a missing last price, give a ratio of 0. Otherwise earnings
    // of 0.5, a unit of 1000 and a last price of 12000 give 12000 / 500 * 1000 = 24000, which
    // reads as 24.00.
    const bool ok = E * unit > 0 && last != 0;
    w.Value(COLID_PE_RATIO, ok ? Truncate(last / (E * unit) * unit) : 0, 0, unit, 2);
  }
}

// An index has no order book, so the columns for it are written with zeros; left out, they would
// keep whatever the row showed before. Where two ids stand for the same value, FindPair writes the
// first one the table shows.
void CQvGridTable::FillIndexRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                                const BYTE* head, const void* colours, int flags) {
  RowWriter w(this, row, stock, flags, colours);
  const int open = At(body, 0), high = At(body, 4), low = At(body, 8), last = At(body, 12);
  const DWORD volume = AtU(body, 0x10);
  const float amount = AtF(body, 0x14);
  int divisor = At(body, 0x4C);
  // The record's divisor may be 0 and then has two defaults: 1 for the total volume, and 100 for
  // the current volume and the two volumes further down.
  const int volumeDivisor = divisor == 0 ? 1 : divisor;
  const int smallDivisor = divisor == 0 ? 100 : divisor;
  WriteSignText(w, last, base);
  w.ValueAt(w.FindPair(10048, 10154), open, base, unit, decimals);
  w.ValueAt(w.FindPair(10049, 10170), last, base, unit, decimals);
  w.ValueAt(w.FindPair(10050, 10177), base == 0 || last == 0 ? 0 : Diff(last, base), 0, unit, decimals);
  w.ValueAt(w.FindPair(10051, 10171), (int)(volume / (DWORD)volumeDivisor), 0, 1, 0);
  w.Value(10052, PerLot(At(head, 4), smallDivisor), 0, 1, 0);
  w.ValueAt(w.FindPair(10053, 10156), high, base, unit, decimals);
  w.ValueAt(w.FindPair(10054, 10157), low, base, unit, decimals);
  w.Value(10057, base == 0 || last == 0 ? 0 : Hundredfold(last, base), 0, base, 2);
  w.Value(10059, stock->m_nPrevClose, base, unit, decimals);
  w.Value(10062, PerLot(At(body, 0x20), smallDivisor), 0, 1, 0);
  w.Value(10064, PerLot(At(body, 0x24), smallDivisor), 0, 1, 0);
  w.Value(10067, Truncate(amount), 0, 100, 2);
  w.Value(10070, stock->m_nPrevClose == 0 ? 0 : Hundredfold(high, low), 0, stock->m_nPrevClose, 2);
  for (int id : {10055, 10056, 10061, 10063}) w.Value(id, 0, base, unit, decimals);
  for (int k = 0; k < 5; ++k) {
    w.Value(10102 + 2 * k, 0, base, unit, decimals);
    w.Value(10112 + 2 * k, 0, base, unit, decimals);
    w.Value(10103 + 2 * k, 0, 0, 1, 0);
    w.Value(10113 + 2 * k, 0, 0, 1, 0);
  }
  for (int id : {10060, 10065, 10066, 10071, 10072, 10122, 10123, 10124, 10126, 10127}) w.Value(id, 0, 0, 1, 0);
}

// Fills a futures row. Many values have two ids, and both are written, since a table may show
// either column or both. For volumes the pair differs: one id takes the raw count and the other
// the count in lots, so 50 with a lot of 5 is written as 50 and as 10.
void CQvGridTable::FillFuturesRow(int row, CStockInfo* stock, int unit, int decimals, int baseArg, const BYTE* body,
                                  const BYTE* head, const void* colours, int flags) {
  RowWriter w(this, row, stock, flags, colours);
  const int open = At(body, 0), high = At(body, 4), low = At(body, 8), last = At(body, 12);
  const int volume = At(body, 0x10), interest = At(body, 0x14);
  const int bid = At(body, 0x18), bidVolume = At(body, 0x1C), ask = At(body, 0x20), askVolume = At(body, 0x24);
  const int prevSettle = At(body, 0x28), settle = At(body, 0x2C);
  int lot = At(body, 0x44);
  if (lot == 0) lot = 1;
  // Changes are measured from the previous settlement price; the caller's base serves only when
  // the record has no positive one.
  const int base = prevSettle > 0 ? prevSettle : baseArg;
  WriteSignText(w, last, base);
  w.Value(10048, open, base, unit, decimals);
  w.Value(10154, open, base, unit, decimals);
  w.Value(10049, last, base, unit, decimals);
  w.Value(10170, last, base, unit, decimals);
  w.Value(10053, high, base, unit, decimals);
  w.Value(10156, high, base, unit, decimals);
  w.Value(10054, low, base, unit, decimals);
  w.Value(10157, low, base, unit, decimals);
  const int saved = flags;
  // Bid, ask and volume, written from here to RestoreFlags, flash when they change. The second bid
  // and ask columns after it are written with the caller's own flags.
  w.FlashNext(true);
  w.Value(10055, bid, base, unit, decimals);
  w.Value(10158, bid, base, unit, decimals);
  w.Value(10056, ask, base, unit, decimals);
  w.Value(10159, ask, base, unit, decimals);
  w.Value(10051, volume, 0, 1, 0);
  w.Value(10171, PerLot(volume, lot), 0, 1, 0);
  w.RestoreFlags(saved);
  w.Value(10061, bid, base, unit, decimals);
  w.Value(10063, ask, base, unit, decimals);
  w.Value(10059, stock->m_nPrevClose, base, unit, decimals);
  w.Value(10155, stock->m_nPrevClose, base, unit, decimals);
  w.Value(10180, prevSettle, base, unit, decimals);
  w.Value(10186, At(body, 0x34), base, unit, decimals);
  w.Value(10187, At(body, 0x38), base, unit, decimals);
  w.Value(10188, At(body, 0x3C), base, unit, decimals);
  w.Value(10189, At(body, 0x40), base, unit, decimals);
  w.Value(10050, last == 0 ? 0 : Diff(last, base), 0, unit, decimals);
  // Differs from 10050 above in also giving 0 when there is no positive base to measure from.
  w.Value(10177, last == 0 || base <= 0 ? 0 : Diff(last, base), 0, unit, decimals);
  const int percent = base == 0 || last == 0 ? 0 : Hundredfold(last, base);
  w.Value(10057, percent, 0, base, 2);
  w.Value(10178, percent, 0, base, 2);
  w.Value(10052, At(head, 4), 0, 1, 0);
  w.Value(10175, PerLot(At(head, 4), lot), 0, 1, 0);
  w.Value(10062, bidVolume, 0, 1, 0);
  w.Value(10160, PerLot(bidVolume, lot), 0, 1, 0);
  w.Value(10064, askVolume, 0, 1, 0);
  w.Value(10161, PerLot(askVolume, lot), 0, 1, 0);
  w.Value(10065, At(head, 12), 0, 1, 0);
  w.Value(10066, At(head, 8), 0, 1, 0);
  w.Value(10176, interest, 0, 1, 0);
  w.Value(10060, 0, 0, 1, 0);
  w.Value(10067, 0, 0, 1, 0);
  w.Value(10069, At(body, 0x5C), base, unit, 3);
  w.Value(10070, base == 0 ? 0 : Hundredfold(high, low), 0, base, 2);
  // A settlement price of 0 gives 0 here and in the percentage below, and not a fall by the whole
  // previous settlement.
  w.Value(10190, settle == 0 ? 0 : Diff(settle, prevSettle), 0, unit, decimals);
  w.Value(10191, settle == 0 ? 0 : Hundredfold(settle, prevSettle), 0, prevSettle, 2);
  w.Value(10126, 0, 0, 100, decimals);
  w.Value(10127, 0, 0, 100, decimals);
}

// The forex record ends after bid and ask, and its head is not read. The volume, amount and order
// columns are therefore written as 0, so a row that showed another stock before does not keep its
// numbers.
void CQvGridTable::FillForexRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                                const BYTE*, const void* colours, int flags) {
  RowWriter w(this, row, stock, flags, colours);
  const int open = At(body, 0), high = At(body, 4), low = At(body, 8), last = At(body, 12);
  const int bid = At(body, 0x10), ask = At(body, 0x14);
  WriteSignText(w, last, base);
  // The reciprocal is shown with three decimals more than the price.
  w.Value(10077, last == 0 ? 0 : Truncate((double)unit * unit) / last, base, unit, decimals + 3);
  w.Value(10048, open, base, unit, decimals);
  w.Value(10049, last, base, unit, decimals);
  w.Value(10053, high, base, unit, decimals);
  w.Value(10054, low, base, unit, decimals);
  const int saved = flags;
  w.FlashNext(true);
  w.Value(10055, bid, base, unit, decimals);
  w.Value(10056, ask, base, unit, decimals);
  w.Value(10051, 0, 0, 1, 0);
  w.RestoreFlags(saved);
  w.Value(10061, bid, base, unit, decimals);
  w.Value(10063, ask, base, unit, decimals);
  w.Value(10059, stock->m_nPrevClose, base, unit, decimals);
  w.Value(10050, base == 0 || last == 0 ? 0 : Diff(last, base), 0, unit, decimals);
  w.Value(10057, base == 0 || last == 0 ? 0 : Hundredfold(last, base), 0, base, 2);
  w.Value(10070, 0, 0, 0, 2);
  for (int id : {10052, 10060, 10062, 10064, 10065, 10066, 10067, 10069, 10071, 10072, 10122, 10123, 10124})
    w.Value(id, 0, 0, 1, 0);
}

// The record carries one bid and one ask price but five volumes for each side, from 0x24 and 0x38
// in steps of four bytes. The prices of the four further levels are worked out from the price
// step. Volumes are written as they come, without a division into lots.
void CQvGridTable::FillHKRow(int row, CStockInfo* stock, int unit, int decimals, int base, const BYTE* body,
                             const BYTE* head, const void* colours, int flags) {
  RowWriter w(this, row, stock, flags, colours);
  const int open = At(body, 0), high = At(body, 4), low = At(body, 8), last = At(body, 12);
  const DWORD volume = AtU(body, 0x10);
  const float amount = AtF(body, 0x14);
  const int bid = At(body, 0x18), ask = At(body, 0x1C);
  WriteSignText(w, last, base);
  w.Value(10077, last == 0 ? 0 : Truncate((double)unit * unit) / last, base, unit, decimals);
  w.Value(10048, open, base, unit, decimals);
  w.Value(10049, last, base, unit, decimals);
  w.Value(10050, last == 0 ? 0 : Diff(last, base), 0, unit, decimals);
  w.Value(10051, (int)volume, 0, 1, 0);
  w.Value(10052, At(head, 4), 0, 1, 0);
  w.Value(10053, high, base, unit, decimals);
  w.Value(10054, low, base, unit, decimals);
  w.Value(10055, bid, base, unit, decimals);
  w.Value(10061, bid, base, unit, decimals);
  w.Value(10102, bid, base, unit, decimals);
  w.Value(10056, ask, base, unit, decimals);
  w.Value(10063, ask, base, unit, decimals);
  w.Value(10112, ask, base, unit, decimals);
  w.Value(10057, base == 0 || last == 0 ? 0 : Hundredfold(last, base), 0, base, 2);
  w.Value(10059, stock->m_nPrevClose, base, unit, decimals);
  w.Value(10062, At(body, 0x24), 0, 1, 0);
  w.Value(10103, At(body, 0x24), 0, 1, 0);
  w.Value(10064, At(body, 0x38), 0, 1, 0);
  w.Value(10113, At(body, 0x38), 0, 1, 0);
  for (int k = 1; k <= 4; ++k) {
    w.Value(10103 + 2 * k, At(body, 0x24 + 4 * k), 0, 1, 0);
    w.Value(10113 + 2 * k, At(body, 0x38 + 4 * k), 0, 1, 0);
  }
  // The step is a whole number of price units; a float step such as 0.01 times 1000 lands just
  // under 10, so it is rounded rather than cut.
  const int b = RoundHalfAway((double)GetPriceStep((float)bid / unit, stock->m_code.wMarketType) * unit);
  // The step depends on the price, so the ask gets its own: bid and ask may lie in ranges with
  // different steps.
  const int a = RoundHalfAway((double)GetPriceStep((float)ask / unit, stock->m_code.wMarketType) * unit);
  for (int k = 1; k <= 4; ++k) {
    // Bids go down and asks go up by one step a level. With a bid of 10000, an ask of 10010 and
    // steps of 10, the second level is 9990 and 10020 and the fifth is 9960 and 10050.
    w.Value(10102 + 2 * k, Diff(bid, k * b), base, unit, decimals);
    w.Value(10112 + 2 * k, Diff(ask, -k * a), base, unit, decimals);
  }
  w.Value(10065, At(head, 12), 0, 1, 0);
  w.Value(10066, At(head, 8), 0, 1, 0);
  w.Value(10067, Truncate(amount), 0, 10000, 2);
  w.Value(10069, volume == 0 ? 0 : Truncate((double)amount * unit / volume), base, unit, decimals);
  long long bids = 0, asks = 0;
  for (int k = 0; k < 5; ++k) bids += At(body, 0x24 + 4 * k), asks += At(body, 0x38 + 4 * k);
  const long long sum = bids + asks, diff = bids - asks;
  w.Value(10071, sum == 0 || diff == 0 ? 0 : RoundHalfAway((double)diff * 10000 / (double)sum), 0, 100, 2);
  w.Value(10072, Truncate((double)diff), 0, 1, 0);
  w.Value(10122, At(body, 0x20), 0, unit, decimals);
  w.Value(10124, At(head, 20), 0, 100, 2);
  w.Value(10126, 0, 0, 1, 0);
  w.Value(10127, 0, 0, 1, 0);
}

// Fills the cells that need no quote: finance fields, name, code, previous close, sequence number
// and the two marker columns. The text is built in the item, which SetCellFromItem then stores.
// Another column's cell is left alone, though the item has been reset by then.
void CQvGridTable::FormatRowCells(int row, int col, CQvGridItem* item, CStockInfo* stock, int index, int, int) {
  CQvGridColumn* column = GetColumnRecord(col);
  if (column == nullptr || item == nullptr) return;
  const int id = column->GetId();
  item->text.Empty();
  item->state = 0;
  int mask = GVIF_TEXT;
  // The item holds a pointer to the mask and not a copy, so GVIF_DATA added in a branch below
  // still reaches SetCellFromItem.
  item->mask = &mask;
  bool written = true;
  CString source;
  if ((id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199)) {
    if (stock == nullptr) return;
    const CurrentFinance* finance = FindFinanceRecord(&stock->m_code);
    double value = finance ? GetExtraFieldValue(finance, id) : 0;
    if (IsInvalid(value) || (int)value == (-2147483647 - 1)) value = 0;
    // A missing record, an invalid value and a plain 0 leave the text empty, so the cell is blank
    // instead of showing 0.000.
    if (value != 0) item->text.Format("%.3f", value);
  } else if (id == COLID_NAME) {
    if (stock == nullptr) return;
    // The name comes from the listed stock of that code when there is one, but the cell's data
    // stays the row's own stock pointer.
    CStockInfo* listed = FindStockByCode(&stock->m_code, FALSE);
    item->text = (listed ? listed : stock)->GetName();
    if (GetColumnSourceText(id, stock->m_code, source) >= 0 && !source.IsEmpty()) item->text = source;
    item->data = reinterpret_cast<INT_PTR>(stock);
    mask |= GVIF_DATA;
  } else if (id == COLID_CODE) {
    if (stock == nullptr) return;
    item->text = GetCodeText(&stock->m_code);
    item->data = reinterpret_cast<INT_PTR>(stock);
    mask |= GVIF_DATA;
  } else if (id == COLID_PREV_CLOSE) {
    if (stock == nullptr) return;
    char text[64];
    FormatLongText(stock->m_nPrevClose, stock->m_nPrevClose, GetPriceUnitOfCode(&stock->m_code),
                   (short)GetPriceDecimals(&stock->m_code), text);
    item->text = text;
    if (GetColumnSourceText(id, stock->m_code, source) >= 0 && !source.IsEmpty()) item->text = source;
  } else if (id == COLID_SEQUENCE) {
    // An index of -1 means the caller gave none, and the number follows from the row: with one
    // fixed row, row 1 is number 1.
    item->text.Format("%i", index != -1 ? index : row - m_nFixedRows + 1);
  } else if (id == COLID_FLAG) {
    item->text = " ";
  } else if (id == COLID_BUTTONS) {
    item->text = "!";
  } else {
    written = false;
  }
  if (!written) return;
  const CString plain = StripSubTags(item->text);
  // The width is measured without the sub tags, as they are not part of the plain text. It only
  // grows here, so a shorter text does not narrow the column for the other rows.
  if (plain.GetLength() > column->GetWidthChars()) column->SetWidthChars(plain.GetLength());
  item->row = row;
  item->col = col;
  SetCellFromItem(item);
}
