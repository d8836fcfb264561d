/*
 * Converts one stock's K-line bars into arrays of FormulaValue, one per input series, and asks a
 * host window for what the bars lack. Bars enter through SetData, which stores the units, sizes
 * the series, refreshes ex-rights and finance data when the flags ask for it, and then converts.
 * Queries go through SendQuery, so SetFormulaQueryWindow has to run first; until then each answer
 * is 0, which the callers read as "no answer". LoadOtherStock also needs a reference source that
 * already holds bars, because it lines the other stock up with them bar by bar.
 */
#include "formula/QvDataSource.h"
#include "foundation/NumberConvert.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "formula/HostWindow.h"
#include "foundation/RecordSort.h"
#include "market/FieldValues.h"
#include "market/Records.h"

IMPLEMENT_DYNCREATE(CQvDataSource, CObject)

namespace {

// Atomic so that one thread can set the handle while another reads it. That covers the handle
// only: the window may be gone by the time it is used, hence the check in SendQuery.
std::atomic<HWND> g_queryWindow{nullptr};

// Marks a bar field that has no value. It has to be tested before dividing, or it would pass as a
// huge price.
constexpr int kNoData = 0x7FFFFFFF;

// A field of 1234 with divisor 100 gives 12.34. The divisor is not tested here; SetData ignores
// units of 0, so none gets stored.
FormulaValue FieldOrInvalid(int field, double divisor) {
  return field == kNoData ? FormulaValue() : FormulaValue(field / divisor);
}

// Float fields of the 160-byte finance block by their ids.
FormulaValue ExtraFieldValue(const float* block, int id) {
  // The two id ranges map to adjoining elements: 11151 to 11159 give 3 to 11, and 11172 to 11199
  // give 12 to 39. Ids in the gap between them, such as 11165, keep -1 and yield a default value.
  int index = -1;
  if (id >= 11151 && id <= 11159) index = id - 11148;
  else if (id >= 11172 && id <= 11199) index = id - 11160;
  if (index < 0 || index >= 40) return FormulaValue();
  return FormulaValue(block[index]);
}

// Bars of the other stock sorted by date: the one of the date, or -1.
int FindBarOfDate(const KLineRecord* records, int count, int date) {
  // The bounds are inclusive, so count must be at least 1; LoadOtherStock checks that before
  // searching. The cast is there only because the descriptor takes a non-const pointer.
  RecordSortDesc desc{reinterpret_cast<BYTE*>(const_cast<KLineRecord*>(records)), (SHORT)sizeof(KLineRecord), 0,
                      KEY_UINT32_B, 0, count - 1};
  return SearchFixedRecords(&desc, &date, TRUE);
}

}  // namespace

void SetFormulaQueryWindow(HWND window) { g_queryWindow.store(window); }
HWND GetFormulaQueryWindow() { return g_queryWindow.load(); }

// 0x120000 is SOURCE_LOAD_FINANCE plus SOURCE_EXRIGHTS_LATER, so SetData on a default source sends
// both queries.
CQvDataSource::CQvDataSource() : CQvDataSource(nullptr, 0x120000) {}

CQvDataSource::CQvDataSource(const SingleCodeRequest* request, int flags) : m_nFlags(flags) {
  // Allocated even without a request, as a zeroed record, so that the methods can read the code
  // without a null test.
  m_pRequest = new SingleCodeRequest{};
  if (request) *m_pRequest = *request;
  // The table sizes must be set while the maps are still empty.
  m_series.InitHashTable(10);
  m_otherData.InitHashTable(10);
}

CQvDataSource::~CQvDataSource() {
  delete m_pRequest;
  // Virtual, but inside the destructor this class's own version runs, whatever a derived class
  // overrides.
  RemoveAllSeries();
  SetKLinesFor(0, nullptr);
  FreeRecords();
}

// The map holds plain pointers, so each series must be deleted before RemoveAll drops the entries.
// Pointers obtained from GetSeries are dead afterwards.
void CQvDataSource::RemoveAllSeries() {
  for (POSITION pos = m_series.GetStartPosition(); pos;) {
    WORD key;
    void* value;
    m_series.GetNextAssoc(pos, key, value);
    auto* series = static_cast<FormulaSeries*>(value);
    series->Destroy();
    delete series;
  }
  m_series.RemoveAll();
}

