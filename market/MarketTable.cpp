/*
 * Keeps the stock lists of the markets in one map and answers questions about stock types from the
 * block inside each list. A type carries a market and a kind; EntryOfType turns the two into a
 * block entry, on which the price unit, decimals and session functions build. AddMarket hands a
 * list over to the table, and FreeMarket and FreeMarketTable delete it, so pointers to a block or
 * entry die with its list. Lookups by menu id depend on AssignStockTypeIds having numbered the
 * entries first.
 */
#include "market/MarketTable.h"

#include "market/MarketType.h"
#include "market/StockFind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CMarketMap& GetMarketTable() {
  // Built on first use and never deleted, so it outlives other static objects. InstallStockLookup
  // runs while the static is still being initialised and therefore must not call GetMarketTable
  // itself.
  static CMarketMap* table = [] {
    auto* map = new CMarketMap(10);
    // The bucket count has to be set while the map is still empty.
    map->InitHashTable(17);
    InstallStockLookup();
    return map;
  }();
  return *table;
}

BOOL AddMarket(CStockList* list) {
  if (list == nullptr || list->m_wType == 0) return FALSE;
  CMarketMap& table = GetMarketTable();
  CStockList* existing;
  // The cast makes types from 0x8000 up negative: 0xF000 is stored under -4096. Each lookup must
  // cast the same way or it misses the entry.
  const int key = (SHORT)list->m_wType;
  // On FALSE the caller still owns the list; on TRUE the table does.
  if (table.Lookup(key, existing)) return FALSE;
  table.SetAt(key, list);
  return TRUE;
}

BOOL FreeMarket(WORD type) {
  CMarketMap& table = GetMarketTable();
  const int key = (SHORT)(type & 0xFFF0);
  CStockList* list;
  if (!table.Lookup(key, list)) return FALSE;
  table.RemoveKey(key);
  delete list;
  return TRUE;
}

void FreeMarketTable() {
  // The map holds dangling pointers during this walk. That works because the walk itself never
  // follows them, and RemoveAll drops them right after.
  ForEachMarket([](int, CStockList* list) {
    delete list;
    return false;
  });
  GetMarketTable().RemoveAll();
}

void CreateSpecialStockLists() {
  for (WORD type : {(WORD)MARKET_SECTOR, (WORD)MARKET_SPECIAL}) {
    auto* list = new CStockList(type);
    // A list of that type may already exist, in which case the new one was not taken over and is
    // freed here.
    if (!AddMarket(list)) delete list;
  }
}

CStockList* GetMarketList(WORD type) {
  if (type == 0) return nullptr;
  CMarketMap& table = GetMarketTable();
  CStockList* list;
  if (table.Lookup((SHORT)type, list)) return list;
  // The table keys markets by the type as a signed 16-bit number.
  if (table.Lookup((SHORT)MarketCategory(type), list)) return list;
  return nullptr;
}

MarketInfo* GetMarketInfo(WORD type) {
  CStockList* list = GetMarketList(type);
  // Points into the list itself, so it must not be kept beyond FreeMarket.
  return list ? &list->m_info : nullptr;
}

MarketInfo* GetMarketInfoOfMarket(WORD type) { return GetMarketInfo(MarketOfType(type)); }

