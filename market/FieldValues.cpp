/*
 * Turns a numeric field id into a double read or worked out from a quote, current-finance or
 * report record, with INVALID_FIELD_VALUE where no value can be given. Report fields can also be
 * asked for by keyword: GetFinanceFieldId turns the keyword into an id and GetFinanceFieldValue
 * reads it. The keyword map is shared state on the heap, built by the first GetFinanceFieldMap
 * call. GetFinanceFieldId consults the map but does not build it, so keywords resolve only after
 * that call, while plain numbers work without it.
 */
#include "market/FieldValues.h"

#include "market/MarketTable.h"
#include "market/MarketType.h"

namespace {

// The position is the id: entry i becomes 50000 + i, so "ZGB" is 50000 and the last, "RQ", is
// 50118, the id answered with the record's date. Inserting or reordering entries would shift the
// ids that follow.
const char* const kFinanceKeywords[119] = {
    "ZGB", "GJG", "FQRG", "FRG", "NBZGG", "LTAG", "ZPG", "HG", "BG", "YXG", "HBZJ", "DQTZJE", "YSZKJE", "YSZK",
    "YSPJ", "YSGL", "YSLX", "CHJE", "LDZC", "CQTZJE", "GDZCHJ", "GDZCJZ", "WXZC", "WXJQTZC", "ZZC", "DQJK",
    "YFZK", "LDFZ", "CQFZ", "FZHJ", "SSGDQY", "GDQYHJ", "GB", "ZBGJ", "YYGJ", "WFPLR", "FZHGDQYZJ", "ZYYWSR",
    "ZYYWSRJE", "ZYYWCB", "ZYYWLR", "QTYWLR", "BTSR", "YYWSR", "YYWZC", "YYFY", "GLFY", "CWFY", "YYLR", "TZSY",
    "LRZE", "SDS", "JLR", "KGFPLR", "KCFJCXSYHDJLR", "JYHDXJLR", "JYHDXJLC", "JYHDXJJE", "TZXJLR", "TZXJLC",
    "TZXJJE", "CCXJLR", "CCXJLC", "CCXJJE", "XJJDJWJZJE", "XSSPSDDXJ", "YSZKZE", "HZZB", "YSZKJEZZCZEBL",
    "YSZK1", "YSZK2", "YSZK3", "YSZK4", "QTYSZKZE", "QTYSK1", "QTYSK2", "QTYSK3", "QTYSK4", "MGSYKC", "MGTBSY",
    "MGJQSY", "MGSY", "MGJZC", "TZHMGJZC", "MGZBGJJ", "MGWFPLR", "MGXJJLL", "MGJYHDXJLL", "XSMLL", "ZYYWLRL",
    "XSJLL", "ZZCSYL", "JZCSYL", "JQJZCSYL", "YSZKZZL", "CHZZL", "GDZCZZL", "GDQYZZL", "ZZCZZL", "LDBL", "SDBL",
    "LXBZBS", "GDQYYGDZCBL", "CQFZYYYZJBL", "ZCFZBL", "GDQYBL", "GDZCBL", "ZYYWSRZZL", "YYLRZZL", "SHLRZZL",
    "JZCZZL", "LRZEZZL", "ZZCZZHANGL", "ZGDS", "LJZJ", "YLZD1", "YLZD2", "YLZD3", "RQ"};

CFinanceFieldMap* g_fieldMap = nullptr;

// Whole lots only: the unsigned division runs before the cast, so 250 shares at 100 per lot give
// 2, not 2.5. The lot size must not be 0.
double PerHand(DWORD volume, int hand) { return (double)(volume / (DWORD)hand); }

}  // namespace

