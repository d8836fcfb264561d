// Report pages with chosen fields (0x0202) and sorted report pages (0x0203) answered from the
// market intraday files, as the quote server answers them.
#include "localdata/ReportServing.h"

#include "foundation/SectorFile.h"
#include "foundation/SharedUtils.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MarketIntraday.h"
#include "localdata/MassDataFile.h"
#include "localdata/PacketField.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr WORD SELECT_LISTED = 0x0800;
constexpr WORD SELECT_SECTOR = 0x0400;
constexpr int REPORT_QUOTE_ITEM_SPACE = 296;
constexpr int MAX_SELECTED = 0x7FFF;  // the sort index is 16-bit

// The codes a report request chooses, each with its work record and its common quote part.
struct Selection {
  std::vector<LocalQuoteRecord> quotes;
  std::vector<std::array<int, 6>> commons;

  void Take(const SHORT* column, const CodeInfo& code, const CodeIndexRecord& record) {
    if ((int)quotes.size() >= MAX_SELECTED) return;
    LocalQuoteRecord quote;
    FillLocalQuote(column, &quote, &code, &record);
    quotes.push_back(quote);
    std::array<int, 6> common;
    memcpy(common.data(), record.payload + QUOTE_COMMON_OFFSET, sizeof common);
    commons.push_back(common);
  }
};

bool ReadQuoteRecord(const CodeInfo& code, CodeIndexRecord& record) {
  CMassDataFile* file = ReadyMassFile(code);
  return file && file->ReadRecord(&code, &record, sizeof record);
}

// Market-wide selectors: below 0x1300 one market type exactly; above, a kind across markets.
bool TypeMatches(WORD selector, WORD type) {
  if ((SHORT)selector < 0x1300) return type == selector;
  if ((type & 0xF) != (selector & 0xF)) return false;
  return (type & 0x100) == (selector & 0x100) || (type & 0x200) == (selector & 0x200);
}

// Listed and sector codes are read from each code's own market file: one market's file cannot
// hold the codes of a list that spans markets.
void SelectListed(const BYTE* request, int length, int countAt, int codesAt, const SHORT* column, Selection& out) {
  const int room = std::max(0, (length - codesAt) / (int)sizeof(CodeInfo));
  const int n = std::min<int>(Field<SHORT>(request, countAt), room);
  for (int i = 0; i < n; ++i) {
    const CodeInfo code = Field<CodeInfo>(request, codesAt + i * (int)sizeof(CodeInfo));
    CodeIndexRecord record;
    if (ReadQuoteRecord(code, record)) out.Take(column, code, record);
  }
}

void SelectSector(const BYTE* request, int length, int nameAt, const SHORT* column, Selection& out) {
  if (length <= nameAt) return;
  const char* text = reinterpret_cast<const char*>(request + nameAt);
  const CString name(text, (int)strnlen(text, (size_t)(length - nameAt)));
  if (name.IsEmpty()) return;
  HGLOBAL codes = NULL;
  const int n = ReadBlkFile(codes, name);
  if (codes == NULL) return;
  if (const BYTE* records = static_cast<const BYTE*>(GlobalLock(codes))) {
    for (int i = 0; i < n; ++i) {
      const CodeInfo code = Field<CodeInfo>(records, i * (int)sizeof(CodeInfo));
      CodeIndexRecord record;
      if (ReadQuoteRecord(code, record)) out.Take(column, code, record);
    }
    GlobalUnlock(codes);
  }
  GlobalFree(codes);
}

bool SelectMarketFile(CStockList* list, WORD selector, const SHORT* column, Selection& out) {
  CMassDataFile* file = list ? GetMassDataFile(list) : nullptr;
  if (file == nullptr || !file->IsOpen() || !file->IsReady(nullptr)) return false;
  int count = 0;
  const CDataBuffer* directory = file->ReadDirectory(&count);
  if (directory == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const auto* entry = reinterpret_cast<const CodeIndexDirEntry*>(directory->Data + (size_t)i * sizeof(CodeIndexDirEntry));
    if (TypeMatches(selector, entry->code.wMarketType)) out.Take(column, entry->code, entry->record);
  }
  return true;
}