// Switches the stock but leaves the finance block alone. The finance getters query only when the
// block is empty, so a caller changing stocks must call QueryFinanceRecord itself, as PointAt in
// SectorFunctions.cpp does.
void CQvDataSource::SetCodeRecord(const SingleCodeRequest* request, int period) {
  if (request) *m_pRequest = *request;
  else *m_pRequest = SingleCodeRequest{};
  m_nPeriod = period;
}

CString CQvDataSource::GetCodeText() const {
  // A six-character code fills the part that is read and leaves no terminator in it, so the length
  // is bounded at 6.
  return CString(m_pRequest->code.szCode, (int)strnlen(m_pRequest->code.szCode, 6));
}

CQvDataSource* CQvDataSource::GetLinkedSource(int index) const {
  return index == 0 ? m_pReference : index == 1 ? m_pOverride : nullptr;
}

// Links the source and, for one pair of codes, swaps this source's own code to suit the
// reference's market. The low four bits of the market are ignored: with a reference market of
// 0x1205, masked to 0x1200, "1A0001" becomes "2A01". Null just removes the link.
void CQvDataSource::SetReferenceSource(CQvDataSource* source) {
  m_pReference = source;
  if (source == nullptr || source->m_pRequest == nullptr) return;
  WORD market = source->m_pRequest->code.wMarketType & 0xFFF0;
  CString code = GetCodeText();
  LPCSTR replacement = nullptr;
  if (code.CompareNoCase("1A0001") == 0 && market == 0x1200) replacement = "2A01";
  else if (code.CompareNoCase("2A01") == 0 && market == 0x1100) replacement = "1A0001";
  if (replacement == nullptr) return;
  // Clearing comes first because the replacement can be shorter: "2A01" written over "1A0001"
  // would leave "2A0101".
  std::memset(m_pRequest->code.szCode, 0, 6);
  std::memcpy(m_pRequest->code.szCode, replacement, std::strlen(replacement));
}

// ---- series

FormulaValue* CQvDataSource::GetSeries(int type) const {
  void* value = nullptr;
  if (!m_series.Lookup((WORD)type, value) || value == nullptr) return nullptr;
  return static_cast<FormulaSeries*>(value)->GetData();
}

void CQvDataSource::PrepareSeries(int count, int previousCount, int type) {
  void* value = nullptr;
  if (m_series.Lookup((WORD)type, value) && value) {
    static_cast<FormulaSeries*>(value)->Resize(count, previousCount, TRUE);
    return;
  }
  auto* series = new FormulaSeries;
  m_series.SetAt((WORD)type, series);
  series->Resize(count, previousCount, FALSE);
}

// A unit of 0 and a negative aux or decimals mean "keep the stored value". seriesType 0 loads all
// eight series, 1 to 8 just that one.
int CQvDataSource::SetData(const KLineRecord* records, int count, double volumeUnit, double amountUnit,
                           short aux, double priceUnit, short decimals, int seriesType, BOOL append) {
  if (volumeUnit != 0) m_volumeUnit = volumeUnit;
  if (amountUnit != 0) m_amountUnit = amountUnit;
  if (priceUnit != 0) m_priceUnit = priceUnit;
  if (aux >= 0) m_nAux = aux;
  if (decimals >= 0) m_nDecimals = decimals;
  // Read before m_nCount is overwritten below; both the resizing and the append start need the old
  // count.
  int previous = m_nCount;
  if (count < 0) count = 0;
  if (seriesType == 0)
    for (int type = SERIES_OPEN; type <= SERIES_NETVALUE; ++type) PrepareSeries(count, previous, type);
  else if (seriesType >= SERIES_OPEN && seriesType <= SERIES_NETVALUE)
    PrepareSeries(count, previous, seriesType);
  if (m_nFlags & (SOURCE_EXRIGHTS_LATER | SOURCE_EXRIGHTS_EARLIER)) LoadExRights(&m_pRequest->code);
  if (m_nFlags & SOURCE_LOAD_FINANCE) QueryFinanceRecord(&m_pRequest->code);
  // Appending converts only the new tail: going from 100 to 103 bars starts at 100 and leaves 0 to
  // 99 as converted before. If the count did not grow, everything is converted again from 0.
  int start = (append && previous > 0 && previous < count) ? previous : 0;
  m_nCount = count;
  m_pRecords = records;
  // Without records the series are still sized and the count is set, but no values are written.
  if (records == nullptr) return 1;
  if (seriesType == 0) ConvertAll(records, start, count);
  else ConvertOne(records, start, count, seriesType);
  return 1;
}

