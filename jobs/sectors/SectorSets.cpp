/*
 * Turns ranges and pairs of sectors into lists of known stocks. CollectRangeStocks expands each
 * range entry by its kind and drops repeats, and FillStockMapFromList hands the outcome to the
 * calculation jobs. CombineSectors takes its stocks from the loaded sectors but tests membership
 * against the raw codes of the member file. Both compare stocks through the 8-byte key of
 * SetKeyOfCode. The returned vectors hold pointers to stocks they do not own.
 */
#include "jobs/sectors/SectorSets.h"

#include <cstring>
#include <set>
#include <unordered_set>

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "foundation/FileRoutines.h"
#include "jobs/calc/FormulaCalc.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"

namespace {

constexpr int kMemberFileMagic = 888;
// A member file larger than this is not a sector of this program.
constexpr size_t kMaxMemberFile = 64u << 20;

// Packs the first eight bytes of the record into one integer for use in sets, so CodeInfo must be
// at least that long. The key serves for equality; its numeric order means nothing.
uint64_t SetKeyOfCode(const CodeInfo& code) {
  uint64_t key;
  memcpy(&key, &code, sizeof key);
  return key;
}

void LoadSector(LPCSTR name, CPtrArray& stocks) {
  if (CPublicData* settings = GetPublicData()) settings->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
}

// The stocks of one market sub-type (or of a whole market, when the type is one).
void AddMarketStocks(WORD type, CPtrArray& out) {
  // A sub-type is first mapped to its market. Stocks of that sub-type are taken, or the whole list
  // when the type is the market's own.
  CStockList* list = GetMarketList(MarketOfType(type));
  if (!list) return;
  for (int s = 0; s < list->GetCount(); ++s)
    if (CStockInfo* stock = list->GetStock(s); stock && (stock->m_code.wMarketType == type || list->m_wType == type))
      out.Add(stock);
}

// The first match in market order wins; the loop's test on found stops later stocks from replacing
// it.
CStockInfo* FindStockByName(const CString& name) {
  CStockInfo* found = nullptr;
  ForEachMarket([&](int, CStockList* list) {
    for (int s = 0; list && s < list->GetCount() && !found; ++s)
      if (CStockInfo* stock = list->GetStock(s); stock && stock->GetName() == name) found = stock;
    return found != nullptr;
  });
  return found;
}

}  // namespace

std::vector<CStockInfo*> CollectRangeStocks(const CPtrArray* range) {
  std::vector<CStockInfo*> result;
  if (!range) return result;
  std::unordered_set<uint64_t> seen;
  for (INT_PTR i = 0; i < range->GetSize(); ++i) {
    const auto* item = static_cast<const RangeItem*>(range->GetAt(i));
    if (!item) continue;
    CPtrArray stocks;
    if (item->value == RANGE_STOCK_NAME) {
      // An unknown name is left out: it does not stand for some other stock.
      if (CStockInfo* stock = FindStockByName(item->text)) stocks.Add(stock);
    } else if (item->value == RANGE_SECTOR) {
      if (!item->text.IsEmpty()) LoadSector(item->text, stocks);
    } else {
      // Narrowing to WORD restores a type stored as a negative int: -28672 becomes 0x9000 again.
      AddMarketStocks((WORD)item->value, stocks);
    }
    for (INT_PTR s = 0; s < stocks.GetSize(); ++s) {
      auto* stock = static_cast<CStockInfo*>(stocks[s]);
      // insert reports whether the key was new, so a stock reached by two entries stays at its
      // first position.
      if (stock && seen.insert(SetKeyOfCode(stock->m_code)).second) result.push_back(stock);
    }
  }
  return result;
}

// A null range leaves the current set alone, while a range that yields no stocks installs an empty
// one. The second parameter is not used.
int FillStockMapFromList(const CPtrArray* range, const StockItemInfo*) {
  if (!range) return 0;
  const std::vector<CStockInfo*> stocks = CollectRangeStocks(range);
  SetCalcStockSet(stocks);
  return (int)stocks.size();
}

std::vector<CodeInfo> ReadSectorCodes(LPCSTR name) {
  std::vector<CodeInfo> codes;
  if (!name || !IsSafeBlockName(name)) return codes;
  CString trimmed(name);
  trimmed.Trim();
  std::vector<BYTE> bytes;
  if (trimmed.IsEmpty() || !ReadWholeFile(GetBlockFilePath(trimmed), bytes) || bytes.size() < 4 ||
      bytes.size() > kMaxMemberFile)
    return codes;
  int magic;
  memcpy(&magic, bytes.data(), 4);
  if (magic != kMemberFileMagic) return codes;
  // Records follow the 4-byte magic without gaps. An incomplete record at the end is ignored.
  for (size_t at = 4; at + sizeof(CodeInfo) <= bytes.size(); at += sizeof(CodeInfo)) {
    CodeInfo code;
    memcpy(&code, bytes.data() + at, sizeof code);
    codes.push_back(code);
  }
  return codes;
}

std::vector<CStockInfo*> CombineSectors(LPCSTR first, LPCSTR second, int operation) {
  std::vector<CStockInfo*> result;
  if (!first || !second) return result;
  CPtrArray list1, list2;
  LoadSector(first, list1);
  LoadSector(second, list2);
  // Keeps the list's order and does not remove repeats within one list.
  auto append = [&](const CPtrArray& list, auto keep) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
      if (auto* stock = static_cast<CStockInfo*>(list[i]); stock && keep(stock)) result.push_back(stock);
  };
  // One sector combined with itself needs no member file: the difference is empty, the other
  // operations return its list.
  if (CString(first).CompareNoCase(second) == 0) {
    if (operation != COMBINE_DIFFERENCE) append(list1, [](CStockInfo*) { return true; });
    return result;
  }
  // An unreadable file gives an empty set. A union then keeps all of the second list, and an
  // intersection keeps nothing.
  auto codesOf = [](LPCSTR name) {
    std::set<uint64_t> set;
    for (const CodeInfo& code : ReadSectorCodes(name)) set.insert(SetKeyOfCode(code));
    return set;
  };
  // With stocks A, B in the first sector and B, C in the second, union gives A, B, C, difference
  // gives A and intersection gives B.
  switch (operation) {
    case COMBINE_UNION: {
      const std::set<uint64_t> held = codesOf(first);
      append(list1, [](CStockInfo*) { return true; });
      append(list2, [&](CStockInfo* s) { return !held.count(SetKeyOfCode(s->m_code)); });
      break;
    }
    case COMBINE_DIFFERENCE: {
      const std::set<uint64_t> held = codesOf(second);
      append(list1, [&](CStockInfo* s) { return !held.count(SetKeyOfCode(s->m_code)); });
      break;
    }
    case COMBINE_INTERSECTION: {
      const std::set<uint64_t> held = codesOf(first);
      append(list2, [&](CStockInfo* s) { return held.count(SetKeyOfCode(s->m_code)) > 0; });
      break;
    }
    default:
      break;
  }
  return result;
}