bool SelectMarket(WORD selector, const SHORT* column, Selection& out) {
  if (CStockList* list = GetMarketList(selector & 0xFFF0)) return SelectMarketFile(list, selector, column, out);
  // A kind across the domestic markets (0x1301: the A shares of both) has no market of its own:
  // each market's file gives its codes of the kind.
  if ((selector & 0xFFF0) != 0x1300) return false;
  bool any = false;
  for (WORD market : {(WORD)0x1100, (WORD)0x1200})
    if (CStockList* list = GetMarketList(market)) any = SelectMarketFile(list, selector, column, out) || any;
  return any;
}

// Offsets of the selection fields, which differ between the two report requests.
struct SelectionLayout {
  int selectorAt, countAt, codesAt, sectorAt;
};

bool SelectCodes(const RequestHead* request, int length, const SelectionLayout& layout, const SHORT* column,
                 Selection& out) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(request);
  const WORD selector = Field<WORD>(bytes, layout.selectorAt);
  if (selector == SELECT_LISTED)
    SelectListed(bytes, length, layout.countAt, layout.codesAt, column, out);
  else if (selector == SELECT_SECTOR)
    SelectSector(bytes, length, layout.sectorAt, column, out);
  else if (!SelectMarket(selector, column, out))
    return false;
  return !out.quotes.empty();
}

// Saturated to the int32 range, the markers excepted, so large moves still rank in order.
int Clamp(long long value) {
  return (int)std::clamp<long long>(value, (long long)INT_MIN + 1, (long long)INT_MAX - 1);
}

// part x 10000 / whole, rounded half away from zero as the reports round their percentages (a
// truncated 2.536 % would rank and show as 2.53).
int TenThousandths(long long part, long long whole) {
  if (whole == 0) return 0;
  const long long scaled = part * 10000;
  const long long half = (whole < 0 ? -whole : whole) / 2;
  const bool negative = (scaled < 0) != (whole < 0);
  const long long magnitude = ((scaled < 0 ? -scaled : scaled) + half) / (whole < 0 ? -whole : whole);
  return Clamp(negative ? -magnitude : magnitude);
}

const CurrentFinance* FinanceOf(const CodeInfo& code) { return FindFinanceRecord(&code); }

double FinanceValue(double value) { return value == INVALID_FIELD_VALUE ? 0 : value; }

// The rank value of one record; false when the column cannot be ranked at all.
bool RankValue(int column, const LocalQuoteRecord& r, int invalid, int& value) {
  const int slot = GetQuoteFieldSlot(column);
  if (slot >= 0 && slot < 28) {
    value = r.Q[slot];
    return true;
  }
  const int latest = r.Q[3];
  const DWORD volume = (DWORD)r.Q[4];
  value = invalid;
  switch (column) {
    case 10050:
      if (r.nRef != 0 && latest != 0) value = Clamp(((long long)latest - r.nRef) * 10000);
      return true;
    case 10052: case 10175: case 10059: case 10155: case 10123:
      value = r.nRef;
      return true;
    case 10057:
      if (r.nRef != 0 && latest != 0) value = TenThousandths((long long)latest - r.nRef, r.nRef);
      return true;
    case 10060: {
      const StockTypeInfo* entry = GetStockTypeEntry(0x1100);
      const long long minutes = entry && entry->nCurMinute != 0 ? entry->nCurMinute : 1;
      const long long x = (long long)r.nRef * minutes / 24000;
      if (x != 0 && latest > 0) value = Clamp((long long)volume / x);
      return true;
    }
    case 10065: case 10066:
      value = 0;
      return true;
    case 10069: {
      float amount;
      memcpy(&amount, &r.Q[5], sizeof amount);
      if (volume != 0) value = Clamp((long long)((double)amount * 10000 / volume));
      return true;
    }
    case 10070:
      if (r.nRef > 0 && latest > 0) value = TenThousandths((long long)r.Q[1] - r.Q[2], r.nRef);
      return true;
    case 10071: case 10072: {
      const long long bids = (long long)r.Q[7] + r.Q[9] + r.Q[11] + r.Q[13] + r.Q[15];
      const long long asks = (long long)r.Q[17] + r.Q[19] + r.Q[21] + r.Q[23] + r.Q[25];
      if (latest <= 0) return true;
      if (column == 10072)
        value = Clamp(bids - asks);
      else if (bids + asks > 0)
        value = Clamp((long long)((double)(bids - asks) / (double)(bids + asks) * 10000));
      return true;
    }
    case 10122: {
      const double shares = FinanceValue(GetScaledShareField(FinanceOf(r.code), &r.code));
      if (shares == 0 || latest <= 0) return true;
      value = Clamp((long long)(shares > 10000 ? volume / (shares * 0.0001) : volume / shares));
      return true;
    }
    case 10124: {
      const double earnings = FinanceValue(GetExtraFieldValue(FinanceOf(r.code), 11195));
      if (earnings != 0 && latest > 0) value = Clamp((long long)(latest / earnings));
      return true;
    }
    default:
      return false;
  }
}