void CQvDataSource::ConvertAll(const KLineRecord* records, int start, int count) {
  // Indexed by series type; types start at 1, so slot 0 stays null.
  FormulaValue* series[9] = {};
  for (int type = SERIES_OPEN; type <= SERIES_NETVALUE; ++type) series[type] = GetSeries(type);
  const double price = m_priceUnit.value;
  const unsigned volumeDivisor = (unsigned)(long long)m_volumeUnit.value;
  for (int i = start; i < count; ++i) {
    const KLineRecord& r = records[i];
    if (series[SERIES_OPEN]) series[SERIES_OPEN][i] = FieldOrInvalid(r.nOpen, price);
    if (series[SERIES_HIGH]) series[SERIES_HIGH][i] = FieldOrInvalid(r.nHigh, price);
    if (series[SERIES_LOW]) series[SERIES_LOW][i] = FieldOrInvalid(r.nLow, price);
    if (series[SERIES_CLOSE]) series[SERIES_CLOSE][i] = FieldOrInvalid(r.nClose, price);
    if (series[SERIES_VOL]) {
      // The volume is unsigned; a unit below 1 would divide by zero, so it counts as 1.
      series[SERIES_VOL][i] = (int)r.nVolume == kNoData
                                  ? FormulaValue()
                                  : FormulaValue((double)(r.nVolume / (volumeDivisor ? volumeDivisor : 1)));
    }
    if (series[SERIES_AMOUNT]) series[SERIES_AMOUNT][i] = FieldOrInvalid(r.nAmount, m_amountUnit.value);
    if (series[SERIES_DATE]) series[SERIES_DATE][i] = FieldOrInvalid(r.nTime, 1.0);
    // Net values are stored in thousandths, so 1234 gives 1.234. Zero and negative values count as
    // missing, unlike in the price fields.
    if (series[SERIES_NETVALUE])
      series[SERIES_NETVALUE][i] = (r.nNetValue == kNoData || r.nNetValue < 1) ? FormulaValue()
                                                                             : FormulaValue(r.nNetValue / 1000.0);
  }
}

void CQvDataSource::ConvertOne(const KLineRecord* records, int start, int count, int type) {
  FormulaValue* series = GetSeries(type);
  // SetData also gets here with a type outside 1 to 8, such as 9, for which it prepared no series.
  // Without this return the default case would treat it as a net value.
  if (series == nullptr) return;
  for (int i = start; i < count; ++i) {
    const KLineRecord& r = records[i];
    int field = 0;
    double divisor = 1.0;
    switch (type) {
      case SERIES_OPEN: field = r.nOpen, divisor = m_priceUnit.value; break;
      case SERIES_HIGH: field = r.nHigh, divisor = m_priceUnit.value; break;
      case SERIES_LOW: field = r.nLow, divisor = m_priceUnit.value; break;
      case SERIES_CLOSE: field = r.nClose, divisor = m_priceUnit.value; break;
      case SERIES_VOL: field = (int)r.nVolume, divisor = m_volumeUnit.value; break;
      case SERIES_AMOUNT: field = r.nAmount, divisor = m_amountUnit.value; break;
      case SERIES_DATE: field = r.nTime; break;
      default: field = r.nNetValue, divisor = 1000.0; break;
    }
    series[i] = FieldOrInvalid(field, divisor);
  }
}

int CQvDataSource::SetDataIfNew(int key, const KLineRecord* records, int count, double volumeUnit,
                                double amountUnit, double priceUnit, short aux, short decimals) {
  // The stored key starts at 0, so key 0 on a fresh source counts as already loaded. Note that
  // SetData takes aux before priceUnit, the reverse of this signature.
  if (key == m_nLastKey) return 0;
  m_nLastKey = key;
  return SetData(records, count, volumeUnit, amountUnit, aux, priceUnit, decimals, 0, FALSE);
}