double GetQuoteFieldValue(const StockQuoteRecord* q, int id, int unit) {
  if (q == nullptr) return INVALID_FIELD_VALUE;
  // Prices are integers scaled by the unit: 1234 with unit 100 is 12.34. A unit of 0 or less
  // counts as 1, which also keeps the divisor from being zero.
  const double u = unit > 0 ? unit : 1;
  const int hand = q->nHandSize < 1 ? 100 : q->nHandSize;
  const int prev = q->stock.m_nPrevClose;
  long long bids = 0, asks = 0;
  // Summed in 64 bits, since five 32-bit volumes can exceed 32 bits and the difference of the two
  // sums may be negative.
  for (int i = 0; i < 5; ++i) bids += q->bids[i].dwVolume, asks += q->asks[i].dwVolume;
  switch (id) {
    case 3: case 10059: return prev / u;
    case 4: case 10048: return q->nOpen / u;
    case 5: case 10053: return q->nHigh / u;
    case 6: case 10054: return q->nLow / u;
    case 7: case 10049: return q->nLast / u;
    case 8: case 10051: return PerHand(q->dwVolume, hand);
    case 9: case 10052: return PerHand(q->dwCurVolume, hand);
    case 10: case 10067: return q->fAmount * 0.0001;
    case 11: case 10069:
      // No trade yet: no average price rather than a division by zero.
      if (q->dwVolume == 0) return INVALID_FIELD_VALUE;
      return q->fAmount / q->dwVolume;
    case 12: case 10050: return (q->nLast - prev) / u;
    case 13: case 10070:
      if (prev == 0) return INVALID_FIELD_VALUE;
      return (double)(q->nHigh - q->nLow) * 100 / prev;
    case 14: case 10057:
      // Without a last price the formula would report a fall of 100 percent, so that case has no
      // value.
      if (prev == 0 || q->nLast == 0) return INVALID_FIELD_VALUE;
      return (double)(q->nLast - prev) * 100 / prev;
    case 15: case 10071:
      if (bids + asks == 0 || bids == asks) return INVALID_FIELD_VALUE;
      // The integer division keeps two decimals and cuts the rest: bids 200 and asks 100 give
      // 1000000 / 300 = 3333, hence 33.33.
      return (double)((bids - asks) * 10000 / (bids + asks)) * 0.01;
    case 16: case 10072: return (double)((bids - asks) / hand);
    case 17: case 10060: {
      if (q->stock.m_nAvgVolume == 0) return INVALID_FIELD_VALUE;
      return VolumeRatioHundredths(q->dwVolume, hand, q->nDayMinutes, q->nMinute, (DWORD)q->stock.m_nAvgVolume) *
             0.01;
    }
    case 18: case 10062: return PerHand(q->bids[0].dwVolume, hand);
    case 19: case 10064: return PerHand(q->asks[0].dwVolume, hand);
    case 20: case 28: case 10061: return q->bids[0].nPrice / u;
    case 21: case 34: case 10063: return q->asks[0].nPrice / u;
    case 22: case 10065: return PerHand(q->dwOuterVolume, hand);
    case 23: case 10066: return PerHand(q->dwInnerVolume, hand);
    case 25: case 26: case 27: return PerHand(q->bids[id - 25].dwVolume, hand);
    // The first bid price has id 28, handled above with id 20, so 29 and 30 are levels 1 and 2 of
    // the zero-based array.
    case 29: case 30: return q->bids[id - 28].nPrice / u;
    case 31: case 32: case 33: return PerHand(q->asks[id - 31].dwVolume, hand);
    case 35: case 36: return q->asks[id - 34].nPrice / u;
    case 37: case 10122: {
      const double shares = q->dShares;
      if (shares > 10000) return q->dwVolume / (shares * 0.0001) * 0.0001;
      if (shares == 0) return 0;
      return q->dwVolume / shares * 0.0001;
    }
    // The five-day average is kept in lots, as the day bars count (the quote board shows it so).
    case 38: case 10123: return (double)(DWORD)q->stock.m_nAvgVolume;
    case 39: case 10124:
      // The divisor itself is tested for zero. A price of 1500 with unit 100 and earnings of 0.5
      // gives 1500 / 50 = 30.
      if (u * q->dEarnings == 0 || q->nLast == 0) return INVALID_FIELD_VALUE;
      return q->nLast / (u * q->dEarnings);
    default: return INVALID_FIELD_VALUE;
  }
}

double GetCurrentFinanceValue(const CurrentFinance* finance, int index) {
  if (finance == nullptr || index < -1 || index > 37) return INVALID_FIELD_VALUE;
  return finance->f[index + 1];
}

