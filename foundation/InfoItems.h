#pragma once
// Information lists: item arrays from list answers and local information files, date groups, item
// files of favourites, user lists and search results, and the splitting of marked texts.
#include "foundation/InfoRecords.h"

// Items of one date, in list order (InfoItem copies owned by the group).
struct InfoDateGroup {
  int nDate = 0;
  CPtrArray items;
};

// Told of each piece a marked text is cut into (the record describes the piece's range).
class CInfoProgressReceiver {
public:
  virtual ~CInfoProgressReceiver() = default;
  virtual void OnInfoProgress(const InfoItem* record, int size) = 0;
};

// First item of list data (16-byte head or none), or null when the size fits neither layout.
const InfoItem* LocateInfoItems(const BYTE* data, int size, int* count);

// Whole records of an item file (delete[] by the caller); an empty file is deleted, a file of a
// length that is no multiple of the record is left alone and gives null.
InfoItemRecord* LoadRecordFile520(int* count, LPCSTR path);
BOOL IsInfoItemInFile(const InfoItem* item, LPCSTR path);
// Appends item, code and link unless the file already holds the item.
BOOL AppendInfoItem(const InfoItem* item, const CodeInfo* code, LPCSTR part0, LPCSTR part1,
                    LPCSTR part2, LPCSTR part3, LPCSTR path);

// Information kinds of list answers, each bound to its key template.
enum { INFO_KIND_F10 = 80, INFO_KIND_TREND = 96, INFO_KIND_SPECIAL = 101, INFO_KIND_AFTER = 105,
       INFO_KIND_REPORT = 130 };
// Takes a complete (stage 4) list answer of types 0x0501/0x0502 of answerLength bytes. Items go
// into the array (InfoItem copies, the old ones freed), dated items into date groups appended to
// the list. With only the flag the answer is just checked.
BOOL ParseInfoListAnswer(int kind, int stage, const BYTE* answer, int answerLength,
                         CPtrArray* items, CPtrList* groups, BOOL flag);
void FreeInfoItems(CPtrArray& items);
void FreeInfoDateGroups(CPtrList& groups);

// Each CR LF line becomes a key; 130 or 0.
int ParseInfoListText(LPCSTR text, int length, CMapStringToString* map);
// "title-name" of an answer body (the answer from offset 16).
CString GetInfoItemFileName(const BYTE* body);
// Deletes the file, or empties it with remove 0. 0 when that fails.
BOOL RemoveInfoFile(LPCSTR path, BOOL remove);

// Stop flag values that end a search or filter.
enum { INFO_STOP_CANCEL = 3, INFO_STOP_CLOSE = 4 };
void SearchInfoFiles(LPCSTR folder, const CStringArray& words, int firstDate, int lastDate,
                     LPCSTR server, LPCSTR pathKey, LPCSTR pathFile, LPCSTR resultFile,
                     LPCSTR extension, HWND status, volatile int* stop);
int FilterInfoItemsByDate(const InfoItem* items, int count, CPtrArray& out, int firstDate,
                          int lastDate, HWND unused, volatile int* stop);
int FilterInfoItemsByWords(const InfoItem* items, int count, CPtrArray& out,
                           const CStringArray& words, HWND unused, volatile int* stop);

// Cuts the text after the marker: before keeps the marker. 0 when the marker is missing.
BOOL SplitAtMarker(const CString& text, LPCSTR marker, CString& before, CString& after,
                   BOOL noTitle, CInfoProgressReceiver* receiver, InfoItem* progress);
// Pieces at "!A" ... "!Y", each told to the receiver; the entries array gets one per piece.
void SplitMarkedText(const CString& text, CObArray* entries, CInfoProgressReceiver* receiver,
                     LPCSTR sourcePath);
// The same at "`A" ... "`Y", without progress; the number of entries.
int SplitMarkedText(const CString& text, CObArray& entries);
