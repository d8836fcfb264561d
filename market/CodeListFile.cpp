/*
 * Fills CStockList objects from a server market block or a local .int file, and writes them back
 * to that file. ApplyServerMarketInfo measures the block, checks its head in a scratch copy, then
 * stores market info and stock records. WriteCodeListFile saves raw memory images, so a change of
 * record layout needs a new CODELIST_VERSION. LoadCodeListFiles walks a folder, finds or registers
 * a list for each market number and has ReadCodeListFile fill it. Both ways of filling add search
 * keys under the record's index.
 */
#include "market/CodeListFile.h"

#include "market/MarketFiles.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Pinyin.h"
#include "win32/Clock.h"

#include <cstring>

namespace {

constexpr int kServerTypeSize = sizeof(StockTypeInfo);

int RecordSizeOf(const CStockList* list) { return list->IsSectorList() ? sizeof(CSectorStockInfo) : sizeof(CStockInfo); }

// Copies name, type, date, check value and up to 60 stock types with their display names.
void CopyServerBlock(MarketInfo& info, const ServerMarketHead& head, const BYTE* types) {
  memcpy(info.szName, head.szName, sizeof info.szName);
  info.wType = head.wType;
  info.nDate = head.nDate;
  info.dwCheck = head.dwCheck;
  info.nTypeCount = head.nTypeCount > MAX_STOCK_TYPES ? MAX_STOCK_TYPES : head.nTypeCount;
  for (int i = 0; i < info.nTypeCount; ++i) {
    memcpy(&info.types[i], types + i * kServerTypeSize, kServerTypeSize);
    memcpy(info.szDisplayNames[i], info.types[i].szName, 20);
  }
}

void TrimDisplayNames(MarketInfo& info) {
  for (auto& name : info.szDisplayNames) {
    // The 20-byte field may arrive full, without a terminator, so one is forced before the CString
    // is built. The trimmed copy lets the field be zeroed first, leaving no old characters behind
    // a shorter name.
    name[19] = 0;
    CString text(name);
    text.Trim(' ');
    memset(name, 0, sizeof name);
    memcpy(name, (LPCSTR)text, text.GetLength() < 18 ? text.GetLength() : 18);
  }
}

}  // namespace

int GetServerMarketBlockSize(const BYTE* block, int size) {
  if (block == nullptr || size < (int)sizeof(ServerMarketHead)) return -1;
  ServerMarketHead head;
  memcpy(&head, block, sizeof head);
  if (head.nTypeCount < 0) return -1;
  // Sums are done in 64 bits, so a huge count from the server cannot wrap round and pass the size
  // checks. The block is head, types, a 4-byte record count m, then m records of 32 bytes: m = 3
  // adds 4 + 96 bytes after the types.
  const long long typesEnd = (long long)sizeof head + (long long)kServerTypeSize * head.nTypeCount;
  if (typesEnd + 4 > size) return -1;
  int m;
  memcpy(&m, block + typesEnd, 4);
  const long long total = typesEnd + 4 + 32LL * m;
  if (m < 0 || total > size) return -1;
  return (int)total;
}