CString MarketKindLabel(WORD type, CString* plain) {
  auto shown = [](const MarketInfo& info, int i) {
    // A name may fill its array without a closing zero, hence the bounded length.
    CString name(info.szDisplayNames[i], (int)strnlen(info.szDisplayNames[i], sizeof info.szDisplayNames[i]));
    name.Trim();
    return name;
  };
  CString name;
  const MarketInfo* own = nullptr;
  ForEachMarket([&](int, CStockList* list) {
    if (!list) return false;
    // The first entry with this type wins; `own` stops both the loop and the walk.
    for (int i = 0; i < list->m_info.nTypeCount && i < MAX_STOCK_TYPES && !own; ++i)
      if (list->m_info.types[i].wType == type) own = &list->m_info, name = shown(list->m_info, i);
    return own != nullptr;
  });
  if (plain) *plain = name;
  if (own == nullptr || name.IsEmpty()) return name;
  // Second walk: a non-null result means that another market shows the same trimmed name, so the
  // market's name is needed to tell them apart.
  const bool alike = ForEachMarket([&](int, CStockList* list) {
    if (!list || &list->m_info == own) return false;
    for (int i = 0; i < list->m_info.nTypeCount && i < MAX_STOCK_TYPES; ++i)
      if (shown(list->m_info, i) == name) return true;
    return false;
  }) != nullptr;
  if (!alike) return name;
  CString market(own->szName, (int)strnlen(own->szName, sizeof own->szName));
  market.Trim();
  return market + name;
}

namespace {

bool IsEmptyEntry(const StockTypeInfo& entry) { return entry.szName[0] == 0; }

// The block entry of a type: entry number = kind, entry 0 beyond the block's count.
StockTypeInfo* EntryOfType(WORD type) {
  MarketInfo* info = GetMarketInfo(MarketOfType(type));
  if (info == nullptr) return nullptr;
  const int kind = MarketKind(type);
  // Even a block with a count of 0 yields entry 0, so the result is null only when the market is
  // not found.
  return &info->types[kind < info->nTypeCount ? kind : 0];
}

int SessionLength(const TradingSession& s) { return s.nClose - s.nOpen; }

bool SessionInUse(const TradingSession& s) { return s.nOpen != -1 && s.nClose != -1; }

}  // namespace

StockTypeInfo* GetStockTypeEntry(WORD type) { return EntryOfType(type); }

int GetStockTypeCount(WORD type) {
  const MarketInfo* info = GetMarketInfo(MarketOfType(type));
  if (info == nullptr) return 0;
  const int n = info->nTypeCount;
  const int k = MarketKind(type);
  // A block without stock types lists nothing.
  if (n <= 0 || n > MAX_STOCK_TYPES) return 0;
  // An unnamed entry stands for the last entry of the block; GetStockTypeFirstIndex makes the same
  // substitution, so that start and count belong together.
  if (IsEmptyEntry(info->types[k])) return info->types[n - 1].nCount;
  if (k < n) return info->types[k].nCount;
  // A kind beyond the count means the whole market, from the start of the first entry to the end
  // of the last. With a first entry at 0 and a last one at 900 holding 100 stocks this gives 1000.
  // It relies on the entries following each other in the list.
  return info->types[n - 1].nFirst - info->types[0].nFirst + info->types[n - 1].nCount;
}

int GetStockTypeFirstIndex(WORD type) {
  const MarketInfo* info = GetMarketInfo(MarketOfType(type));
  if (info == nullptr) return 0;
  const int n = info->nTypeCount;
  int k = MarketKind(type);
  // Matches the whole-market case of GetStockTypeCount, which counts from entry 0.
  if (k >= n) k = 0;
  if (n > 0 && n <= MAX_STOCK_TYPES && IsEmptyEntry(info->types[k])) return info->types[n - 1].nFirst;
  return info->types[k].nFirst;
}

int GetPriceUnit(WORD type) {
  const StockTypeInfo* entry = EntryOfType(type);
  // The unit is never given as 0, since callers divide by it.
  if (entry == nullptr || entry->nPriceUnit == 0) return 1;
  return entry->nPriceUnit;
}

int GetPriceUnitOfCode(const CodeInfo* code) { return code ? GetPriceUnit(code->wMarketType) : 1; }

int GetDayMinuteCount(WORD type) {
  const StockTypeInfo* entry = EntryOfType(type);
  // Both ends of the day are points: 240 minutes make 241.
  return entry ? entry->nDayMinutes + 1 : 0;
}

SHORT GetDayMinuteCount16(WORD type) { return (SHORT)GetDayMinuteCount(type); }

