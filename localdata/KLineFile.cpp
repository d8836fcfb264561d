#include "localdata/KLineFile.h"

#include "foundation/PackedDate.h"
#include "localdata/DataBuffer.h"
#include "localdata/FuturesFileCode.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/StoreFile.h"
#include "market/MarketTable.h"
#include "win32/KeptFolders.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

CString KLinePath(const KLinePeriodBlock* block) {
  SHORT multiplier = block->nMultiplier;
  CodeInfo fileCode;
  if (MapFuturesFileCode(block->code, &fileCode)) {
    // A contract's bars are kept under its file code; a tree written before the mapping (the
    // sample, a station's) still has them under the contract's own code.
    const CString mapped = GetLocalDataFileName(&fileCode, block->wPeriodCode, NAME_NORMAL, "", &multiplier);
    if (!mapped.IsEmpty() && GetFileAttributes(mapped) != INVALID_FILE_ATTRIBUTES) return mapped;
  }
  return GetLocalDataFileName(&block->code, block->wPeriodCode, NAME_NORMAL, "", &multiplier);
}

// Opens a K-line file for reading only, its record count in n; INVALID_HANDLE_VALUE when it is
// missing or is not a positive number of whole records (refused in the run log). The size comes
// from the open handle, not from a second look by name.
HANDLE OpenKLineFile(const CString& path, int& n) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE || size == 0 || size % sizeof(KLineRecord) != 0 || size > 0x7FFFFFFF) {
    if (size != 0 && size != INVALID_FILE_SIZE) ReportRefusedFile("DiVadu", __LINE__, path, "not whole K-line records: not read");
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  n = (int)(size / sizeof(KLineRecord));
  return file;
}

// Reads `count` records at `first` into `out`, straight from the file; the records read (fewer
// when the file was cut meanwhile).
int ReadRecordsAt(HANDLE file, int first, int count, std::vector<KLineRecord>& out) {
  out.resize(count);
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)first * (LONGLONG)sizeof(KLineRecord);
  DWORD read = 0;
  if (count <= 0 || !SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
      !ReadFile(file, out.data(), (DWORD)(count * sizeof(KLineRecord)), &read, nullptr))
    read = 0;
  out.resize(read / sizeof(KLineRecord));
  return (int)out.size();
}

// Runs the builder with the multiplier set to 1 for modes that never merge.
KLineHolder* BuildUnmerged(std::vector<KLineRecord>& records, KLinePeriodBlock* block, int mode, int param) {
  const SHORT saved = block->nMultiplier;
  if (mode != 1) block->nMultiplier = 1;
  KLineHolder* holder = GetHisDataRecords(records, block, mode, param);
  block->nMultiplier = saved;
  return holder;
}

}  // namespace

bool IsKLineRequestSized(const RequestHead* request) {
  // The period block lies at 20..39: only a count of units that reaches past it says the request
  // holds it. A zero or negative count promises 20 or 28 bytes, too few for the block.
  SHORT count;
  memcpy(&count, reinterpret_cast<const BYTE*>(request) + 16, 2);
  return count > 0 && count * 8 >= (int)sizeof(KLinePeriodBlock);
}

KLineHolder* LoadLocalKLines(const RequestHead* request, KLinePeriodBlock* block, int mode, int param) {
  if (request == nullptr || block == nullptr || !IsKLineRequestSized(request)) return nullptr;
  if (mode < 0 || mode > 2 || (mode == 2 && block->wSkipCount != 0)) return nullptr;
  int n = 0;
  HANDLE file = OpenKLineFile(KLinePath(block), n);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  const int skip = block->wSkipCount;
  const int want = block->wWantCount;
  if (mode != 1 && skip >= n) {
    CloseHandle(file);
    return nullptr;
  }
  // The thread's records of its last read: unmerged, they become the builder's result, and this
  // takes the builder's old memory, so a job reading stock after stock neither copies nor allocates.
  thread_local std::vector<KLineRecord> records;
  if (mode != 0)
    ReadRecordsAt(file, 0, n, records);
  else if (n < skip + want)
    ReadRecordsAt(file, 0, n - skip, records);
  else
    ReadRecordsAt(file, n - skip - want, want, records);
  CloseHandle(file);
  if (records.empty()) return nullptr;
  KLineHolder* holder = BuildUnmerged(records, block, mode, param);
  return holder && holder->nCount > 0 ? holder : nullptr;
}

