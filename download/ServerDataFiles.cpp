/*
 * Turns server answers into local files by three entry points, WriteHistoryBars,
 * WriteCurrentDayBars and SaveReceivedFile, which bound the announced length by the bytes received
 * and give 1 only after a successful write. The two bar writers share AnswerBars for decoding and
 * GetServerBarFileName for the target; one merges with the bars on disk, the other replaces them.
 * SaveReceivedFile fills the owner's download folder file by file, and CopyCurrentDayFiles must
 * run after those files have arrived. No state is kept here between calls: folders, layout flags
 * and status lines come from the CServerDataOwner, and the files on disk link one step to the
 * next.
 */
#include "download/ServerDataFiles.h"

#include <algorithm>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "localdata/PacketField.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "market/MarketType.h"

namespace {

// Divisors for the size checks in CheckCurrentDayFiles; kRealRecord also turns the size of "real"
// into a number of stocks for the tick file.
constexpr int kRealRecord = 112, kStockInfoRecord = 712, kInitInfoRecord = 32, kOtherRecord = 24;
constexpr int kTickBlock = 14008;
// Of the 170 head bytes the first 120 and the last 2, the entry count at offset 168, survive
// compaction; the 48 between them are dropped.
constexpr int kTrendHead = 170, kTrendKept = 120, kTrendEntry = 20;

// The nine files of a market's current-day set, in the order the list takes them.
const char* const kDayKinds[] = {"real", "tick", "trend", "stockinfo", "bourseinfo", "initinfo", "other", "cdp", "broker"};

// The code text may fill its array without a terminating zero, so its length is bounded by the
// array size.
CString CodeShown(const CodeInfo& code) { return CString(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode)); }

// The data of a bar answer: its length bounded by what was received. Null when the answer is
// shorter than its head or announces more than it holds.
const BYTE* BarData(const BYTE* answer, int received, int* length) {
  *length = 0;
  if (!answer || received < SERVER_ANSWER_DATA_AT) return nullptr;
  const int announced = Field<int>(answer, SERVER_ANSWER_LENGTH_AT);
  // The announced length is compared with what remains after the head, not added to it, so a huge
  // value cannot overflow. With 1026 bytes received, 1000 is accepted and 1001 refused.
  if (announced <= 0 || announced > SERVER_ANSWER_MAX_DATA || announced > received - SERVER_ANSWER_DATA_AT) return nullptr;
  *length = announced;
  return answer + SERVER_ANSWER_DATA_AT;
}

bool IsBarPeriod(DWORD period) {
  return period == SERVER_PERIOD_DAY || period == SERVER_PERIOD_MIN5 || period == SERVER_PERIOD_MIN1;
}

// The folder must already end with a backslash, since none is put in. The extension is the type in
// hex: kind "real" and type 0x1100 end in "-real.1100".
CString DayFileName(const CString& folder, WORD marketType, const char* kind) {
  char market[64];
  GetMarketFolderName(marketType, market, sizeof market);
  CString name;
  name.Format("%s%s-%s.%hx", (LPCSTR)folder, market, kind, marketType);
  return name;
}

bool Exists(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

char* GetMarketFolderName(WORD marketType, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  // Clearing the buffer and copying at most size - 1 bytes keeps the text terminated even when the
  // name is cut. Returning the buffer lets callers use the call inside an expression.
  memset(buffer, 0, (size_t)size);
  const CString name = GetMarketDisplayName(marketType);
  strncpy(buffer, name, (size_t)size - 1);
  return buffer;
}

BOOL MergeBars(std::vector<KLineRecord>& out, const KLineRecord* old, int oldCount, const KLineRecord* block,
               int blockCount) {
  if (!old || !block || oldCount <= 0 || blockCount <= 0) return FALSE;
  // Only the block's two ends are compared; the order of the bars between them is the caller's
  // duty.
  const int first = block[0].nTime, last = block[blockCount - 1].nTime;
  if (last < first) return FALSE;
  std::vector<KLineRecord> merged;
  merged.reserve((size_t)oldCount + (size_t)blockCount);
  // Old times 1, 2, 3, 5, 6 and a block 3, 4, 5 give 1, 2, then the block, then 6. An old bar
  // inside the span goes even if the block has no bar for its time: 1, 2, 3, 4 with block 2, 4
  // becomes 1, 2, 4.
  int i = 0;
  while (i < oldCount && old[i].nTime < first) merged.push_back(old[i++]);
  merged.insert(merged.end(), block, block + blockCount);
  while (i < oldCount && old[i].nTime <= last) ++i;
  merged.insert(merged.end(), old + i, old + oldCount);
  out.swap(merged);
  return TRUE;
}

bool IsPlainFileName(const char* name, int length) {
  if (!name || length <= 0 || length >= SERVER_FILE_NAME_SIZE) return false;
  // These calls read up to a terminating zero, so the name must be terminated as well as have the
  // given length.
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strstr(name, "..")) return false;
  for (int i = 0; i < length; ++i) {
    // The cast to BYTE keeps bytes from 0x80 up, as in Chinese names, from turning negative and
    // being refused as control characters.
    const BYTE c = (BYTE)name[i];
    // Separators are refused even as the trail byte of a double-byte character: stricter than
    // the file system, never looser.
    if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      return false;
  }
  // Windows drops blanks and dots at the end of a name, so "a.txt." would land on "a.txt". The
  // length is above zero here, which makes the index valid.
  return name[length - 1] != ' ' && name[length - 1] != '.';
}