int VolumeRatioHundredths(double shares, int lot, int dayPoints, int minute, double average) {
  // Written as negated comparisons so that NaN is turned away too.
  if (!(average > 0) || !(shares >= 0)) return 0;
  const double lots = shares / (lot < 1 ? 100 : lot);
  // For example 100000 shares at lot 100 are 1000 lots; with 240 day points, minute 119 and an
  // average of 2000 the result is 1000 x 100 x 240 / (120 x 2000) = 100, a ratio of 1.00.
  const double r = std::round(lots * 100.0 * dayPoints / ((std::max(0, minute) + 1.0) * average));
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined.
  return (int)std::clamp(r, 0.0, 2147483647.0);
}

int GetCurrentTradingMinute(WORD type) {
  const StockTypeInfo* entry = EntryOfType(type);
  return entry ? entry->nCurMinute : 0;
}

const TradingSession* GetTradingSessions(WORD type, int* count) {
  const StockTypeInfo* entry = EntryOfType(type);
  if (entry == nullptr) return nullptr;
  // This is the size of the array, not the number of sessions in use; unused ones have -1 as open
  // or close.
  if (count) *count = 11;
  return entry->sessions;
}

namespace {
int EntryDecimals(WORD type) {
  const StockTypeInfo* entry = EntryOfType(type);
  return entry ? entry->nDecimals : 0;
}

// Rules without a record: a domestic code with a three-decimal prefix, else by type.
int DecimalsByCodeRules(const CodeInfo* code) {
  if (CategoryNibble(code->wMarketType) == CATEGORY_DOMESTIC && GetCodePrefixKind(code) == 3) return 3;
  return GetPriceDecimalsOfType(code->wMarketType);
}
}  // namespace

int GetPriceDecimalsOfType(WORD type) {
  const int given = EntryDecimals(type);
  // An entry with 0 decimals counts as saying nothing, and the rules below decide.
  if (given > 0) return given;
  const int kind = MarketKind(type);
  switch (CategoryNibble(type)) {
    case CATEGORY_DOMESTIC:
      if (kind == 2 || kind == 9) return 3;
      if (kind == 4 || kind == 8) return 4;
      return 2;
    case CATEGORY_HONGKONG: return 3;
    case CATEGORY_FUTURES: return 0;
    case CATEGORY_FOREX: return 4;
    case CATEGORY_OUTER:
      if (type == 0x5401 || type == 0x5900 || type == 0x5902) return 3;
      if (type == 0x5402 || type == 0x5403) return 4;
      return 2;
    default: return 2;
  }
}

int GetStockPriceDecimals(const CStockInfo* stock) {
  if (stock == nullptr) return 2;
  const WORD type = stock->m_code.wMarketType;
  const int given = EntryDecimals(type);
  if (given > 0) return given;
  if (CategoryNibble(type) == CATEGORY_FOREX) {
    // The whole part of the previous close sets the decimals, fewer for larger prices. A close of
    // 1085000 at unit 10000 gives 108 and thus 2 decimals; a whole part of 1 gives 4.
    const SHORT v = (SHORT)(stock->m_nPrevClose / GetPriceUnit(type));
    if (v >= 10000) return 0;
    if (v >= 1000) return 1;
    if (v >= 100) return 2;
    if (v < 10) return 4;
    return 3;
  }
  return DecimalsByCodeRules(&stock->m_code);
}

int GetPriceDecimals(const CodeInfo* code) {
  if (code == nullptr) return 2;
  const int given = EntryDecimals(code->wMarketType);
  if (given > 0) return given;
  if (CategoryNibble(code->wMarketType) == CATEGORY_FOREX) {
    // A bare code has no price, so the stock is looked up for its previous close; without one the
    // rules by type apply.
    if (const CStockInfo* stock = FindStockByCode(code, TRUE)) return GetStockPriceDecimals(stock);
  }
  return DecimalsByCodeRules(code);
}