KLineHolder* ReadLocalKLines(const RequestHead* source, int chartPeriod) {
  if (source == nullptr) return nullptr;
  KLineRequest request{};
  request.head.wType = PACKET_KLINE;
  request.nCount = 3;
  SHORT multiplier = 1;
  WORD period = PERIOD_DAY;
  if (chartPeriod != 0 && !GetPeriodInfo(chartPeriod, &multiplier, &period)) return nullptr;
  request.block.nMultiplier = multiplier;
  request.block.wPeriodCode = period;
  memcpy(&request.block.code, reinterpret_cast<const BYTE*>(source) + 20, sizeof(CodeInfo));
  return LoadLocalKLines(&request.head, &request.block, 1, 0);
}

namespace {

// The answer to a K-line request, read into the memory `room` gives for its size (null: none):
// the head, the count, and the file's bars cut to the answer's 32 bytes, read a batch at a time
// straight from the file. Answers never merge and take no ex-rights: the bars go as they are.
template <class Room, class Fit>
BOOL ReadKLineAnswer(const RequestHead* request, Room room, Fit fit) {
  if (request == nullptr || !IsKLineRequestSized(request)) return FALSE;
  KLinePeriodBlock block;
  memcpy(&block, reinterpret_cast<const BYTE*>(request) + 20, sizeof block);
  if (block.wWantCount == 0 || block.wSkipCount != 0) return FALSE;
  // An asker that merges base bars itself gets them from the base period's file, whatever its
  // multiplier (a week asks for days, 15 minutes for five-minute bars).
  WORD option;
  memcpy(&option, reinterpret_cast<const BYTE*>(request) + offsetof(KLineRequest, wOption), sizeof option);
  if ((option & KLINE_OPTION_BASE_BARS) && block.wPeriodCode != PERIOD_SECONDS) block.nMultiplier = 1;
  if ((GetServerOptionWord() & 0x2000) && !IsLocalPeriodSupported(block.nMultiplier)) return FALSE;
  const CString path = KLinePath(&block);
  // The file goes whole into a buffer the thread keeps (grown, never cleared or shrunk). Each
  // record's answer part is then copied behind the head: the answer's memory is taken at its final
  // size and every byte of it written.
  thread_local std::vector<unsigned char> fileRoom(2048 * sizeof(KLineRecord));
  // No day file comes near 1 GB: one that would is refused as a cut one.
  constexpr size_t kLimit = 0x40000000;
  size_t fileBytes = 0;
  if (!platform::ReadFileIntoRoom(std::string_view((LPCSTR)path, (size_t)path.GetLength()), fileRoom, fileBytes, kLimit) ||
      fileBytes == 0)
    return FALSE;
  if (fileBytes == kLimit || fileBytes % sizeof(KLineRecord) != 0) {
    ReportRefusedFile("DiVadu", __LINE__, path, "not whole K-line records: not read");
    return FALSE;
  }
  const int count = (int)(fileBytes / sizeof(KLineRecord));
  const size_t answerBytes = sizeof(KLineAnswerHead) + (size_t)KLINE_ANSWER_RECORD_SIZE * count;
  BYTE* out = room(answerBytes);
  if (out == nullptr) return FALSE;
  BYTE* records = out + sizeof(KLineAnswerHead);
  for (int i = 0; i < count; ++i)
    memcpy(records + (size_t)i * KLINE_ANSWER_RECORD_SIZE, &fileRoom[(size_t)i * sizeof(KLineRecord)], KLINE_ANSWER_RECORD_SIZE);
  fit(answerBytes);
  KLineAnswerHead head;
  head.head = *request;
  head.head.wType = PACKET_KLINE;
  head.nCount = count;
  memcpy(out, &head, sizeof head);
  return TRUE;
}

}  // namespace