void CQvDataSource::ReapplyData(const KLineRecord* records, int count) {
  if (!(m_nFlags & (SOURCE_EXRIGHTS_LATER | SOURCE_EXRIGHTS_EARLIER))) return;
  SetData(records, count, (int)m_volumeUnit.value, (int)m_amountUnit.value, m_nAux, (int)m_priceUnit.value,
          m_nDecimals, 0, FALSE);
}

// ---- other data

void CQvDataSource::SetKLinesFor(WORD key, const KLineBufferAnswer* buffer) {
  // A null buffer empties the whole map, whatever the key; the destructor relies on this.
  if (buffer == nullptr) {
    for (POSITION pos = m_otherData.GetStartPosition(); pos;) {
      WORD k;
      void* value;
      m_otherData.GetNextAssoc(pos, k, value);
      auto* held = static_cast<KLineBufferAnswer*>(value);
      std::free(held->records);
      delete held;
    }
    m_otherData.RemoveAll();
    return;
  }
  void* value = nullptr;
  KLineBufferAnswer* held = nullptr;
  if (m_otherData.Lookup(key, value)) held = static_cast<KLineBufferAnswer*>(value);
  if (held == nullptr) {
    held = new KLineBufferAnswer{nullptr, 0};
    m_otherData.SetAt(key, held);
  }
  // The old bars go before the new ones are copied, so buffer must not be the entry GetKLinesFor
  // returned for this key. An empty buffer leaves an entry without bars, which GetKLinesFor
  // reports as null.
  std::free(held->records);
  held->records = nullptr;
  held->count = 0;
  if (buffer->records && buffer->count > 0) {
    held->records = static_cast<KLineRecord*>(std::calloc((size_t)buffer->count, sizeof(KLineRecord)));
    if (held->records) {
      std::memcpy(held->records, buffer->records, sizeof(KLineRecord) * (size_t)buffer->count);
      held->count = buffer->count;
    }
  }
}

const KLineBufferAnswer* CQvDataSource::GetKLinesFor(WORD key) const {
  void* value = nullptr;
  if (!m_otherData.Lookup(key, value) || value == nullptr) return nullptr;
  auto* held = static_cast<const KLineBufferAnswer*>(value);
  return held->records && held->count > 0 ? held : nullptr;
}

// Returns 1 when loaded, 0 when the stock is not found, -1 without reference bars or a query
// window, -2 without a request, and -3 without bars or memory. Null or empty text keeps the
// current code.
int CQvDataSource::LoadOtherStock(LPCSTR codeText) {
  CQvDataSource* reference = m_pReference;
  if (reference == nullptr || reference->m_pRecords == nullptr || reference->m_nCount <= 0 ||
      !FormulaIsWindow(GetFormulaQueryWindow()))
    return -1;
  if (m_pRequest == nullptr) return -2;
  if (codeText && *codeText) {
    std::memset(m_pRequest->code.szCode, 0, 6);
    std::memcpy(m_pRequest->code.szCode, codeText, strnlen(codeText, 6));
  }
  auto* stock = reinterpret_cast<const BYTE*>(SendQuery((LPARAM)&m_pRequest->code, QUERY_STOCK_BY_CODE));
  if (stock == nullptr) return 0;
  CodeInfo stockCode;
  std::memcpy(&stockCode, stock + 4, sizeof stockCode);
  // The K-line query below sends the whole request, so the market type must be filled in first.
  m_pRequest->code.wMarketType = stockCode.wMarketType;
  auto* answer = reinterpret_cast<const KLineBufferAnswer*>(SendQuery((LPARAM)m_pRequest, QUERY_KLINES));
  if (answer == nullptr || answer->records == nullptr || answer->count <= 0) return -3;
  short decimals = (short)(SendQuery((LPARAM)&stockCode, QUERY_DECIMALS) & 0xFFFF);
  int priceUnit = (int)SendQuery((LPARAM)&stockCode, QUERY_PRICE_UNIT);
  const int count = reference->m_nCount;
  // One bar per reference bar, so that index i means the same date in both sources. If the
  // reference has 5 bars and this stock lacks the third date, element 2 is filled with kNoData.
  auto* aligned = static_cast<KLineRecord*>(std::calloc((size_t)count, sizeof(KLineRecord)));
  if (aligned == nullptr) return -3;
  for (int i = 0; i < count; ++i) {
    int found = FindBarOfDate(answer->records, answer->count, reference->m_pRecords[i].nTime);
    if (found >= 0) {
      aligned[i] = answer->records[found];
    } else {
      KLineRecord& r = aligned[i];
      // The zeros from calloc would convert to real prices of 0. nNetValue can stay 0, since
      // ConvertAll takes values below 1 as missing.
      r.nTime = r.nOpen = r.nHigh = r.nLow = r.nClose = r.nAmount = kNoData;
      r.nVolume = (DWORD)kNoData;
    }
  }
  SetData(aligned, count, 1, 0, 0, priceUnit, decimals, 0, FALSE);
  // SetData kept the pointer to the temporary array; it must be dropped before the array is freed,
  // or GetRecords would return dead memory.
  m_pRecords = nullptr;
  std::free(aligned);
  return 1;
}