int GetShownPriceStep(const CodeInfo* code) {
  int step = GetPriceUnitOfCode(code);
  // Each shown decimal takes a factor of ten off the unit: unit 10000 with 2 decimals gives a step
  // of 100. The division stops before the step would reach 0.
  for (int d = GetPriceDecimals(code); d > 0 && step >= 10; --d) step /= 10;
  return std::max(step, 1);
}

BOOL IsFuturesMarketPresent() {
  const MarketInfo* info = GetMarketInfo(CATEGORY_FUTURES);
  return info != nullptr && info->nTypeCount >= 1;
}

int TimeToTradingMinute(WORD type, int hhmm) {
  const StockTypeInfo* entry = EntryOfType(type);
  if (entry == nullptr) return 0;
  const int v = hhmm % 2459;
  // Minutes since midnight: 1305 becomes 785.
  const SHORT m = (SHORT)(v % 100 + v / 100 * 60);
  SHORT before = 0;
  for (const TradingSession& s : entry->sessions) {
    // With sessions 570-690 and 780-900, minute 785 gives 785 - 780 + 120 = 125. Both ends belong
    // to a session, so 690 and 780 both give 120.
    if (s.nOpen <= m && m <= s.nClose) return (SHORT)(m - s.nOpen + before);
    before = (SHORT)(before + SessionLength(s));
  }
  return 0;
}

BOOL TradingMinuteToTime(CTime& time, WORD type, int index, BOOL snap) {
  const MarketInfo* info = GetMarketInfo(MarketOfType(type));
  const StockTypeInfo* entry = EntryOfType(type);
  if (info == nullptr || entry == nullptr) return FALSE;
  const SHORT total = entry->nDayMinutes;
  // Pulls the last minutes onto the close: with a total of 240, index 231 and above become 240.
  if (snap && (index > total || index > total - 10)) index = total;
  SHORT before = 0;
  for (const TradingSession& s : entry->sessions) {
    const SHORT length = (SHORT)SessionLength(s);
    // An index on the boundary stays with the earlier session: with 570-690 and 780-900, index 120
    // is 11:30 and not 13:00.
    if (index <= before + length) {
      // `before` holds the trading minutes of the earlier sessions: index 125 gives 780 - 120 +
      // 125 = 785, which is 13:05.
      const SHORT minute = (SHORT)(s.nOpen - before + index);
      int year = info->nDate / 10000, month = info->nDate / 100 % 100, day = info->nDate % 100;
      // Parts of the market's date that are out of range are replaced, so that CTime is not built
      // from an unset date.
      if (day < 1 || day > 31) day = 1;
      if (month < 1 || month > 12) month = 1;
      if (year < 1970 || year > 2038) year = CTime::GetCurrentTime().GetYear();
      time = CTime(year, month, day, minute / 60, minute % 60, 0);
      return TRUE;
    }
    before = (SHORT)(before + length);
  }
  return FALSE;
}

int MinuteToTradingIndex(WORD type, int minute) {
  const StockTypeInfo* entry = EntryOfType(type);
  if (entry == nullptr) return 0;
  const int o0 = entry->sessions[0].nOpen, c0 = entry->sessions[0].nClose;
  const int o1 = entry->sessions[1].nOpen, c1 = entry->sessions[1].nClose;
  if (minute <= o0) return 0;
  if (minute <= c0) return (SHORT)(minute - o0);
  // Times in the break stay at the last index of the first session: with 570-690 and 780-900,
  // minute 700 gives 120 and minute 785 gives 125.
  if (minute <= o1) return (SHORT)(c0 - o0);
  if (minute <= c1) return (SHORT)(c0 - o0 + minute - o1);
  return entry->nDayMinutes;
}