int ApplyServerMarketInfo(const BYTE* block, int size, int stockCount, CStockList** listOut,
                          CMarketProgress* progress, BOOL keepVolume) {
  if (block == nullptr) return 0;
  if (GetServerMarketBlockSize(block, size) < 0) {
    ReportMarketError(__LINE__, "服务器端市场数据长度不符");
    return 0;
  }
  ServerMarketHead head;
  memcpy(&head, block, sizeof head);
  const BYTE* types = block + sizeof head;
  // Uses the count as sent, not the clamped one in MarketInfo, because the record count lies
  // behind every type the server sent.
  const int consumed = (int)sizeof head + kServerTypeSize * head.nTypeCount;
  int serverRecords;
  memcpy(&serverRecords, block + consumed, 4);

  CStockList* list = GetMarketList(MarketOfType(head.wType));
  if (list == nullptr) {
    list = new CStockList(head.wType);
    if (!AddMarket(list)) {
      CString text;
      text.Format("服务器端无效的市场类别%s！", (LPCSTR)CString(head.szName, (int)strnlen(head.szName, 20)));
      ReportMarketError(4740, text);
      // The market table did not take the list, so it is still owned here.
      delete list;
      return 0;
    }
  }

  // Accept a block only as a whole: check a scratch copy first.
  MarketInfo* scratch = new MarketInfo();
  CopyServerBlock(*scratch, head, types);
  const int n = scratch->nTypeCount;
  // n >= 1 is tested before types[n - 1] is read. A refusal here leaves the list's present m_info
  // and stocks untouched.
  const bool plausible = scratch->nDate > 0 && n >= 1 && n <= 59 &&
                         scratch->types[n - 1].nFirst + scratch->types[n - 1].nCount > 0;
  delete scratch;
  if (!plausible) return 0;

  MarketInfo& info = list->m_info;
  CopyServerBlock(info, head, types);
  TrimDisplayNames(info);

  // The last type's end gives the market's stock total, then the smaller limits win: a last type
  // starting at 1200 with 300 stocks gives 1500, a stockCount of 1000 cuts that to 1000, and 800
  // records in the block cut it to 800.
  int k = info.types[n - 1].nFirst + info.types[n - 1].nCount;
  if (stockCount < k) k = stockCount;
  // Never read records past the block.
  if (serverRecords < k) k = serverRecords;
  // With a stockCount of 0 or no records, the new market info counts as stored and the stocks stay
  // as they were; listOut is not set.
  if (k <= 0) return 1;
  if (list->Allocate(k) == nullptr) return 0;

  CStockInfoArray stored;
  const BYTE* records = block + consumed + 4;
  for (int i = 0; i < k; ++i) {
    ServerStockRecord server;
    memcpy(&server, records + 32 * i, sizeof server);
    // A record the list gives back for this code is reused and its fields below overwritten; a new
    // one is made only when there is none.
    CStockInfo* stock = list->TakeStockByCode(&server.code, TRUE);
    if (stock == nullptr) stock = list->NewRecord();
    stored.Add(stock);
    stock->m_code = server.code;
    memcpy(stock->m_szName, server.szName, sizeof stock->m_szName);
    BuildPinyinKey(stock->m_szName, stock->m_szPinyin, sizeof stock->m_szName);
    stock->m_nPrevClose = server.nPrevClose;
    stock->m_nAvgVolume = keepVolume ? server.nAvgVolume : 0;
    // A hidden stock is blanked, not dropped: its place must stay filled so that later records
    // keep the index their keys and the types' nFirst ranges refer to.
    if (IsStockHiddenFromUser(stock->m_code.wMarketType, GetCodeText(&stock->m_code))) {
      memset(&stock->m_code, 0, sizeof stock->m_code);
      memset(stock->m_szName, 0, sizeof stock->m_szName);
    }
    list->AddStockKeys(GetCodeText(&stock->m_code), stock->GetName(),
                       CString(stock->m_szPinyin, (int)strnlen(stock->m_szPinyin, 16)), i);
    if (progress) {
      // Stopping here keeps what was read so far: record i is already in the array, the shorter
      // list still replaces the old one, and the result is 1.
      if (!progress->OnRecord(i, k, i == 0, "")) break;
      // The pause applies per record and only with a progress object: 2000 records take at least
      // about ten seconds.
      platform::CurrentClock().SleepMs(5);  // lets the caller's progress display keep up
    }
  }
  if (listOut) *listOut = list;
  list->ReplaceStocks(stored);
  return 1;
}

CString GetMarketFileName(const CStockList* list, LPCSTR extension, BOOL fenshi) {
  CString name;
  const CString folder = GetMarketFileFolder(fenshi ? MARKET_FOLDER_FENSHI : MARKET_FOLDER_INITDAT);
  // The type is written in decimal, so 0x1100 gives "4352.int"; LoadCodeListFiles parses the
  // number back out of the name.
  name.Format("%s%i.%s", (LPCSTR)folder, (int)list->m_wType, extension);
  return name;
}

int ReadCodeListFile(CStockList* list) {
  if (list == nullptr) return 0;
  const CString path = GetMarketFileName(list, "int");
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return 0;  // none yet: the server's answer writes it
  // A damaged file is refused and kept as it is: the next server answer replaces it whole.
  CString text;
  int version = 0;
  // A file under 4 bytes leaves version at 0; the length test comes first, so it is reported as
  // too short and not as a wrong version.
  if (bytes.size() >= 4) memcpy(&version, bytes.data(), 4);
  if (bytes.size() <= 8) {
    text.Format("代码表文件%s长度%d过短，未读入", (LPCSTR)path, (int)bytes.size());
  } else if (version != CODELIST_VERSION) {
    text.Format("代码表文件%s版本%d不符，未读入", (LPCSTR)path, version);
  }
  if (!text.IsEmpty()) {
    ReportMarketError(__LINE__, text);
    return 0;
  }
  const int recordSize = RecordSizeOf(list);
  int count = 0;
  // The record count is the int just before the first record.
  if (bytes.size() >= (size_t)CODELIST_RECORDS_OFFSET) memcpy(&count, bytes.data() + CODELIST_RECORDS_OFFSET - 4, 4);
  if (bytes.size() < (size_t)CODELIST_RECORDS_OFFSET || count < 0 || count > 0xFFFF ||
      (long long)count * recordSize > (long long)bytes.size() - CODELIST_RECORDS_OFFSET) {
    CString text;
    text.Format("代码表文件%s长度不符", (LPCSTR)path);
    ReportMarketError(__LINE__, text);
    return 0;
  }
  // Reached only after all size checks, so a refused file leaves the list as it was.
  memcpy(&list->m_info, bytes.data() + 4, sizeof(MarketInfo));
  list->Allocate(count);
  const char* records = bytes.data() + CODELIST_RECORDS_OFFSET;
  for (int i = 0; i < count; ++i) {
    // The sector type serves as scratch for both kinds, since recordSize may be that of either.
    CSectorStockInfo scratch;
    CStockInfo* stock = list->GetStock(i);
    if (stock == nullptr) break;
    // The class tag of the file stays out: the record keeps its own.
    memcpy(reinterpret_cast<BYTE*>(&scratch) + 4, records + (size_t)i * recordSize + 4, recordSize - 4);
    // The scratch was built as a sector record, so for a plain list its tag has to be set to the
    // plain one before CopyFrom sees it.
    if (!list->IsSectorList()) scratch.m_dwClassTag = STOCKINFO_TAG;
    stock->CopyFrom(&scratch);
    list->AddStockKeys(GetCodeText(&scratch.m_code), CString(scratch.m_szName, (int)strnlen(scratch.m_szName, 16)),
                       CString(scratch.m_szPinyin, (int)strnlen(scratch.m_szPinyin, 16)), i);
  }
  return 1;
}