template <class Before>
void SortIndex(int first, int last, SHORT* index, int* values, Before before) {
  if (first >= last) return;
  std::vector<std::pair<int, SHORT>> items;
  items.reserve((size_t)(last - first + 1));
  for (int i = first; i <= last; ++i) items.emplace_back(values[i], index[i]);
  std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
  for (int i = first; i <= last; ++i) {
    values[i] = items[(size_t)(i - first)].first;
    index[i] = items[(size_t)(i - first)].second;
  }
}

}  // namespace

bool RequestSizeOk(const RequestHead* request, int minBytes, WORD type) {
  if (request == nullptr) return false;
  if (type != 0 && request->wType != type) return false;
  const SHORT count = Field<SHORT>(request, 16);
  if (count > 0) return count * 8 >= minBytes;
  if (count < 0) return -count >= minBytes;
  return true;
}

void FillLocalQuote(const SHORT* sortColumn, LocalQuoteRecord* out, const CodeInfo* code, const CodeIndexRecord* record) {
  memset(out, 0, sizeof *out);
  if (code) out->code = *code;
  if (record) memcpy(out->Q, record->payload + QUOTE_MARKET_OFFSET, sizeof out->Q);
  if (sortColumn == nullptr || code == nullptr) return;
  const CStockInfo* stock = nullptr;
  switch (*sortColumn) {
    case 10049: case 10050: case 10057: case 10059: case 10070:
      if ((stock = FindStockByCode(code, FALSE))) out->nRef = stock->m_nPrevClose;
      break;
    case 10052:
      if (record) memcpy(&out->nRef, record->payload + QUOTE_COMMON_OFFSET + 4, 4);
      break;
    case 10060: case 10123:
      if ((stock = FindStockByCode(code, FALSE))) out->nRef = stock->m_nAvgVolume;
      break;
    default:
      break;
  }
}

bool ComputeRankValues(int column, int start, int count, int /*selector*/, const LocalQuoteRecord* records,
                       int* values, const CodeInfo* /*codes*/, int invalid) {
  int probe;
  if (!RankValue(column, LocalQuoteRecord{}, invalid, probe)) return false;
  if (records == nullptr || values == nullptr || start < 0) return false;
  for (int i = start; i < start + count; ++i) RankValue(column, records[i], invalid, values[i]);
  return true;
}

void SortIndexDescending(int first, int last, SHORT* index, int* values) {
  SortIndex(first, last, index, values, [](int a, int b) { return a > b; });
}

void SortIndexAscending(int first, int last, SHORT* index, int* values) {
  SortIndex(first, last, index, values, [](int a, int b) { return a < b; });
}

int MaskedFieldsSize(int mask1, int mask2) {
  int fields = 0;
  for (int bit = 0; bit < 28; ++bit) fields += (mask1 >> bit) & 1;
  for (int bit = 0; bit < 6; ++bit) fields += (mask2 >> bit) & 1;
  return fields * 4;
}