int TradingIndexToMinute(WORD type, int index, int* nextDay) {
  const StockTypeInfo* entry = EntryOfType(type);
  if (entry == nullptr) return 0;
  const int o0 = entry->sessions[0].nOpen, c0 = entry->sessions[0].nClose;
  const int o1 = entry->sessions[1].nOpen, c1 = entry->sessions[1].nClose;
  SHORT m = (SHORT)(o0 + index);
  if (m <= c0) return m;
  // Skips the break: with 570-690 and 780-900, index 125 first gives 695, and adding 780 - 690
  // makes it 785.
  m = (SHORT)(m + o1 - c0);
  if (m > c1) m = (SHORT)c1;
  // The flag is set only for a first session ending at midnight and is otherwise left alone, so
  // the caller has to initialise it.
  if (c0 == 1440 && nextDay) *nextDay = 1;
  return m;
}

// Gives 1 once the clock has run backwards by session n, either inside a session or from one to
// the next. Sessions 1260-1440 and 0-150 give 0 for n = 0 and 1 for n = 1, because 0 lies before
// 1440.
int SessionsWrapBefore(const StockTypeInfo* entry, int n) {
  if (entry == nullptr) return 0;
  for (int i = 0; i <= n && i < 11; ++i) {
    const TradingSession& s = entry->sessions[i];
    if (!SessionInUse(s)) break;
    if (s.nClose < s.nOpen) return 1;
    if (i > 0 && s.nOpen < entry->sessions[i - 1].nClose) return 1;
  }
  return 0;
}

int IndexFallsAfterMidnight(const StockTypeInfo* entry, int index) {
  if (entry == nullptr) return 0;
  int last = 0;
  for (int i = 0; i < 11 && SessionInUse(entry->sessions[i]); ++i) {
    last = i;
    const int length = SessionLength(entry->sessions[i]);
    // An index equal to the length belongs to the next session. With 1260-1440 and 0-150, index
    // 180 leaves 0 for the second session and so falls after midnight.
    if (index < length) return SessionsWrapBefore(entry, i);
    index -= length;
  }
  // An index past the end is judged by the last session in use.
  return SessionsWrapBefore(entry, last);
}

int TradingIndexToMinuteAll(int index, int* nextDay, const StockTypeInfo* entry) {
  if (entry == nullptr) return 0;
  if (nextDay) *nextDay = IndexFallsAfterMidnight(entry, index);
  int remainder = index;
  int lastClose = 0;
  for (int i = 0; i < 11 && SessionInUse(entry->sessions[i]); ++i) {
    const TradingSession& s = entry->sessions[i];
    lastClose = s.nClose;
    // The last array slot always answers with its close, whatever remains of the index.
    if (i == 10) return s.nClose;
    // Here a boundary index opens the next session: with 570-690 and 780-900, index 120 gives 780,
    // where TradingMinuteToTime stays at 690.
    if (remainder < SessionLength(s)) return s.nOpen + remainder;
    remainder -= SessionLength(s);
  }
  return lastClose;
}

int TradingDateOfIndex(const StockTypeInfo* entry, int index, int date) {
  if (!IndexFallsAfterMidnight(entry, index)) return date;
  CTime day(date / 10000, date / 100 % 100, date % 100, 0, 0, 0);
  // Going through seconds lets CTime carry over the ends of months and years.
  CTime next(day.GetTime() + 86400);
  return next.GetYear() * 10000 + next.GetMonth() * 100 + next.GetDay();
}

// Appends without clearing, so the returned size includes whatever the array held before.
int ListStockTypesInUse(const MarketInfo* info, CDWordArray& types) {
  if (info == nullptr) return 0;
  for (int i = 0; i < info->nTypeCount && i < MAX_STOCK_TYPES; ++i)
    if (info->types[i].nCount > 0) types.Add(info->types[i].wType);
  return (int)types.GetSize();
}

int GetMarketTypesOfClass(WORD category, CDWordArray& types) {
  ForEachMarket([&](int key, CStockList*) {
    if ((key & 0xF000) != (category & 0xF000)) return false;
    // Insertion keeps the keys ascending, since the map hands them out in no useful order. Keys
    // that were already in the array stay.
    INT_PTR at = 0;
    while (at < types.GetSize() && (int)types[at] <= key) ++at;
    types.InsertAt(at, (DWORD)key);
    return false;
  });
  return (int)types.GetSize();
}