// Adjusts one bar in place, each matching item working on the result of the one before. With unit
// 100, price 1000, cash term -0.5 and factor 2, the price becomes (10 - 0.5) / 2 * 100 = 475,
// while volume and amount double. Returns 0 if no ex-rights flag is set, and 1 otherwise, even
// when no item applied.
int CQvDataSource::AdjustForExRights(KLineRecord* record) const {
  bool later = (m_nFlags & SOURCE_EXRIGHTS_LATER) != 0;
  bool earlier = !later && (m_nFlags & SOURCE_EXRIGHTS_EARLIER) != 0;
  if (!later && !earlier) return 0;
  double unit = m_priceUnit.value;
  for (INT_PTR i = 0; i < m_exRights.GetSize(); ++i) {
    // The items belong to the query window's ex-rights tables.
    const auto* item = static_cast<const ExRightsItem*>(m_exRights[i]);
    if (item->byKind != 1) continue;
    // An item dated on the bar's own day is skipped in both modes. If both flags are set, the
    // later mode wins.
    if (later ? !(item->nDay > record->nTime) : !(item->nDay < record->nTime)) continue;
    for (int* price : {&record->nOpen, &record->nHigh, &record->nLow, &record->nClose})
      *price = TruncateToInt(((*price / unit) + item->fCashTerm) / item->fFactor * unit);
    record->nVolume = TruncateToUnsigned(record->nVolume * (double)item->fFactor);
    record->nAmount = TruncateToInt(record->nAmount * (double)item->fFactor);
  }
  return 1;
}

int CQvDataSource::IsInTextList(LPCSTR name) const {
  __time64_t now = _time64(nullptr);
  for (INT_PTR i = 0; i < m_textList.GetSize(); ++i) {
    // A copy, so cutting off the date below leaves the stored list unchanged.
    CString entry = m_textList[i];
    int colon = entry.Find(':');
    if (colon >= 0) {
      int date = std::atoi((LPCSTR)entry + colon + 1);
      // A date of 20301215 splits into year 130 (counted from 1900), month 11 (counted from 0) and
      // day 15. The -1 lets the library work out daylight saving time.
      struct tm t = {};
      t.tm_year = date / 10000 - 1900;
      t.tm_mon = date / 100 % 100 - 1;
      t.tm_mday = date % 100;
      t.tm_isdst = -1;
      __time64_t midnight = _mktime64(&t);
      // An entry whose date is no calendar date has no end; it is left out.
      if (midnight == -1 || (now - midnight) / 86400 >= 1) continue;
      entry = entry.Left(colon);
    }
    if (entry.CompareNoCase(name) == 0) return 1;
  }
  return 0;
}

// Only stores the values. The pointer stays the caller's; the destructor does not free it.
void CQvDataSource::SetCalcRange(int left, int top, int right, int bottom, void* pointer, int value, int figureIndex) {
  m_figureRect = RECT{left, top, right, bottom};
  m_pFigure = pointer;
  m_nFigureValue = value;
  m_nFigureIndex = figureIndex;
}

// ---- queries

