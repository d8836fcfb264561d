/*
 * Looks a key up in a text file and returns what follows it; a key that is not found is added at
 * the end, so the next lookup finds it with nothing after it and still answers with the
 * placeholder.
 */
#include "foundation/HelpText.h"

#include <cstring>
#include <memory>

namespace {

CString TextAfterKey(const char* found, const CString& key) {
  // The piece runs from the key up to the next occurrence of its first character.
  const char separator = key[0];
  // With key "[A]" and "[A]\r\nHi\r\n[B]" in the file, the piece is "A]\r\nHi\r\n"; cutting after
  // its "]" and trimming the front leaves "Hi\r\n", with the trailing line end kept.
  const char* start = found;
  while (*start == separator) ++start;
  const char* end = std::strchr(start, separator);
  CString piece = end ? CString(start, (int)(end - start)) : CString(start);
  int last = piece.Find(key[key.GetLength() - 1]);
  if (last < 0) return CString();
  CString text = piece.Mid(last + 1);
  text.TrimLeft("\r\n");
  return text;
}

}  // namespace

CString LookupHelpId(CString filePath, CString key) {
  CString text;
  // A file that does not exist is not created: the open fails and the caller gets the placeholder.
  HANDLE file = key.IsEmpty() ? INVALID_HANDLE_VALUE
                              : CreateFile(filePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                           NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD length = GetFileSize(file, NULL);
    if (length != INVALID_FILE_SIZE) {
      // The extra zeroed byte ends the text for strstr.
      std::unique_ptr<char[]> buf(new char[length + 1]());
      DWORD got = 0;
      if (ReadFile(file, buf.get(), length, &got, NULL)) {
        const char* found = std::strstr(buf.get(), key);
        if (found) {
          text = TextAfterKey(found, key);
        } else {
          CString entry = "\r\n" + key + "\r\n";
          SetFilePointer(file, 0, NULL, FILE_END);
          DWORD written = 0;
          WriteFile(file, (LPCSTR)entry, (DWORD)entry.GetLength(), &written, NULL);
        }
      }
    }
    CloseHandle(file);
  }
  if (text.IsEmpty()) text = HELP_TEXT_MISSING;
  return text;
}

void LookupHelpId(CString& out, CString filePath, CString key) { out = LookupHelpId(filePath, key); }
