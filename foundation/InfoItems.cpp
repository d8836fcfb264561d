/*
 * Works on news lists stored as fixed-size items: checks server list answers, filters items by
 * date or title words, and keeps chosen ones in record files together with a code and a link.
 * LocateInfoItems finds the items in raw data; ParseInfoListAnswer copies them into arrays or date
 * groups, while SearchInfoFiles filters the files of a folder tree and appends the hits to a
 * result file. Parsed lists own their items, but filter results only point into the caller's data.
 * A separate part cuts texts into entries at lettered markers and reports its progress.
 */
#include "foundation/InfoItems.h"

#include <cstring>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoTextEntry.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRoutines.h"
#include "win32/Paths.h"

namespace {

const int kItemSize = (int)sizeof(InfoItem);
const int kHeadSize = 16;
const int kLinkOffset = 32;      // of a list answer
const int kTitleOffset = 160;
const int kPathOffset = 224;
const int kListSizeOffset = 416;
const int kListOffset = 420;

CString Bounded(const char* text, size_t width) {
  return CString(text, (int)strnlen(text, width));
}

bool StartsWith(const BYTE* data, int size, const char* tag) {
  int n = (int)strlen(tag);
  return size >= n && memcmp(data, tag, n) == 0;
}

// The second news-source tag's value is the server's; its data read like untagged data.
bool HasSourceTag(const BYTE* data, int size) {
  return StartsWith(data, size, "zarnet") || StartsWith(data, size, "NewsSend");
}

bool Stopped(volatile int* stop) {
  return stop && (*stop == INFO_STOP_CANCEL || *stop == INFO_STOP_CLOSE);
}

HANDLE OpenShared(LPCSTR path, DWORD disposition) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Other fields are not compared, so two items that differ only there, or in the case of the title,
// count as one.
bool SameItem(const InfoItem& a, const InfoItem& b) {
  return a.nDate == b.nDate && a.nKey2 == b.nKey2 &&
         Bounded(a.szTitle, sizeof a.szTitle).CompareNoCase(Bounded(b.szTitle, sizeof b.szTitle)) == 0;
}

// The "%s" is not filled in: ParseInfoListAnswer compares the template itself with the first part
// of the link, and SearchInfoFiles stores its links in that same form.
LPCSTR KeyTemplateOfKind(int kind) {
  switch (kind) {
    case INFO_KIND_F10: return "%sF10资讯路径";
    case INFO_KIND_TREND: return "%s分时资讯路径";
    case INFO_KIND_SPECIAL: return "%s特色资讯路径";
    case INFO_KIND_AFTER: return "%s盘后资讯路径";
    case INFO_KIND_REPORT: return "%s报表资讯路径";
    default: return nullptr;
  }
}

// Fills the progress record for the piece of n bytes just cut and tells the receiver.
void ReportPiece(const CString& piece, int n, BOOL noTitle, CInfoProgressReceiver* receiver,
                 InfoItem* progress) {
  // nLength still holds the length of the previous piece, so adding it moves the offset to the
  // start of this one.
  progress->nOffset += progress->nLength;
  progress->nLength = n;
  memset(progress->szTitle, 0, sizeof progress->szTitle);
  if (!noTitle) CopyZeroPadded(progress->szTitle, piece.Left(8), 8);
  if (receiver) receiver->OnInfoProgress(progress, kItemSize);
}

// With lead '!', "x!Aone!Btwo" gives the entries "one!B" and "two": the part up to the A marker is
// dropped, a piece keeps the marker that ends it, and what follows the last marker is an entry
// too. Letters are searched in rising order and absent ones skipped, so text without markers
// becomes a single entry.
int SplitAtLetters(const CString& text, char lead, CObArray& entries,
                   CInfoProgressReceiver* receiver, InfoItem* progress) {
  DeleteObjectArray(entries);
  CString rest = text;
  for (char letter = 'A'; letter <= 'Y'; ++letter) {
    const char marker[3] = {lead, letter, 0};
    CString before, after;
    if (!SplitAtMarker(rest, marker, before, after, FALSE, receiver, progress)) continue;
    rest = after;
    if (letter != 'A') AddInfoTextEntry(entries, before.Left(8), before);
  }
  if (!rest.IsEmpty()) {
    if (progress) ReportPiece(rest, rest.GetLength(), FALSE, receiver, progress);
    AddInfoTextEntry(entries, rest.Left(8), rest);
  }
  return (int)entries.GetSize();
}

}  // namespace