int PackMaskedFields(int* out, const LocalQuoteRecord* quote, const int* common, int mask1, int mask2) {
  if ((mask1 == 0 && mask2 == 0) || quote == nullptr || (quote->code.wMarketType & 0xFFF0) == 0x4000) return 0;
  int at = 0;
  for (int bit = 0; bit < 28; ++bit) {
    if (!((mask1 >> bit) & 1)) continue;
    const bool reserved = (bit >= 12 && bit <= 15) || (bit >= 22 && bit <= 25) || bit == 27;
    if (!reserved) out[at] = quote->Q[bit];
    ++at;
  }
  for (int bit = 0; bit < 6; ++bit) {
    if (!((mask2 >> bit) & 1)) continue;
    out[at++] = common == nullptr ? 0 : bit == 0 ? (int)(WORD)common[0] : common[bit];
  }
  return at * 4;
}

namespace {

// The column whose value a ranking list sorts by; 0: the values as given; -1: no such list.
int RankListColumn(int id) {
  switch (id) {
    case 1: case 2: return 10057;
    case 4: case 8: return 0;
    case 16: case 32: return 10071;
    case 64: case 512: return 10070;
    case 128: case 1024: return 10060;
    case 256: case 8192: return 1;       // the amount, in hundreds of yuan
    case 2048: case 4096: return 2;      // the volume of codes that traded
    default: return -1;
  }
}

int RankListValue(int rule, const LocalQuoteRecord& r, int given) {
  int value = RANK_INVALID_DESCENDING;
  if (rule == 0) return given;
  if (rule == 1) {
    // In hundreds of yuan: multiplied back, every amount above 2.1 billion yuan met the int32
    // limit and the list ranked them all equal.
    float amount;
    memcpy(&amount, &r.Q[5], sizeof amount);
    return Clamp(amount > 0 ? (long long)((double)amount / 100) : 0);
  }
  if (rule == 2) return r.Q[3] > 0 ? r.Q[4] : value;
  RankValue(rule, r, RANK_INVALID_DESCENDING, value);
  // The day's volume comes in shares, the five-day average (as the reports show it) in hands: the
  // ratio, in hundredths, counts the day in hands too.
  if (rule == 10060 && value != RANK_INVALID_DESCENDING) value /= std::max(1, GetHandSize(&r.code));
  return value;
}

}  // namespace

namespace {

// Ranks records [start, start + n) under one list id and writes `count` items of {code, latest,
// value} at `items`: the largest values first, or the smallest first; zero items past the valid
// values. values enter as the caller's own for the lists that keep them. False for an unknown id.
bool WriteRankList(int id, bool largestFirst, BYTE* items, int count, const LocalQuoteRecord* records, int start,
                   int n, int* values, SHORT* index) {
  const int rule = RankListColumn(id);
  if (id == 0 || rule < 0) return false;
  for (int k = 0; k < n; ++k) {
    values[k] = RankListValue(rule, records[start + k], values[k]);
    index[k] = (SHORT)(start + k);
  }
  SortIndexDescending(0, n - 1, index, values);
  int valid = n;
  while (valid > 0 && values[valid - 1] == RANK_INVALID_DESCENDING) --valid;
  memset(items, 0, (size_t)count * 16);
  for (int i = 0; i < std::min(count, valid); ++i) {
    const int at = largestFirst ? i : valid - 1 - i;
    const LocalQuoteRecord& r = records[index[at]];
    BYTE* item = items + 16 * i;
    memcpy(item, &r.code, sizeof(CodeInfo));
    memcpy(item + 8, &r.Q[3], 4);
    memcpy(item + 12, &values[at], 4);
  }
  return true;
}

}  // namespace