LRESULT CQvDataSource::SendQuery(LPARAM argument, UINT code) const {
  HWND window = GetFormulaQueryWindow();
  if (!FormulaIsWindow(window)) return 0;
  return FormulaSendMessage(window, GetCompileDataMessage(), code, argument);
}

// Without an answer the block is zeroed, so the previous stock's figures do not linger and the
// getters see it as empty and ask again.
void CQvDataSource::QueryFinanceRecord(const CodeInfo* code) {
  auto* block = reinterpret_cast<const float*>(SendQuery((LPARAM)code, QUERY_FINANCE_BLOCK));
  if (block) std::memcpy(m_finance, block, sizeof m_finance);
  else std::memset(m_finance, 0, sizeof m_finance);
}

void CQvDataSource::LoadExRights(const CodeInfo* code) {
  auto* list = reinterpret_cast<const ExRightsListAnswer*>(SendQuery((LPARAM)code, QUERY_EX_RIGHTS));
  if (list == nullptr) return;
  // Drops only the pointers; the items are not deleted because they belong to the query window's
  // tables.
  m_exRights.RemoveAll();
  for (int i = 0; i < list->count; ++i) m_exRights.Add(list->items[i]);
}

namespace {
// Element 0 serves as the "loaded" mark: a block whose first four bytes are all zero counts as
// empty. The bytes are copied rather than read through an int pointer, which would break the
// aliasing rules.
bool BlockEmpty(const float* block) {
  int first;
  std::memcpy(&first, block, sizeof first);
  return first == 0;
}
}  // namespace

// FORMULA_LOWMARK means there is no finance block even after asking; a default value means the
// block is there but the id has no element.
FormulaValue CQvDataSource::GetFinanceValue(int fieldId) {
  if (BlockEmpty(m_finance)) QueryFinanceRecord(&m_pRequest->code);
  if (BlockEmpty(m_finance)) return FormulaValue(FORMULA_LOWMARK);
  return ExtraFieldValue(m_finance, fieldId);
}

FormulaValue CQvDataSource::GetFinanceArrayValue(int index) {
  if (BlockEmpty(m_finance)) QueryFinanceRecord(&m_pRequest->code);
  if (BlockEmpty(m_finance)) return FormulaValue(FORMULA_LOWMARK);
  if (index < 0 || index > 37) return FormulaValue();
  // Shifted by one past the element BlockEmpty tests: index 0 reads element 1 and index 37 reads
  // element 38.
  return FormulaValue(m_finance[index + 1]);
}

FormulaValue CQvDataSource::GetCapitalValue() {
  WORD market = m_pRequest->code.wMarketType;
  int kind = market & 0xF;
  // Market 0x1100 has kind 0 and counts as an index, giving 0 without a query. 0x1101 has kind 1
  // and goes on to field 11157.
  bool isIndex = (market & 0xF000) == 0x1000 && (market & 0x0FF0) != 0 && (kind == 0 || kind == 0xE);
  if (isIndex && kind != 2) return FormulaValue(0.0);
  FormulaValue v = GetFinanceValue(kind == 2 ? 11155 : 11157);
  // The marker must stay unscaled, because callers such as NoCapital in SectorFunctions.cpp
  // compare with it exactly.
  if (v.value != FORMULA_LOWMARK) v.value *= 100;
  return v;
}

FormulaValue CQvDataSource::QueryStockValue(int fieldId, int, LPCSTR codeText) {
  CString code = (codeText && *codeText) ? CString(codeText) : GetCodeText();
  auto* quote = reinterpret_cast<const StockQuoteRecord*>(SendQuery((LPARAM)(LPCSTR)code, QUERY_QUOTE_RECORD));
  if (quote == nullptr) return FormulaValue(FORMULA_LOWMARK);
  CodeInfo quoteCode;
  // The price unit is asked for the code inside the quote record, so it belongs to the stock that
  // was actually answered.
  std::memcpy(&quoteCode, reinterpret_cast<const BYTE*>(quote) + 4, sizeof quoteCode);
  int priceUnit = (int)SendQuery((LPARAM)&quoteCode, QUERY_PRICE_UNIT);
  return FormulaValue(GetQuoteFieldValue(quote, fieldId, priceUnit));
}