const InfoItem* LocateInfoItems(const BYTE* data, int size, int* count) {
  if (count) *count = 0;
  if (!data || size <= 0) return nullptr;
  // For an item size S, 3S bytes hold 3 items from offset 0, 3S + 16 bytes hold 3 items after a
  // head, and 16 bytes hold none. Tagged data must have the head, so 3S is refused there. The
  // result points into data and is valid only as long as data is.
  int offset;
  if (HasSourceTag(data, size)) {
    if (size < kHeadSize || (size - kHeadSize) % kItemSize != 0) return nullptr;
    offset = kHeadSize;
  } else if (size % kItemSize == 0) {
    offset = 0;
  } else if (size >= kHeadSize && (size - kHeadSize) % kItemSize == 0) {
    offset = kHeadSize;
  } else {
    return nullptr;
  }
  if (size == offset) return nullptr;
  if (count) *count = (size - offset) / kItemSize;
  return reinterpret_cast<const InfoItem*>(data + offset);
}

InfoItemRecord* LoadRecordFile520(int* count, LPCSTR path) {
  if (count) *count = 0;
  if (!path || !*path) return nullptr;
  HANDLE file = OpenShared(path, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD length = GetFileSize(file, nullptr);
  if (length == 0) {
    // The handle has to be closed first: it was opened without delete sharing, so DeleteFileA
    // would fail while it is open.
    CloseHandle(file);
    DeleteFileA(path);
    return nullptr;
  }
  if (length == INVALID_FILE_SIZE || length % sizeof(InfoItemRecord) != 0) {
    CloseHandle(file);
    return nullptr;
  }
  const int n = (int)(length / sizeof(InfoItemRecord));
  InfoItemRecord* records = new InfoItemRecord[n];
  DWORD got = 0;
  if (!ReadFile(file, records, length, &got, nullptr) || got != length) {
    CloseHandle(file);
    delete[] records;
    return nullptr;
  }
  CloseHandle(file);
  if (count) *count = n;
  return records;
}

BOOL IsInfoItemInFile(const InfoItem* item, LPCSTR path) {
  if (!item) return FALSE;
  int n = 0;
  InfoItemRecord* records = LoadRecordFile520(&n, path);
  bool found = false;
  for (int i = 0; i < n && !found; ++i) found = SameItem(records[i].item, *item);
  delete[] records;
  return found;
}

// FALSE also stands for an item that is already in the file, so it need not mean a failure. The
// check loads the whole file again for each item appended.
BOOL AppendInfoItem(const InfoItem* item, const CodeInfo* code, LPCSTR part0, LPCSTR part1,
                    LPCSTR part2, LPCSTR part3, LPCSTR path) {
  if (!item || !path || !*path) return FALSE;
  CString link = BuildInfoLink(part0, part1, part2, part3);
  if (IsInfoItemInFile(item, path)) return FALSE;
  HANDLE file = OpenShared(path, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  InfoItemRecord record{};
  record.item = *item;
  if (code) record.code = *code;
  CopyZeroPadded(record.szLink, link, sizeof record.szLink);
  DWORD written = 0;
  bool ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
            WriteFile(file, &record, sizeof record, &written, nullptr) && written == sizeof record;
  CloseHandle(file);
  return ok;
}

// Only for arrays that own their items. Those filled by the two filters point into a buffer, and
// deleting through them would corrupt the heap.
void FreeInfoItems(CPtrArray& items) {
  for (INT_PTR i = 0; i < items.GetSize(); ++i) delete static_cast<InfoItem*>(items[i]);
  items.RemoveAll();
}

void FreeInfoDateGroups(CPtrList& groups) {
  while (!groups.IsEmpty()) {
    InfoDateGroup* group = static_cast<InfoDateGroup*>(groups.RemoveHead());
    FreeInfoItems(group->items);
    delete group;
  }
}

BOOL ParseInfoListAnswer(int kind, int stage, const BYTE* answer, int answerLength,
                         CPtrArray* items, CPtrList* groups, BOOL flag) {
  // Nothing is changed until all checks have passed, so after FALSE the caller's lists are as
  // before. With flag set, both lists may be null and the answer is only checked.
  if ((!items && !groups && !flag) || stage != 4 || !answer || answerLength < kListOffset)
    return FALSE;
  WORD type = 0;
  memcpy(&type, answer, sizeof type);
  if (type != 0x0501 && type != 0x0502) return FALSE;
  CString p0, p1, p2, p3;
  ParseInfoLink(Bounded(reinterpret_cast<const char*>(answer) + kLinkOffset, 128), p0, p1, p2, p3);
  if (p0.IsEmpty()) return FALSE;
  LPCSTR keyTemplate = KeyTemplateOfKind(kind);
  if (!keyTemplate || p0.CompareNoCase(keyTemplate) != 0) return FALSE;
  // The list must lie inside what was received.
  int listSize = 0;
  memcpy(&listSize, answer + kListSizeOffset, sizeof listSize);
  if (listSize <= 0 || listSize > answerLength - kListOffset) return FALSE;
  int count = 0;
  const InfoItem* first = LocateInfoItems(answer + kListOffset, listSize, &count);
  if (!first) return FALSE;
  if (items) {
    FreeInfoItems(*items);
    for (int i = 0; i < count; ++i) items->Add(new InfoItem(first[i]));
  }
  // Only neighbours share a group: dates 5, 5, 7, 5 give three groups. Items with date 0 are left
  // out, though the plain list keeps them. Unlike items, groups is not emptied first.
  if (groups) {
    InfoDateGroup* current = nullptr;
    for (int i = 0; i < count; ++i) {
      if (first[i].nDate == 0) continue;
      InfoItem* copy = new InfoItem(first[i]);
      if (strnlen(copy->szTitle, sizeof copy->szTitle) >= 63) copy->szTitle[62] = 0;
      if (!current || current->nDate != copy->nDate) {
        current = new InfoDateGroup;
        current->nDate = copy->nDate;
        groups->AddTail(current);
      }
      current->items.Add(copy);
    }
  }
  return TRUE;
}

int ParseInfoListText(LPCSTR text, int length, CMapStringToString* map) {
  if (!text || length < 1 || !map) return 0;
  map->RemoveAll();
  CStringArray lines;
  SplitStringByText(CString(text, (int)strnlen(text, length)), "\r\n", lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (!lines[i].IsEmpty()) map->SetAt(lines[i], "");
  return INFO_KIND_REPORT;
}

CString GetInfoItemFileName(const BYTE* body) {
  if (!body) return CString();
  const char* text = reinterpret_cast<const char*>(body);
  // The body starts after the 16-byte head, so the title lies at 144 and the path at 208; the
  // path's 192 bytes end at 400, where the list size begins.
  CString title = Bounded(text + kTitleOffset - 16, 64);
  CString path = Bounded(text + kPathOffset - 16, 192);
  return title + "-" + path.Mid((int)platform::FileNameOffset((LPCSTR)path));
}

BOOL RemoveInfoFile(LPCSTR path, BOOL remove) {
  if (!path || !*path) return FALSE;
  if (remove) {
    if (DeleteFileA(path)) return TRUE;
    WriteErrorReport("DoDavor", "tevanysistextdata", 899, CString(path) + "Cann't Remove!");
    return FALSE;
  }
  // Without remove the file is cut to zero length but stays in place; LoadRecordFile520 deletes
  // such an empty file when it next reads it.
  HANDLE file = OpenShared(path, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BOOL ok = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file);
  CloseHandle(file);
  return ok;
}

// Both ends count: 5 to 9 takes 5 and 9, while 5 to 0 takes nothing. The results point into items,
// which must outlive out; a cancel keeps the hits found so far.
int FilterInfoItemsByDate(const InfoItem* items, int count, CPtrArray& out, int firstDate,
                          int lastDate, HWND, volatile int* stop) {
  if (!items || count <= 0 || (firstDate == 0 && lastDate == 0)) return 0;
  out.RemoveAll();
  for (int i = 0; i < count && !(stop && *stop == INFO_STOP_CANCEL); ++i)
    if (items[i].nDate >= firstDate && items[i].nDate <= lastDate) out.Add((void*)&items[i]);
  return (int)out.GetSize();
}

// A title must contain all the words, in the same case. The early return of 0 leaves out as it
// was.
int FilterInfoItemsByWords(const InfoItem* items, int count, CPtrArray& out,
                           const CStringArray& words, HWND, volatile int* stop) {
  if (!items || count <= 0 || words.GetSize() == 0) return 0;
  out.RemoveAll();
  for (int i = 0; i < count && !(stop && *stop == INFO_STOP_CANCEL); ++i) {
    CString title = Bounded(items[i].szTitle, sizeof items[i].szTitle);
    bool all = true;
    for (INT_PTR w = 0; w < words.GetSize() && all; ++w) all = title.Find(words[w]) >= 0;
    if (all) out.Add((void*)&items[i]);
  }
  return (int)out.GetSize();
}

void SearchInfoFiles(LPCSTR folder, const CStringArray& words, int firstDate, int lastDate,
                     LPCSTR server, LPCSTR pathKey, LPCSTR pathFile, LPCSTR resultFile,
                     LPCSTR extension, HWND status, volatile int* stop) {
  if (Stopped(stop) || !folder) return;
  if (words.GetSize() == 0 && firstDate == 0 && lastDate == 0) return;
  DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  CString base = folder;
  base.Replace('/', '\\');
  base.TrimRight('\\');
  base += '\\';
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(base + "*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    CString name = found.cFileName;
    // Entering these would search the same folders without end. The continue still reaches the
    // loop condition, which fetches the next file.
    if (name == "." || name == "..") continue;
    CString path = base + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      SearchInfoFiles(path, words, firstDate, lastDate, server, pathKey, pathFile, resultFile,
                      extension, status, stop);
      continue;
    }
    int dot = name.ReverseFind('.');
    // The extension is compared with its dot, as in ".dat"; a null one matches no file.
    if (dot < 0 || !extension || name.Mid(dot).CompareNoCase(extension) != 0) continue;
    if (status) SetWindowTextA(status, path);
    std::vector<BYTE> data;
    if (!ReadWholeFile(path, data)) continue;
    int count = 0;
    const InfoItem* items = LocateInfoItems(data.data(), (int)data.size(), &count);
    if (!items) continue;
    CPtrArray selected;
    // The dates count only when no words are given.
    if (words.GetSize() == 0)
      FilterInfoItemsByDate(items, count, selected, firstDate, lastDate, nullptr, stop);
    else
      FilterInfoItemsByWords(items, count, selected, words, nullptr, stop);
    // The hits point into data, so they must be stored before this round ends. Items already in
    // the result file are skipped, so a repeated search adds no doubles.
    for (INT_PTR i = 0; i < selected.GetSize(); ++i)
      AppendInfoItem(static_cast<const InfoItem*>(selected[i]), nullptr, "%s特色资讯路径", server,
                     pathKey, pathFile, resultFile);
  } while (!Stopped(stop) && FindNextFileA(find, &found));
  FindClose(find);
}

BOOL SplitAtMarker(const CString& text, LPCSTR marker, CString& before, CString& after,
                   BOOL noTitle, CInfoProgressReceiver* receiver, InfoItem* progress) {
  // Emptied before text is searched, so before must not be the same string as text.
  before.Empty();
  int at = text.Find(marker ? marker : "");
  if (at < 0) {
    after = text;
    return FALSE;
  }
  const int n = at + (int)strlen(marker ? marker : "");
  before = text.Left(n);
  after = text.Mid(n);
  if (progress) {
    // An offset of 0 marks the first cut, which sets the start and is not reported. In
    // "x!Aone!Btwo" it becomes 3; then "one!B" is reported at 3 with length 5, and the rest "two"
    // at 8 with length 3.
    if (progress->nOffset == 0) {
      progress->nOffset = n;
      return TRUE;
    }
    ReportPiece(before, n, noTitle, receiver, progress);
  }
  return TRUE;
}

void SplitMarkedText(const CString& text, CObArray* entries, CInfoProgressReceiver* receiver,
                     LPCSTR sourcePath) {
  InfoItem progress{};
  if (sourcePath) {
    CString path = sourcePath;
    CopyZeroPadded(progress.szFileName, path.Mid((int)platform::FileNameOffset((LPCSTR)path)),
                   sizeof progress.szFileName);
  }
  CObArray scratch;
  // Without entries the pieces go to scratch, so the receiver still gets its progress, and they
  // are deleted below.
  SplitAtLetters(text, '!', entries ? *entries : scratch, receiver, &progress);
  DeleteObjectArray(scratch);
}

int SplitMarkedText(const CString& text, CObArray& entries) {
  return SplitAtLetters(text, '`', entries, nullptr, nullptr);
}