int GetMarketsOfClass(WORD category, CPtrArray& markets) {
  ForEachMarket([&](int key, CStockList* list) {
    if ((key & 0xF000) != (category & 0xF000)) return false;
    INT_PTR at = 0;
    for (; at < markets.GetSize(); ++at) {
      const auto* other = static_cast<const MarketInfo*>(markets[at]);
      if (other == nullptr || other->wType > list->m_info.wType) break;
    }
    // The array receives pointers to the live blocks, ordered by type; they are valid only as long
    // as the markets stay in the table.
    markets.InsertAt(at, &list->m_info);
    return false;
  });
  return (int)markets.GetSize();
}

int GetMenuIdBase(WORD category) {
  switch (category & 0xF000) {
    case CATEGORY_DOMESTIC: return 26637;
    case CATEGORY_HONGKONG: return 26717;
    case CATEGORY_FUTURES: return 26576;
    case CATEGORY_OUTER: return 26837;
    case CATEGORY_FOREX: return 26937;
    default: return -1;
  }
}

// Numbers the named or filled entries of a class in one run across its markets, in the table's
// order. If the first domestic market has three such entries they get 26637 to 26639 and the next
// market starts at 26640. Adding or removing a market can shift the ids, so they must be assigned
// again afterwards.
int AssignStockTypeIds(WORD category) {
  int id = GetMenuIdBase(category);
  ForEachMarket([&](int key, CStockList* list) {
    if ((key & 0xF000) != (category & 0xF000)) return false;
    MarketInfo& info = list->m_info;
    memset(info.nMenuIds, 0, sizeof info.nMenuIds);
    for (int i = 0; i < MAX_STOCK_TYPES; ++i)
      if (info.szDisplayNames[i][0] != 0 || info.types[i].nCount > 0) info.nMenuIds[i] = id++;
    return false;
  });
  return 1;
}

namespace {
// Limits a count read from the block to the bounds of its arrays.
int Entries(const MarketInfo* info) {
  return info->nTypeCount < 0 ? 0 : (info->nTypeCount > MAX_STOCK_TYPES ? MAX_STOCK_TYPES : info->nTypeCount);
}
bool IsShanghaiBlock(const MarketInfo* info) { return MarketOfType(info->wType) == MARKET_SHANGHAI; }
}  // namespace

int GetStockTypeId(const MarketInfo* info, WORD type) {
  if (info == nullptr) return -1;
  const int n = Entries(info);
  for (int i = 0; i < n; ++i) {
    const StockTypeInfo& entry = info->types[i];
    if ((entry.nCount > 0 || entry.wType != 0) && entry.wType == type) return info->nMenuIds[i];
  }
  // The all-of-a-kind entries sit beyond the type count and carry no stock count, so they are
  // searched separately and without that test.
  if (IsShanghaiBlock(info))
    for (int i = n; i < MAX_STOCK_TYPES; ++i)
      if (info->types[i].wType == type) return info->nMenuIds[i];
  return -1;
}

int FindStockTypeIdInClass(WORD market, int kind) {
  CStockList* list = ForEachMarket([&](int key, CStockList*) { return (key & 0xFFF0) == (market & 0xFFF0); });
  // The kind is merged in by OR, so the low four bits of `market` should be 0 even though the
  // search ignores them.
  return list ? GetStockTypeId(&list->m_info, (WORD)(market | kind)) : -1;
}

int FindStockTypeInMarketById(int id, const MarketInfo* info) {
  if (info == nullptr) return -1;
  const int n = Entries(info);
  for (int i = 0; i < n; ++i)
    if (info->types[i].nCount > 0 && info->nMenuIds[i] == id) return info->types[i].wType;
  if (IsShanghaiBlock(info))
    for (int i = n; i < MAX_STOCK_TYPES; ++i)
      if (info->nMenuIds[i] == id) return info->types[i].wType;
  return -1;
}