int WriteCodeListFile(CStockList* list) {
  if (list == nullptr) return 0;
  std::string bytes;
  const int version = CODELIST_VERSION;
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(reinterpret_cast<const char*>(&list->m_info), sizeof(MarketInfo));
  const int count = list->m_pStocks ? (int)list->m_pStocks->GetSize() : 0;
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (int i = 0; i < count; ++i) {
    const CStockInfo* stock = list->m_pStocks->GetAt(i);
    // The reader steps through the file with one record size for the whole list, so each record
    // must be of the list's own kind.
    bytes.append(reinterpret_cast<const char*>(stock), stock->IsSector() ? sizeof(CSectorStockInfo) : sizeof(CStockInfo));
  }
  // A list the file already holds is not written again: a station that sends its markets over and
  // over costs no disk write (and no flush) each time.
  const CString path = GetMarketFileName(list, "int");
  std::string stored;
  if (!(ReadFileBytes(path, stored) && stored == bytes) && !WriteFileBytes(path, bytes.data(), bytes.size())) return 0;
  // A list without a stock array still gets its file, with a count of 0, but the result is 0.
  return list->m_pStocks ? 1 : 0;
}

int WriteCodeListOfType(WORD type) { return WriteCodeListFile(GetMarketList(MarketOfType(type))); }

int LoadCodeListFiles(LPCSTR folder) {
  CString search = (folder && *folder) ? CString(folder) : GetMarketFileFolder(MARKET_FOLDER_INITDAT);
  if (!search.IsEmpty() && search[search.GetLength() - 1] != '\\') search += '\\';
  WIN32_FIND_DATA found;
  HANDLE find = FindFirstFile(search + "*.int", &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const CString name(found.cFileName);
      if (name == "." || name == "..") continue;
      const int dot = name.ReverseFind('.');
      // "4352.int" gives 4352; a name that does not start with a number gives 0 and is skipped
      // below.
      const int t = atoi(dot >= 0 ? (LPCSTR)name.Left(dot) : (LPCSTR)name);
      if ((t & 0xFFFF) == 0) continue;
      // The low four bits are dropped for the lookup, so 0x1101 finds the list of market 0x1100; a
      // new list is made with the full type.
      CStockList* list = GetMarketList((WORD)(t & 0xFFF0));
      if (list == nullptr) {
        list = new CStockList((WORD)t);
        if (!AddMarket(list)) {
          delete list;
          continue;
        }
      }
      ReadCodeListFile(list);
      AssignStockTypeIds((WORD)t);
    } while (FindNextFile(find, &found));
    FindClose(find);
  }
  // Runs once after the loop, when the lists have been read, and also when no file was found.
  AddDerivedStockTypes(MARKET_ALL_KINDS);
  return 0;
}

int DeleteStaleMassFile(const CStockList* list) {
  if (list == nullptr) return 1;
  const CString path = GetMarketFileName(list, "fen", TRUE);
  // Stays 0 for a missing, short or unreadable file, which then counts as stale against any real
  // trading date.
  int storedDate = 0;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CodeIndexHead head;
    DWORD read = 0;
    if (ReadFile(file, &head, sizeof head, &read, nullptr) && read == sizeof head) storedDate = head.nValue1;
    // The handle was opened without delete sharing, so DeleteFile would fail while it is open.
    CloseHandle(file);
  }
  if (storedDate != list->m_info.nDate) DeleteFile(path);
  return 1;
}
