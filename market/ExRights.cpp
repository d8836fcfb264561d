/*
 * Keeps each stock's ex-rights events in a map of lists by code and adjusts K-line records with
 * them. Loading parses the file into the map, turning each event's terms into a share factor and a
 * cash term; saving writes the raw terms back, so both are worked out afresh on the next load.
 * Adjustment looks up the stock's list and runs each record through its events, in place. The map
 * owns lists and items, and another load frees them.
 */
#include "market/ExRights.h"

#include "market/MarketFiles.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "foundation/NumberConvert.h"

#include <cstring>

namespace {

CMapStringToPtr* g_exRights = nullptr;

constexpr int kEnd = -1;

void FreeList(CExRightsList* list) {
  for (INT_PTR i = 0; i < list->GetSize(); ++i) delete list->GetAt(i);
  delete list;
}

int LocalPackedDate(__time64_t t) {
  const CTime time(t);
  return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay();
}

int ReadInt(const std::string& bytes, size_t at) {
  int v;
  memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Parses from offset 12. Stops at the data's end: a block head or event that would run past it is
// not read.
// `cut` is set when the file ends inside a record (what came before it is taken).
int ParseExRights(const std::string& bytes, bool* cut) {
  // Behind the 12-byte head come blocks, each a code head, its events and a closing -1; a -1 where
  // a block head would begin ends the reading.
  size_t at = 12;
  int latest = 0;
  bool any = false;
  *cut = bytes.size() < 12 || (bytes.size() >= 16 && ReadInt(bytes, bytes.size() - 4) != kEnd);
  while (at + 4 <= bytes.size() && ReadInt(bytes, at) != kEnd && at + sizeof(ExRightsBlockHead) <= bytes.size()) {
    ExRightsBlockHead head;
    memcpy(&head, bytes.data() + at, sizeof head);
    at += sizeof head;
    const CString code(head.szCode, (int)strnlen(head.szCode, 6));
    auto* list = new CExRightsList;
    void* existing;
    // A repeated code's block is still parsed, to get past it, and then dropped; its events do
    // count towards the latest date.
    const bool keep = !g_exRights->Lookup(code, existing);
    if (keep) g_exRights->SetAt(code, list);
    while (at + 4 <= bytes.size() && ReadInt(bytes, at) != kEnd) {
      if (at + sizeof(ExRightsFileEvent) > bytes.size()) {
        at = bytes.size();
        break;
      }
      ExRightsFileEvent event;
      memcpy(&event, bytes.data() + at, sizeof event);
      at += sizeof event;
      auto* item = NewExRightsItem(LocalPackedDate(event.nTime), event.fBonus, event.fRights, event.fPrice, event.fCash);
      // ApplyExRightsToKLines divides by the factor.
      if (item->fFactor == 0) item->fFactor = 1;
      list->Add(item);
      if (!any || event.nTime > latest) latest = event.nTime;
      any = true;
    }
    at += 4;  // the block's -1
    if (!keep) FreeList(list);
  }
  return any ? LocalPackedDate(latest) : 0;
}

int WriteExRights(const CString& path) {
  if (g_exRights == nullptr || g_exRights->IsEmpty()) return 0;
  std::string bytes(12, '\0');
  CString code;
  void* value;
  for (POSITION pos = g_exRights->GetStartPosition(); pos;) {
    g_exRights->GetNextAssoc(pos, code, value);
    ExRightsBlockHead head{};
    memcpy(head.szCode, (LPCSTR)code, code.GetLength() < 6 ? code.GetLength() : 6);
    bytes.append(reinterpret_cast<const char*>(&head), sizeof head);
    const auto* list = static_cast<CExRightsList*>(value);
    for (INT_PTR i = 0; i < list->GetSize(); ++i) {
      const ExRightsItem* item = list->GetAt(i);
      // Local midnight, so that LocalPackedDate gives the same day back on loading; 20200615
      // splits into 2020, 6 and 15.
      const CTime day(item->nDay / 10000, item->nDay / 100 % 100, item->nDay % 100, 0, 0, 0);
      const ExRightsFileEvent event{(int)day.GetTime(), item->fBonus, item->fRights, item->fPrice, item->fCash};
      bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
    }
    bytes.append(reinterpret_cast<const char*>(&kEnd), 4);
  }
  WriteFileBytes(path, bytes.data(), bytes.size());
  return 0;
}

}  // namespace

int FreeExRightsMap(BOOL deleteMap) {
  if (g_exRights == nullptr) return 0;
  CString code;
  void* value;
  for (POSITION pos = g_exRights->GetStartPosition(); pos;) {
    g_exRights->GetNextAssoc(pos, code, value);
    FreeList(static_cast<CExRightsList*>(value));
  }
  g_exRights->RemoveAll();
  if (deleteMap) {
    delete g_exRights;
    g_exRights = nullptr;
  }
  return 0;
}

int LoadExRights(LPCSTR path) {
  std::string bytes;
  CString defaultPath;
  const DataFileAction action = LoadSettingsDataFile(path, "default.PWR", bytes, &defaultPath);
  if (action == DataFileAction::Write) return WriteExRights(defaultPath);
  if (g_exRights == nullptr) {
    g_exRights = new CMapStringToPtr(10);
    const int stocks = CollectStocksOfClass(nullptr, 0);
    g_exRights->InitHashTable(stocks > 0 ? stocks : 17);
  }
  FreeExRightsMap(FALSE);
  if (action == DataFileAction::Missing) return 0;
  bool cut = false;
  const int latest = ParseExRights(bytes, &cut);
  if (cut) {
    CString text;
    text.Format("除权文件%s不完整(%d字节)，只读入完整的记录", (LPCSTR)defaultPath, (int)bytes.size());
    ReportMarketError(__LINE__, text);
  }
  if (latest > 0) {
    if (CWinApp* app = AfxGetApp()) {
      CString text;
      text.Format("%04d%02d%02d", latest / 10000, latest / 100 % 100, latest % 100);
      app->WriteProfileString("LastUpdated", "exright.dat", text);
    }
  }
  return (int)g_exRights->GetCount();
}

// A code without events gets an empty list that stays in the map, so null means a null code or no
// map. Such entries count in the map's size and are saved as blocks without events.
CExRightsList* GetExRightsList(const CodeInfo* code) {
  if (code == nullptr || g_exRights == nullptr) return nullptr;
  const CString key = GetCodeText(code);
  void* value;
  if (g_exRights->Lookup(key, value)) return static_cast<CExRightsList*>(value);
  auto* list = new CExRightsList;
  g_exRights->SetAt(key, list);
  return list;
}

int GetExRights(const CodeInfo* code, CExRightsList& out) {
  out.RemoveAll();
  const CExRightsList* list = GetExRightsList(code);
  if (list == nullptr) return 0;
  // Copies pointers only: the items still belong to the map and must not be deleted through out.
  out.Append(*list);
  return (int)out.GetSize();
}

namespace {

enum : int { SLOT_DATE = 0, SLOT_OPEN = 1, SLOT_CLOSE = 4, SLOT_AMOUNT = 5, SLOT_VOLUME = 6, SLOT_PRICE7 = 7,
             SLOT_FLAGS = 8 };

void Mark(int* record, ExRightsItem* item, CExRightsMarker* marker) {
  record[SLOT_FLAGS] |= 0x2080;
  marker->SetEvent(record, item);
}

// Volume and amount follow the share basis: multiplied by F going forward, divided going back.
void ScaleShares(int* record, double by) {
  record[SLOT_AMOUNT] = TruncateToInt(record[SLOT_AMOUNT] * by);
  // The slot holds an unsigned volume; read as signed, 3000000000 would turn negative.
  record[SLOT_VOLUME] = (int)TruncateToUnsigned((double)(UINT)record[SLOT_VOLUME] * by);
}

}  // namespace

int ApplyExRightsToKLines(int* record, const CExRightsList* items, int mode, int priceUnit, CExRightsMarker* marker) {
  if (record == nullptr || items == nullptr) return 1;
  const UINT d = (UINT)record[SLOT_DATE];
  // Values of nine digits or more carry years since 1990, month, day and four more digits:
  // 3006151030 gives 300000 + 615 + 19900000 = 20200615. A plain date leaves s at 0 and is
  // compared as it is.
  const UINT s = d >= 100000000u ? d / 100000000u * 10000 + d / 10000 % 10000 + 19900000 : 0;
  const double x = priceUnit;
  bool marked = false;
  // Events apply in list order, each to the prices left by the one before; because of the cash
  // term, another order gives other prices.
  for (INT_PTR i = 0; i < items->GetSize(); ++i) {
    ExRightsItem* item = items->GetAt(i);
    const UINT day = (UINT)item->nDay;
    const double F = item->fFactor, G = item->fCashTerm;
    if (mode & EXRIGHTS_FORWARD) {
      if (item->byKind == 1 && (d < day || (s != 0 && s < day))) {
        // Records before the event move to the later share basis. With unit 100, F 1.5 and G -1
        // (bonus 0.5, cash 1), 1600 becomes (16 - 1) / 1.5 = 10, stored as 1000.
        for (int slot : {1, 2, 3, 4, (int)SLOT_PRICE7}) record[slot] = TruncateToInt(((record[slot] / x) + G) / F * x);
        ScaleShares(record, F);
      } else if (marker && day == d) {
        Mark(record, item, marker);
        marked = true;
      }
    } else if (mode & EXRIGHTS_BACKWARD) {
      if (item->byKind == 1 && ((d >= day && s == 0) || s >= day)) {
        // Undoes the forward formula for records from the event day on: 1000 becomes 10 * 1.5 + 1
        // = 16, stored as 1600.
        for (int slot = SLOT_OPEN; slot <= SLOT_CLOSE; ++slot)
          record[slot] = TruncateToInt(((record[slot] / x) * F - item->fRights * item->fPrice + item->fCash) * x);
        ScaleShares(record, 1.0 / F);
      }
      if (marker && day == d) {
        Mark(record, item, marker);
        marked = true;
      }
    } else {
      // With neither direction set prices stay untouched and only the event day is marked.
      if (marker == nullptr) return 1;
      if (day == d) {
        Mark(record, item, marker);
        return 1;
      }
    }
  }
  if (marker && !marked) {
    record[SLOT_FLAGS] &= ~0x80;
    marker->ClearEvent(record);
  }
  return 1;
}

// Adjusts in place, so a second call on the same records adjusts them again. Gives -1 when nothing
// could be looked up.
int ApplyExRightsToRecords(int* records, int count, const CodeInfo* code, int mode) {
  if (records == nullptr || code == nullptr || mode == 0) return -1;
  const CExRightsList* list = GetExRightsList(code);
  if (list == nullptr) return -1;
  if (mode == 1) mode = EXRIGHTS_FORWARD;
  const int unit = GetPriceUnit(code->wMarketType);
  for (int i = 0; i < count; ++i) ApplyExRightsToKLines(records + i * KLINE_SLOTS, list, mode, unit, nullptr);
  return count;
}

ExRightsItem* NewExRightsItem(int day, float bonus, float rights, float price, float cash) {
  auto* item = new ExRightsItem;
  item->byKind = 1;
  item->nDay = day;
  // Terms are per share held: bonus 0.3, rights 0.2 at price 10 and cash 0.5 give factor 1.5 and
  // cash term 10 * 0.2 - 0.5 = 1.5.
  item->fFactor = bonus + rights + 1.0f;
  item->fCashTerm = price * rights - cash;
  item->fBonus = bonus;
  item->fRights = rights;
  item->fPrice = price;
  item->fCash = cash;
  return item;
}