int FindStockTypeById(int id) {
  int type = -1;
  // The visitor stores its result on the way; after a walk without a match the last value stored
  // is -1.
  ForEachMarket([&](int, CStockList* list) { return (type = FindStockTypeInMarketById(id, &list->m_info)) != -1; });
  return type;
}

namespace {

void SetDisplayName(MarketInfo& info, int i, const char* name) {
  memset(info.szDisplayNames[i], 0, sizeof info.szDisplayNames[i]);
  strncpy(info.szDisplayNames[i], name, sizeof info.szDisplayNames[i] - 1);
}

int AddFundCategory(WORD type) {
  CStockList* list = GetMarketList(type);
  if (list == nullptr || list->m_pStocks == nullptr) return 0;
  MarketInfo& info = list->m_info;
  const int n = info.nTypeCount;
  if (n < 0 || n >= MAX_STOCK_TYPES) return 0;
  const StockTypeInfo* shares = GetStockTypeEntry((WORD)(type | 1));
  StockTypeInfo& fund = info.types[n];
  // The funds inherit price unit, decimals and sessions from the entry of kind 1; what differs is
  // overwritten next, so the copy has to come first.
  if (shares) fund = *shares;
  fund.wType = (WORD)(type | 4);
  fund.nFirst = -1;
  fund.nCount = 0;
  info.nTypeCount = (SHORT)(n + 1);
  SetDisplayName(info, n, type == MARKET_SHANGHAI ? "上海基金" : "深圳基金");
  const char* prefix = type == MARKET_SHANGHAI ? "500" : "184";
  // Fund codes are contiguous: stop at the first other code after a match.
  for (int i = GetStockTypeFirstIndex((WORD)(type | 1)); i >= 0 && i < list->m_pStocks->GetSize(); ++i) {
    CStockInfo* stock = list->m_pStocks->GetAt(i);
    if (GetCodeText(&stock->m_code).Left(3).CompareNoCase(prefix) != 0) {
      if (fund.nCount > 0) break;
      continue;
    }
    if (fund.nCount == 0) fund.nFirst = (SHORT)i;
    // Retypes the stock itself, so later questions about its code are answered for funds.
    stock->m_code.wMarketType = (WORD)(type | 4);
    ++fund.nCount;
  }
  // The -1 marks "none found yet" only during the scan; an empty category starts at 0.
  if (fund.nCount == 0) fund.nFirst = 0;
  return 1;
}

int AddAllKindEntries() {
  CStockList* list = nullptr;
  CMarketMap& table = GetMarketTable();
  if (!table.Lookup(MARKET_SHANGHAI, list) && !table.Lookup(CATEGORY_DOMESTIC, list)) return 0;
  if (list->m_pStocks == nullptr) return 0;
  static const struct {
    WORD type;
    const char* name;
  } kAll[] = {{0x1140, "所有指数"}, {0x1141, "所有A股"}, {0x1142, "所有B股"},
              {0x1143, "所有债券"}, {0x1144, "所有基金 "}, {0x114A, "所有权证 "}};
  const int base = GetMenuIdBase(CATEGORY_DOMESTIC);
  for (int i = 0; i < 6; ++i) {
    list->m_info.types[30 + i].wType = kAll[i].type;
    SetDisplayName(list->m_info, 30 + i, kAll[i].name);
    // Fixed ids 26707 to 26712, just below the Hong Kong base of 26717. A later AssignStockTypeIds
    // replaces them with running numbers.
    list->m_info.nMenuIds[30 + i] = base + 70 + i;
  }
  return 1;
}

}  // namespace

// Gives 1 when entries were added, 0 when the list is not ready or has no room, and -1 for a type
// without derived entries.
int AddDerivedStockTypes(WORD type) {
  if (type == MARKET_SHANGHAI || type == MARKET_SHENZHEN) return AddFundCategory(type);
  if (type == MARKET_ALL_KINDS) return AddAllKindEntries();
  return -1;
}
