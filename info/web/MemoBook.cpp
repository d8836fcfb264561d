/*
 * Stores memo entries in one folder per book: an index of fixed-size records and a separate text
 * file for each entry. MemoBookName turns a code into the book name on which the paths are built,
 * and an empty name makes loading and saving fail. The creation time links a record to its text,
 * so it must be unique within the book.
 */
#include "info/web/MemoBook.h"

#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "uikit/GbkText.h"

// "600 00" gives "600", and a null or blank code gives "default".
CString MemoBookName(const char* code, int length) {
  CString name;
  for (int i = 0; code != nullptr && i < length && i < 6; ++i) {
    const char c = code[i];
    if (c == '\0' || c == ' ') break;
    // A book is a folder: nothing in the code may leave "Memo\" or fail as a file name.
    if (std::strchr("\\/:*?\"<>|.", c) != nullptr || (BYTE)c < 0x20) return CString();
    name += c;
  }
  return name.IsEmpty() ? CString("default") : name;
}

CString MemoBookFolder(const CString& book) { return GetSpecialPath(SF_MEMO) + book + "\\"; }

CString MemoIndexPath(const CString& book) { return MemoBookFolder(book) + book + ".idx"; }

CString MemoContentPath(const CString& book, int created) {
  CString name;
  name.Format("%d.cnt", created);
  return MemoBookFolder(book) + name;
}

BOOL LoadMemoIndex(const CString& book, std::vector<MemoEntryRecord>& records) {
  records.clear();
  if (book.IsEmpty()) return FALSE;
  std::vector<BYTE> data;
  const CString path = MemoIndexPath(book);
  if (!ReadWholeFile(path, data)) return FALSE;
  // Records are 335 bytes, so a file of 700 bytes yields 2 records and 30 bytes left over.
  const size_t count = data.size() / sizeof(MemoEntryRecord);
  // A torn index keeps its bytes for whoever wants them back; the book goes on with the whole records.
  if (data.size() % sizeof(MemoEntryRecord) != 0) WriteFileWhole(path + ".damaged", data.data(), data.size());
  records.resize(count);
  if (count) std::memcpy(records.data(), data.data(), count * sizeof(MemoEntryRecord));
  for (MemoEntryRecord& record : records) {
    // The file may hold a title without its zero, so the last byte is forced before the title is
    // used as a string.
    record.title[sizeof record.title - 1] = '\0';
    record.state = MEMO_SAVED;
  }
  return TRUE;
}

BOOL SaveMemoIndex(const CString& book, const std::vector<const MemoEntryRecord*>& records) {
  if (book.IsEmpty() || !CreatePathFolders(MemoBookFolder(book), TRUE)) return FALSE;
  std::vector<MemoEntryRecord> out;
  for (const MemoEntryRecord* record : records) {
    // Unsaved new entries stay out of the index. The state is reset only in the copy written, so
    // the caller must update its own records after success.
    if (record == nullptr || record->state == MEMO_NEW) continue;
    out.push_back(*record);
    out.back().state = MEMO_SAVED;
  }
  return WriteFileWhole(MemoIndexPath(book), out.data(), out.size() * sizeof(MemoEntryRecord));
}

BOOL LoadMemoContent(const CString& book, int created, CString& text) {
  text.Empty();
  std::vector<BYTE> data;
  if (book.IsEmpty() || !ReadWholeFile(MemoContentPath(book, created), data)) return FALSE;
  if (data.size() > kMemoMaxContentBytes) data.resize(kMemoMaxContentBytes);
  text = CString((const char*)data.data(), (int)data.size());
  return TRUE;
}

BOOL SaveMemoContent(const CString& book, int created, const CString& text) {
  if (book.IsEmpty() || !CreatePathFolders(MemoBookFolder(book), TRUE)) return FALSE;
  return WriteFileWhole(MemoContentPath(book, created), (LPCSTR)text, (size_t)text.GetLength());
}

int UniqueMemoCreationTime(const CString& book, const std::vector<const MemoEntryRecord*>& records, __time64_t now) {
  int t = (int)now;
  for (;;) {
    // Both places are checked, as a new entry may have no file yet and a file may have no record.
    // If 1000 and 1001 are taken, the result is 1002.
    bool used = ::GetFileAttributes(MemoContentPath(book, t)) != INVALID_FILE_ATTRIBUTES;
    for (const MemoEntryRecord* record : records) used = used || (record && record->created == t);
    if (!used) return t;
    ++t;
  }
}

CString MemoTitleFromContent(const CString& content) {
  CString title = content;
  const int cr = title.Find('\r');
  // A return at position 0 would give an empty title, so such a text is not cut there.
  if (cr > 0) title = title.Left(cr);
  const int n = GbkWholeLength(title, title.GetLength(), kMemoTitleBytes);
  return title.Left(n);
}

void SetMemoTitle(MemoEntryRecord& record, const CString& title) {
  // Clearing the whole field first removes the rest of a longer old title and leaves the
  // terminating zero.
  std::memset(record.title, 0, sizeof record.title);
  const int n = GbkWholeLength(title, title.GetLength(), kMemoTitleBytes);
  std::memcpy(record.title, (LPCSTR)title, (size_t)n);
}

CString GetMemoTitle(const MemoEntryRecord& record) {
  return CString(record.title, (int)strnlen(record.title, sizeof record.title));
}

CString FormatMemoDate(int date) {
  CString text;
  // 20010203 splits into 2001, 2 and 3 and gives "2001/02/03"; zero or a negative date gives an
  // empty text.
  if (date > 0) text.Format("%04d/%02d/%02d", date / 10000, date / 100 % 100, date % 100);
  return text;
}
