#pragma once
// The memo book of one stock on disk: "Memo\<code>\<code>.idx" holds the entry records one after
// the other, each entry's text is "Memo\<code>\<creation time>.cnt". The empty code is the
// "default" book.
#include <vector>

#include "mfc/Afx.h"

#pragma pack(push, 1)
// One entry of a memo index file.
struct MemoEntryRecord {
  BYTE reserved0[2];
  BYTE state;  // on disk 0; in memory MEMO_SAVED, MEMO_CHANGED or MEMO_NEW
  BYTE reserved1[2];
  char title[190];  // zero-terminated; the browser keeps at most kMemoTitleBytes
  int date;         // YYYYMMDD
  int created;      // seconds since 1970; names the content file
  BYTE reserved2[132];
};
#pragma pack(pop)
static_assert(sizeof(MemoEntryRecord) == 335);

enum : BYTE { MEMO_SAVED = 0, MEMO_CHANGED = 1, MEMO_NEW = 0xFF };
constexpr int kMemoTitleBytes = 64;
// A content above this size is not read whole into the editor.
constexpr DWORD kMemoMaxContentBytes = 16 * 1024 * 1024;

// The book's name for a code: its first 6 characters up to a blank or NUL; "default" for none.
// Characters a folder name may not hold make the code unusable (empty result, no book).
CString MemoBookName(const char* code, int length = 6);
// "Memo\<book>\" under the program folder.
CString MemoBookFolder(const CString& book);
CString MemoIndexPath(const CString& book);
CString MemoContentPath(const CString& book, int created);

// The whole records of the index (a partial record at the end is left out and the file kept as
// "<index>.damaged" before the book is written again). FALSE when the index is missing.
BOOL LoadMemoIndex(const CString& book, std::vector<MemoEntryRecord>& records);
// Writes the index whole: every record not MEMO_NEW, with its state 0. Creates the folder.
BOOL SaveMemoIndex(const CString& book, const std::vector<const MemoEntryRecord*>& records);
BOOL LoadMemoContent(const CString& book, int created, CString& text);
BOOL SaveMemoContent(const CString& book, int created, const CString& text);
// A creation time at `now` or later that no entry of the array nor any content file of the book
// uses: two entries made in the same second must not share a content file.
int UniqueMemoCreationTime(const CString& book, const std::vector<const MemoEntryRecord*>& records, __time64_t now);
// The title a content gives when no subject was typed: its first 64 characters, cut before the
// first carriage return unless the text starts with one.
CString MemoTitleFromContent(const CString& content);
void SetMemoTitle(MemoEntryRecord& record, const CString& title);
CString GetMemoTitle(const MemoEntryRecord& record);
// "YYYY/MM/DD" of a YYYYMMDD date, read as written (no time zone takes part).
CString FormatMemoDate(int date);