BOOL BuildKLineAnswer(const RequestHead* request, std::vector<BYTE>& answer) {
  // A buffer kept from the last answer is reused without being cleared first: every byte of the
  // new answer is written.
  const auto room = [&answer](size_t bytes) {
    answer.resize(bytes);
    return answer.data();
  };
  const BOOL ok = ReadKLineAnswer(request, room, [&answer](size_t bytes) { answer.resize(bytes); });
  if (!ok) answer.clear();
  return ok;
}

BOOL BuildKLineAnswer(const RequestHead* request, CDataBuffer& answer) {
  const auto room = [&answer](size_t bytes) {
    return bytes <= 0x7FFFFFFF && answer.Alloc((int)bytes) ? answer.Data : nullptr;
  };
  // The block stays as taken; its length says how much of it is the answer.
  const BOOL ok = ReadKLineAnswer(request, room, [&answer](size_t bytes) { answer.Length = (int)bytes; });
  if (!ok) answer.Free();
  return ok;
}

BOOL ReadKLineFile(LPCSTR path, std::vector<KLineRecord>& records) {
  records.clear();
  int n = 0;
  HANDLE file = OpenKLineFile(path, n);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const bool ok = ReadRecordsAt(file, 0, n, records) == n;
  CloseHandle(file);
  if (!ok) records.clear();
  return ok;
}

BOOL WriteKLineFile(LPCSTR path, const KLineRecord* records, int count) {
  if (records == nullptr || count <= 0) return FALSE;
  CDiskLock lock;
  if (WriteFileWhole(path, records, sizeof(KLineRecord) * (size_t)count)) return TRUE;
  return GetLastError() == ERROR_PATH_NOT_FOUND && RemakeFolderOf(path) &&
         WriteFileWhole(path, records, sizeof(KLineRecord) * (size_t)count);
}

int MergeKLinePeriod(KLineRecord* records, int count, int minutesPerBar, WORD marketType) {
  if (records == nullptr || count <= 0 || minutesPerBar <= 0) return 0;
  auto bucket = [&](const KLineRecord& r) {
    const CTime t = PackedDateToTime((UINT)r.nTime % 100000000u);
    const int minute = t.GetTime() == 0 ? -61 : t.GetHour() * 60 + t.GetMinute();
    return (MinuteToTradingIndex(marketType, minute) + minutesPerBar - 1) / minutesPerBar;
  };
  int bars = 1;
  int current = bucket(records[0]);
  for (int i = 1; i < count; ++i) {
    const KLineRecord& r = records[i];
    const int b = bucket(r);
    KLineRecord& bar = records[bars - 1];
    if (b == current) {
      bar.nTime = r.nTime;
      bar.nClose = r.nClose;
      bar.nVolume += r.nVolume;
      if (r.nHigh > bar.nHigh) bar.nHigh = r.nHigh;
      if (r.nLow < bar.nLow) bar.nLow = r.nLow;
    } else {
      KLineRecord next = r;
      records[bars++] = next;
      current = b;
    }
  }
  return bars;
}

int PeriodCodeToMinutes(int periodCode) {
  switch (periodCode) {
    case 16:
    case 32: return 1440;
    case 48: return 5;
    case 64: return 15;
    case 80: return 30;
    case 96: return 60;
    case 112: return 120;
    case 128: return 10080;
    case 144: return 43200;
    default: return periodCode;
  }
}

void ScaleKLineAmounts(KLineRecord* records, int count, double divisor) {
  if (records == nullptr || count <= 0) return;
  const double factor = 1.0 / divisor;
  for (int i = 0; i < count; ++i) records[i].nAmount = (int)(records[i].nAmount * factor);
}