void CLocalDiskLink::RankTopLists(int topId, int bottomId, void* answer, int count, LocalQuoteRecord* records, int start,
                                  int n, int* values, SHORT* index, int answerLength) {
  const int id = topId ? topId : bottomId;
  if (id == 0 || RankListColumn(id) < 0 || answer == nullptr || records == nullptr || values == nullptr ||
      index == nullptr || start < 0 || n <= 0 || n > MAX_SELECTED || answerLength < 24)
    return;
  // Never more items than the answer has room for.
  count = std::clamp(count, 0, (answerLength - 24) / 16);
  BYTE* bytes = static_cast<BYTE*>(answer);
  // Both lists rank the values as the caller gave them.
  const std::vector<int> given(values, values + n);
  auto write = [&](int listId, bool largestFirst) {
    const SHORT head = (SHORT)listId;
    memcpy(bytes + 16, &head, 2);
    std::copy(given.begin(), given.end(), values);
    WriteRankList(id, largestFirst, bytes + 24, count, records, start, n, values, index);
    DeliverAnswer(answer, answerLength);
  };
  if (topId) write(topId, true);
  if (bottomId) write(bottomId, false);
}

namespace {

// The nine lists of the comprehensive ranking, by the bit of their mask: the list id the ranking
// builder knows (the mask itself) and whether the largest values lead.
constexpr bool kLargestFirst[RANKING_LIST_COUNT] = {true, false, true, false, true, false, true, true, true};
constexpr int kQuickMinutes = 5;
constexpr int kMaxRankingRows = 200;

// The change of the last traded minute against the price kQuickMinutes earlier, x 10000.
int QuickChange(const CodeInfo& code) {
  CDataBuffer data;
  int count = 0;
  const TrendPoint* points = ReadTrendPoints(&code, &data, &count);
  if (points == nullptr) return RANK_INVALID_DESCENDING;
  int last = count - 1;
  while (last >= 0 && points[last].nValue <= 0) --last;
  const int before = last - kQuickMinutes;
  if (before < 0 || points[before].nValue <= 0) return RANK_INVALID_DESCENDING;
  return TenThousandths((long long)points[last].nValue - points[before].nValue, points[before].nValue);
}

}  // namespace

bool BuildRankingAnswer(const RequestHead* request, int length, std::vector<BYTE>& answer) {
  answer.clear();
  if (request == nullptr || length < 28) return false;
  const WORD market = Field<WORD>(request, 20);
  const int rows = std::min<int>(Field<SHORT>(request, 22), kMaxRankingRows);
  const WORD lists = Field<WORD>(request, 24) & ((1 << RANKING_LIST_COUNT) - 1);
  if (rows < 1 || lists == 0) return false;
  Selection selected;
  if (!SelectMarket(market, nullptr, selected) || selected.quotes.empty()) return false;
  std::vector<LocalQuoteRecord>& records = selected.quotes;
  const int n = (int)records.size();
  std::vector<int> prevClose((size_t)n), avgVolume((size_t)n), quick((size_t)n);
  for (int i = 0; i < n; ++i) {
    const CStockInfo* stock = FindStockByCode(&records[(size_t)i].code, FALSE);
    prevClose[(size_t)i] = stock ? stock->m_nPrevClose : 0;
    avgVolume[(size_t)i] = stock ? stock->m_nAvgVolume : 0;
    quick[(size_t)i] = (lists & 0x000C) ? QuickChange(records[(size_t)i].code) : RANK_INVALID_DESCENDING;
  }
  int listCount = 0;
  for (int bit = 0; bit < RANKING_LIST_COUNT; ++bit) listCount += (lists >> bit) & 1;
  answer.assign(24 + (size_t)listCount * rows * 16, 0);
  CopyRequestHead(answer.data(), request);
  PutField<WORD>(answer.data(), 16, lists);
  PutField<SHORT>(answer.data(), 18, (SHORT)rows);
  PutField<SHORT>(answer.data(), 22, (SHORT)((lists & 0x000C) ? kQuickMinutes : 0));
  std::vector<int> values((size_t)n);
  std::vector<SHORT> index((size_t)n);
  BYTE* items = answer.data() + 24;
  for (int bit = 0; bit < RANKING_LIST_COUNT; ++bit) {
    const int id = 1 << bit;
    if (!(lists & id)) continue;
    // Each list's column takes its own reference: volume against the average volume, the rest
    // against the previous close.
    const std::vector<int>& reference = RankListColumn(id) == 10060 ? avgVolume : prevClose;
    for (int i = 0; i < n; ++i) {
      records[(size_t)i].nRef = reference[(size_t)i];
      values[(size_t)i] = quick[(size_t)i];
    }
    WriteRankList(id, kLargestFirst[bit], items, rows, records.data(), 0, n, values.data(), index.data());
    items += (size_t)rows * 16;
  }
  return true;
}