// The first loop takes the letters and digits, the second accepts only blanks or zeros up to the
// end of the array. "600000" passes, "60 00" fails on the digits after the blank, and an empty
// text fails. Both loops stop at the array size, so no terminator is needed.
bool IsPlainCodeText(const CodeInfo& code) {
  int i = 0;
  const int size = (int)sizeof code.szCode;
  for (; i < size && code.szCode[i] && code.szCode[i] != ' '; ++i) {
    const char c = code.szCode[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  if (i == 0) return false;
  for (; i < size; ++i)
    if (code.szCode[i] != ' ' && code.szCode[i] != 0) return false;
  return true;
}

CString GetServerBarFileName(const CodeInfo& code, DWORD period, const CString& afterClosePath) {
  // The code text becomes part of a path, so it is checked before any name is built; callers take
  // the empty result as a refusal.
  if (!IsPlainCodeText(code)) return CString();
  CString folder;
  if (!afterClosePath.IsEmpty()) {
    char market[64];
    folder = afterClosePath;
    if (folder.Right(1) != "\\") folder += "\\";
    folder += GetMarketFolderName(code.wMarketType, market, sizeof market);
    folder += "\\";
  }
  const SHORT one = 1;
  switch (period) {
    case SERVER_PERIOD_DAY:
      return GetLocalDataFileName(&code, 16, NAME_STANDARD, folder, nullptr);
    case SERVER_PERIOD_MIN5:
      return GetLocalDataFileName(&code, 48, NAME_STANDARD, folder, nullptr);
    case SERVER_PERIOD_MIN1:
      return GetLocalDataFileName(&code, 192, NAME_STANDARD, folder, &one);
    case SERVER_PERIOD_TREND:
      return GetLocalDataFileName(&code, DATA_TREND_DAYS, NAME_STANDARD, folder, nullptr);
    default:
      return CString();
  }
}

namespace {

// The answer's code, period and bar bytes; null when it has none or is only passed on (forwarded).
const BYTE* AnswerBars(CServerDataOwner* owner, const BYTE* answer, int received, CodeInfo* code, DWORD* period,
                       int* length) {
  if (!owner || !answer || received < (int)sizeof(ServerDataAnswer)) return nullptr;
  const ServerDataAnswer head = Field<ServerDataAnswer>(answer, 0);
  *code = head.code;
  // Code and status are handled before the length is looked at, so a forwarded answer still shows
  // its code. The null return makes both bar writers stop without touching a file.
  if (owner->IsForwarding()) {
    owner->ShowStatus(0, CodeShown(*code));
    return nullptr;
  }
  *period = head.wPeriod;
  return BarData(answer, received, length);
}

}  // namespace

int WriteHistoryBars(CServerDataOwner* owner, const BYTE* answer, int received) {
  CodeInfo code{};
  DWORD period = 0;
  int length = 0;
  const BYTE* data = AnswerBars(owner, answer, received, &code, &period, &length);
  if (!data || !IsBarPeriod(period)) return 0;
  // Bytes after the last full record are ignored, and a block shorter than one record writes
  // nothing.
  const int count = length / (int)sizeof(KLineRecord);
  if (count <= 0) return 0;
  const CString path = GetServerBarFileName(code, period, owner->GetAfterClosePath());
  if (path.IsEmpty()) return 0;
  // The block is copied out of the answer: its bars need not be aligned there.
  std::vector<KLineRecord> block((size_t)count);
  memcpy(block.data(), data, (size_t)count * sizeof(KLineRecord));
  std::vector<KLineRecord> old, merged;
  const ULONGLONG size = GetFileSize(path);
  // Old bars count only if the file is a whole number of records and can be read. With a missing
  // or empty file, or one of an odd size, the block is written alone.
  const BOOL whole = size > 0 && size % sizeof(KLineRecord) == 0 && ReadKLineFile(path, old);
  const std::vector<KLineRecord>* written = &block;
  if (whole && !old.empty()) {
    // A merge that fails leaves the file as it was.
    if (!MergeBars(merged, old.data(), (int)old.size(), block.data(), count) || merged.empty()) return 0;
    written = &merged;
  }
  if (!WriteKLineFile(path, written->data(), (int)written->size())) return 0;
  owner->ShowStatus(0, path);
  owner->ShowStatus(1, CodeShown(code));
  return 1;
}

int WriteCurrentDayBars(CServerDataOwner* owner, const BYTE* answer, int received) {
  CodeInfo code{};
  DWORD period = 0;
  int length = 0;
  const BYTE* data = AnswerBars(owner, answer, received, &code, &period, &length);
  if (!data || !(IsBarPeriod(period) || period == SERVER_PERIOD_TREND)) return 0;
  const CString path = GetServerBarFileName(code, period, owner->GetAfterClosePath());
  if (path.IsEmpty()) return 0;
  // The conversions change the bytes, so they work on a copy and leave the received answer alone.
  // A failed compaction returns before the target file is touched.
  std::vector<BYTE> bytes(data, data + length);
  if (owner->IsSunLinuxLayout()) SwapBarWords(bytes.data(), (int)bytes.size());
  if (period == SERVER_PERIOD_TREND && owner->IsBigTrendLayout()) {
    std::vector<BYTE> compact;
    if (!CompactTrendRecords(bytes.data(), (int)bytes.size(), compact)) return 0;
    bytes.swap(compact);
  }
  CreatePathFolders(path, FALSE);
  if (!WriteFileWhole(path, bytes.data(), bytes.size())) return 0;
  owner->ShowStatus(0, path);
  owner->ShowStatus(1, CodeShown(code));
  return 1;
}

int SaveReceivedFile(CServerDataOwner* owner, const BYTE* answer, int received) {
  if (!owner || !answer || received < SERVER_FILE_DATA_AT) return 0;
  const int length = Field<int>(answer, SERVER_ANSWER_LENGTH_AT);
  // The data starts after the 256-byte name field, at 26 + 256 = 282, so an answer of 382 bytes
  // can carry at most 100 bytes of file.
  if (length <= 0 || length > SERVER_ANSWER_MAX_DATA || length > received - SERVER_FILE_DATA_AT) return 0;
  const char* field = reinterpret_cast<const char*>(answer + SERVER_FILE_NAME_AT);
  // A name field without a terminator gives the full 256 here, which the length test below
  // refuses.
  const int nameLength = (int)strnlen(field, SERVER_FILE_NAME_SIZE);
  const CString name(field, nameLength);
  if (owner->IsForwarding()) {
    owner->ShowStatus(0, name);
    return 0;
  }
  // The name is the server's: it may only name a file directly in the download folder.
  if (nameLength >= SERVER_FILE_NAME_SIZE || !IsPlainFileName(name, nameLength)) {
    owner->ShowStatus(0, "文件名无效，已忽略: " + name);
    return 0;
  }
  const CString folder = owner->GetDownloadFolder();
  CreatePathFolders(folder, TRUE);
  if (!WriteFileWhole(folder + name, answer + SERVER_FILE_DATA_AT, (size_t)length)) return 0;
  owner->ShowStatus(0, name);
  return 1;
}

void AddFileNameToList(CStringArray& names, const CString& path) {
  const int slash = path.ReverseFind('\\');
  names.Add(slash >= 0 ? path.Mid(slash + 1) : path);
}

ULONGLONG GetFileSize(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 give 4294967296.
  return ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

BOOL CheckCurrentDayFiles(const CString& folder, WORD marketType, CStringArray& names, ULONGLONG* realSize,
                          CString* tickName) {
  CString paths[9];
  for (int i = 0; i < 9; ++i) paths[i] = DayFileName(folder, marketType, kDayKinds[i]);
  // Handed back before the checks, so it is set even on FALSE; the list and the size of "real" are
  // set only once the six required files exist.
  if (tickName) *tickName = paths[1];
  // real, bourseinfo, trend, stockinfo, initinfo and other must be there.
  for (int k : {0, 4, 2, 3, 5, 6})
    if (!Exists(paths[k])) return FALSE;
  names.RemoveAll();
  for (const CString& path : paths) AddFileNameToList(names, path);
  const ULONGLONG real = GetFileSize(paths[0]);
  if (realSize) *realSize = real;
  const ULONGLONG stockInfo = GetFileSize(paths[3]), initInfo = GetFileSize(paths[5]), other = GetFileSize(paths[6]);
  // Sizes must be whole numbers of records: a "real" file of 224 bytes holds two and passes, 230
  // fails. "trend" need only be non-empty, and "bourseinfo" need only exist.
  return real > 0 && real % kRealRecord == 0 && GetFileSize(paths[2]) > 0 && stockInfo > 0 &&
         stockInfo % kStockInfoRecord == 0 && initInfo > 0 && initInfo % kInitInfoRecord == 0 && other > 0 &&
         other % kOtherRecord == 0;
}

BOOL CreateEmptyTickFile(ULONGLONG realSize, const CString& tickName) {
  const ULONGLONG stocks = realSize / kRealRecord;
  // One block a stock: a market's real file never names a million stocks.
  if (stocks > 1000000) return FALSE;
  std::vector<BYTE> blocks((size_t)stocks * kTickBlock, 0);
  // Each block is zero except for a 32-bit -1 at its offset 4. A "real" size of 224 means two
  // stocks, a file of 28016 bytes and the marks at 4 and 14012.
  for (ULONGLONG i = 0; i < stocks; ++i) {
    const int minusOne = -1;
    memcpy(blocks.data() + i * kTickBlock + 4, &minusOne, 4);
  }
  return WriteFileWhole(tickName, blocks.data(), blocks.size());
}

int CopyCurrentDayFiles(CServerDataOwner* owner, const CString& currentDayPath, WORD marketType) {
  if (!owner) return 0;
  const CString folder = owner->GetDownloadFolder();
  CStringArray names;
  ULONGLONG realSize = 0;
  CString tick;
  if (!CheckCurrentDayFiles(folder, marketType, names, &realSize, &tick)) {
    char market[64];
    CString text;
    text.Format("[%s] 文件下载不完整，需要重新下载...", GetMarketFolderName(marketType, market, sizeof market));
    owner->ShowStatus(0, text);
    owner->Say(text);
    return 0;
  }
  // Needs the size found by the check, and must come before the copy loop, which then takes the
  // tick file along with the others.
  CreateEmptyTickFile(realSize, tick);
  owner->ShowStatus(0, "复制文件...");
  if (names.GetSize() == 0) {
    owner->ShowStatus(0, "没有下载完成");
    return 0;
  }
  CString target = currentDayPath;
  // An empty path stays empty; a lone backslash would mean the root of the current drive.
  if (!target.IsEmpty() && target.Right(1) != "\\") target += "\\";
  CreatePathFolders(target, TRUE);
  int copied = 0;
  for (int i = 0; i < names.GetSize(); ++i) {
    const CString from = folder + names[i];
    // "tick", "cdp" and "broker" are listed without being required, so a missing one is passed
    // over and not counted.
    if (!Exists(from)) continue;
    // Each file goes over whole: a copy cut short leaves the old one.
    std::vector<BYTE> bytes;
    if (ReadWholeFile(from, bytes) && WriteFileWhole(target + names[i], bytes.data(), bytes.size())) ++copied;
  }
  // With fewer than six copies the downloaded files stay where they are, so the manual copy the
  // message asks for remains possible.
  if (copied >= 6) {
    for (int i = 0; i < names.GetSize(); ++i) DeleteFile(folder + names[i]);
    return 1;
  }
  owner->ShowStatus(0, "文件复制错误，请手工复制！");
  return 0;
}

// A record with two entries shrinks from 170 + 40 = 210 bytes to 122 + 40 = 162. On FALSE the
// output may already hold earlier records, so the caller must discard it; no data at all gives
// TRUE and an empty output.
BOOL CompactTrendRecords(const BYTE* data, int length, std::vector<BYTE>& out) {
  out.clear();
  int at = 0;
  while (data && at < length) {
    if (length - at < kTrendHead) return FALSE;
    const int entries = Field<WORD>(data, at + 168);
    const long long whole = kTrendHead + (long long)kTrendEntry * entries;
    if (whole > length - at) return FALSE;
    out.insert(out.end(), data + at, data + at + kTrendKept);
    out.insert(out.end(), data + at + 168, data + at + 170);
    out.insert(out.end(), data + at + kTrendHead, data + at + whole);
    // The step is at least the 170-byte head, even for a record without entries, so the loop
    // always ends.
    at += (int)whole;
  }
  return TRUE;
}

void SwapBarWords(BYTE* data, int length) {
  if (!data) return;
  // In each unit bytes 0 to 31 are swapped word by word, 12 34 56 78 becoming 78 56 34 12, and the
  // last 8 stay. A tail under 40 bytes is left alone: of 100 bytes, the final 20.
  for (int unit = 0; unit + 40 <= length; unit += 40)
    for (int word = 0; word < 8; ++word) std::reverse(data + unit + 4 * word, data + unit + 4 * word + 4);
}