double GetExtraFieldValue(const CurrentFinance* finance, int id) {
  if (finance == nullptr) return INVALID_FIELD_VALUE;
  // The two id ranges fill adjoining slots: 11151-11159 are f[2] to f[10], and 11172-11199 go on
  // from f[11] to f[38]. The ids between them have no slot.
  if (id >= 11151 && id <= 11159) return finance->f[id - 11149];
  if (id >= 11172 && id <= 11199) return finance->f[id - 11161];
  return INVALID_FIELD_VALUE;
}

double GetScaledShareField(const CurrentFinance* finance, const CodeInfo* code) {
  if (code == nullptr) return INVALID_FIELD_VALUE;
  double value;
  if (MarketKind(code->wMarketType) == 2)
    value = GetExtraFieldValue(finance, 11155);
  else if (CategoryNibble(code->wMarketType) == CATEGORY_DOMESTIC && IsIndexKind(code->wMarketType))
    value = 0;
  else
    value = GetExtraFieldValue(finance, 11157);
  // The missing-data marker passes through unscaled; multiplied by 100 it would no longer compare
  // equal to INVALID_FIELD_VALUE.
  return value == INVALID_FIELD_VALUE ? value : value * 100;
}

double GetFinanceFieldValue(const FinanceRecord* record, int id) {
  if (record == nullptr) return INVALID_FIELD_VALUE;
  if (id >= 50000 && id <= 50117) return record->fields[id - 50000];
  if (id == 50118) return record->nDate;
  return INVALID_FIELD_VALUE;
}

double GetFinanceFieldValueByKeyword(const FinanceRecord* record, LPCSTR keyword) {
  return GetFinanceFieldValue(record, GetFinanceFieldId(keyword));
}

int ReportQuarterOfDate(int date) {
  // The date is a yyyymmdd number, so the remainder is month and day: 20230630 leaves 630, the
  // second quarter.
  switch (date % 10000) {
    case 331: return 1;
    case 630: return 2;
    case 930: return 3;
    case 1231: return 4;
    default: return 0;
  }
}

CFinanceFieldMap& GetFinanceFieldMap() {
  if (g_fieldMap == nullptr) {
    g_fieldMap = new CFinanceFieldMap(10);
    // The bucket count has to be set while the map is still empty, so this comes before the
    // entries are added.
    g_fieldMap->InitHashTable(131);
    for (int i = 0; i < 119; ++i) g_fieldMap->SetAt(kFinanceKeywords[i], new FinanceFieldEntry{50000 + i, kFinanceKeywords[i]});
  }
  return *g_fieldMap;
}

void FreeFinanceFieldMap() {
  if (g_fieldMap == nullptr) return;
  CString key;
  void* value;
  // The map holds bare pointers and does not delete what they point to, so the entries go first.
  // References from GetFinanceFieldMap are dead after this; its next call builds a new map.
  for (POSITION pos = g_fieldMap->GetStartPosition(); pos;) {
    g_fieldMap->GetNextAssoc(pos, key, value);
    delete static_cast<FinanceFieldEntry*>(value);
  }
  delete g_fieldMap;
  g_fieldMap = nullptr;
}

int GetFinanceFieldId(LPCSTR keyword, FinanceFieldEntry* entry) {
  CString text(keyword ? keyword : "");
  text.Trim(' ');
  if (g_fieldMap) {
    CString upper = text;
    // The table's keywords are upper case and the map compares exactly.
    upper.MakeUpper();
    void* found;
    if (g_fieldMap->Lookup(upper, found)) {
      if (entry) *entry = *static_cast<FinanceFieldEntry*>(found);
      return static_cast<FinanceFieldEntry*>(found)->nId;
    }
  }
  int id = -1;
  if (!text.IsEmpty() && text[0] >= '0' && text[0] <= '9') {
    // The number ends at the first non-digit, so "12a" gives 50012, and "1000" is out of range and
    // gives -1. Ids above 50118 can come out here; GetFinanceFieldValue has no value for them.
    const int n = atoi(text);
    if (n >= 0 && n <= 999) id = 50000 + n;
  }
  if (entry) {
    entry->nId = id;
    entry->strKeyword.Empty();
  }
  return id;
}