void CLocalDiskLink::ServeFieldReport(const RequestHead* request, int length) {
  if (!RequestSizeOk(request, 20, PACKET_FIELD_QUOTES) || length < 32) return;
  const int mask1 = Field<int>(request, 20), mask2 = Field<int>(request, 24);
  Selection selected;
  if (!SelectCodes(request, length, {28, 30, 32, 36}, nullptr, selected)) return;
  // Items hold exactly the fields packed, so a reader that unpacks one value per bit walks them.
  const int item = (int)sizeof(CodeInfo) + MaskedFieldsSize(mask1, mask2);
  const int items = item * (int)selected.quotes.size();
  std::vector<BYTE> answer(28 + (size_t)items, 0);
  CopyRequestHead(answer.data(), request);
  memcpy(answer.data() + 16, &mask1, 4);
  memcpy(answer.data() + 20, &mask2, 4);
  memcpy(answer.data() + 24, &items, 4);
  std::vector<int> fields((size_t)item / 4);
  BYTE* at = answer.data() + 28;
  for (size_t i = 0; i < selected.quotes.size(); ++i, at += item) {
    memcpy(at, &selected.quotes[i].code, sizeof(CodeInfo));
    std::fill(fields.begin(), fields.end(), 0);
    const int bytes = PackMaskedFields(fields.data(), &selected.quotes[i], selected.commons[i].data(), mask1, mask2);
    memcpy(at + sizeof(CodeInfo), fields.data(), (size_t)bytes);
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeSortedReport(const RequestHead* request, int length) {
  if (!RequestSizeOk(request, 24, 0x0203) || length < 36) return;
  const SHORT start = Field<SHORT>(request, 22), count = Field<SHORT>(request, 24);
  const bool descending = Field<BYTE>(request, 26) != 0;
  const SHORT column = Field<SHORT>(request, 28);
  if (start < 0 || count <= 0) return;
  Selection selected;
  if (!SelectCodes(request, length, {20, 32, 36, 40}, &column, selected)) return;
  const int v = (int)selected.quotes.size();
  const int end = std::min(start + count, v);
  const int n = end - start;
  if (n <= 0) return;

  const int invalid = descending ? RANK_INVALID_DESCENDING : RANK_INVALID_ASCENDING;
  std::vector<int> values((size_t)v);
  if (!ComputeRankValues(column, 0, v, Field<WORD>(request, 20), selected.quotes.data(), values.data(), nullptr, invalid))
    return;
  std::vector<SHORT> index((size_t)v);
  std::iota(index.begin(), index.end(), (SHORT)0);
  if (descending)
    SortIndexDescending(0, v - 1, index.data(), values.data());
  else
    SortIndexAscending(0, v - 1, index.data(), values.data());
  const int valid = (int)std::count_if(values.begin(), values.end(), [&](int value) { return value != invalid; });

  std::vector<BYTE> answer(20 + (size_t)REPORT_QUOTE_ITEM_SPACE * (n + 1), 0);
  CopyRequestHead(answer.data(), request);
  memcpy(answer.data() + 8, &selected.quotes[0].code, sizeof(CodeInfo));
  const SHORT items = (SHORT)n;
  memcpy(answer.data() + 16, &items, 2);
  BYTE* at = answer.data() + 20;
  for (int j = start; j < end; ++j) {
    const LocalQuoteRecord& quote = selected.quotes[(size_t)index[(size_t)j]];
    const int size = QuotePartSize(quote.code.wMarketType);
    memcpy(at, &quote.code, sizeof(CodeInfo));
    // Codes without a rank value are sent alone, behind the ranked ones.
    if (j < valid) {
      memcpy(at + 8, selected.commons[(size_t)index[(size_t)j]].data(), 24);
      memcpy(at + 32, quote.Q, (size_t)size);
    }
    at += 32 + size;
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}
