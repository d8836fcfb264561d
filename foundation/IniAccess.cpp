/*
 * Reads and writes ini settings through the Windows private-profile calls, and parses ini text
 * held in memory without them. The string, integer and section readers first check that the file
 * exists; string reads then grow their buffer, while list reads size it by the file. Section
 * values are joined to the key list by folded names, so both lists share their indexes.
 * ParseIniText takes a separate path through ParseLines, where names compare exactly and the
 * caller chooses between a value and a list. No state is kept between calls.
 */
#include "foundation/IniAccess.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "win32/IniDocument.h"
#include "win32/NameFold.h"

namespace {

BOOL FileMissing(LPCSTR file) {
  return !file || GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES;
}

// Grows the buffer until the value fits: a read that fills it to size - 1 may have been cut.
CString ReadWholeValue(LPCSTR section, LPCSTR key, LPCSTR file) {
  CString value;
  for (DWORD capacity = 256;; capacity *= 2) {
    char* buf = value.GetBuffer(capacity);
    DWORD got = GetPrivateProfileString(section, key, "", buf, capacity, file);
    value.ReleaseBuffer();
    // The call returns at most capacity - 1 characters, so a 300-character value yields 255 in the
    // first round and 300 from the 512-byte buffer. A value of exactly 255 characters also costs a
    // second round.
    if (got != capacity - 1) return value;
  }
}

// Every key of the section with the value of its first line, unquoted, keyed by the folded name.
std::map<std::string, CString> SectionValuesByKey(LPCSTR section, LPCSTR file) {
  std::map<std::string, CString> values;
  WIN32_FILE_ATTRIBUTE_DATA attrs;
  if (!GetFileAttributesEx(file, GetFileExInfoStandard, &attrs)) return values;
  // The lines of a section never outgrow the file that holds them.
  const DWORD size = attrs.nFileSizeLow + 2;
  std::unique_ptr<char[]> buf(new char[size]());
  const DWORD got = GetPrivateProfileSection(section, buf.get(), size, file);
  // Lines follow one another, each closed by a zero; an empty line, that is a second zero in a
  // row, ends the list.
  for (DWORD at = 0; at < got && buf[at];) {
    const std::string_view line(buf.get() + at);
    at += (DWORD)line.size() + 1;
    const size_t eq = line.find('=');
    // A line without '=' becomes a key in full with an empty value, since substr(0, npos) takes
    // the whole line.
    const std::string_view key = platform::TrimBlanks(line.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view() : platform::TrimBlanks(line.substr(eq + 1));
    // One pair of equal quotes around the value is dropped, as GetPrivateProfileString does, so
    // both ways of reading agree. The size test keeps a lone quote, which is its own front and
    // back.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // emplace leaves an existing entry alone, so the first of several equal keys wins. The length
    // is passed because the view has no terminating zero of its own.
    values.emplace(platform::FoldName(key), CString(value.data(), (int)value.size()));
  }
  return values;
}

// The name list of a section (or of the file), sized by the file itself.
bool ReadNameList(LPCSTR section, LPCSTR file, CStringArray& names) {
  WIN32_FILE_ATTRIBUTE_DATA attrs;
  if (!GetFileAttributesEx(file, GetFileExInfoStandard, &attrs) || attrs.nFileSizeLow == 0)
    return false;
  DWORD size = attrs.nFileSizeLow;
  std::unique_ptr<char[]> buf(new char[size + 1]());
  // A null key asks for the key names and a null section for the section names, each name closed
  // by a zero. The buffer is zero-filled and one byte larger than the size passed, so the walk
  // below meets a terminator.
  GetPrivateProfileString(section, NULL, "", buf.get(), size, file);
  DWORD used = 0;
  const char* p = buf.get();
  while (*p && used < size) {
    size_t len = std::strlen(p);
    names.Add(CString(p));
    p += len + 1;
    used += (DWORD)len + 1;
  }
  // A section that is absent or has no keys still counts as success with no names added; only an
  // unreadable or empty file fails.
  return true;
}

const char kBlanks[] = " \t\r\n\v\f";

// Lead bytes of the GBK double-byte encoding; FindEquals steps over the byte that follows one.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

int FindEquals(const CString& line) {
  for (int i = 0; i < line.GetLength(); ++i) {
    unsigned char c = (unsigned char)line[i];
    if (c == '=') return i;
    if (IsLeadByte(c)) ++i;  // the trail byte of a Chinese character is never an '='
  }
  return -1;
}

bool IsCommentLead(char c) { return c == ';' || c == ',' || c == '#' || c == '$'; }

// Walks the text once, line by line. Without a section it collects section names; with one it
// waits for that header, then gathers key names, looks for the key, or does both until a header
// with another name comes.
void ParseLines(LPCSTR section, LPCSTR key, CString* value, CStringArray* names, LPCSTR text,
                int length) {
  // Up to the first zero, and never past the length: received text need not be terminated.
  CString work(text, (int)strnlen(text, (size_t)length));
  work.Trim(kBlanks);
  bool inSection = false;
  int p = 0;
  while (p < length && p < work.GetLength()) {
    int end = work.Find('\n', p);
    // A carriage return splits lines only where no line feed follows any more; in CR LF text it
    // stays at the end of the line and is trimmed off.
    if (end < 0) end = work.Find('\r', p);
    if (end < 0) end = work.GetLength();  // the last line is kept whole
    CString line = work.Mid(p, end - p);
    p = end + 1;
    line.Trim(kBlanks);
    if (line.IsEmpty() || IsCommentLead(line[0])) continue;

    if (line[0] == '[') {
      int close = line.Find(']', 1);
      // A header without its closing bracket takes the rest of the line as its name.
      CString name = close < 0 ? line.Mid(1) : line.Mid(1, close - 1);
      name.Trim(kBlanks);
      // An empty header neither names a section nor ends the current one.
      if (name.IsEmpty()) continue;
      if (!section) {
        if (names) names->Add(name);
      } else if (name == section) {
        inSection = true;
      } else if (inSection) {
        return;  // the wanted section is over
      }
      continue;
    }

    if (!inSection) continue;
    int eq = FindEquals(line);
    if (eq < 0) continue;
    CString name = line.Left(eq);
    name.Trim(kBlanks);
    if (name.IsEmpty()) continue;
    if (names) names->Add(name);
    if (key && value && name == key) {
      CString v = line.Mid(eq + 1);
      v.Trim(kBlanks);
      // An empty value leaves the caller's string as it was. With names wanted the scan continues,
      // so of a=1 and a=2 the latter stays; without names the first match ends it.
      if (!v.IsEmpty()) *value = v;
      if (!names) return;
    }
  }
}

}  // namespace

// An empty value and an absent key both give FALSE with out emptied; a missing file leaves out
// untouched.
BOOL ReadProfileString(LPCSTR section, LPCSTR key, CString& out, LPCSTR file) {
  if (FileMissing(file)) return FALSE;
  out = ReadWholeValue(section, key, file);
  return !out.IsEmpty();
}

// The default also replaces a value that is present but empty.
CString ReadProfileStringCopy(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file) {
  CString value;
  if (ReadProfileString(section, key, value, file)) return value;
  return CString(defaultValue ? defaultValue : "");
}

BOOL ReadProfileInt(LPCSTR section, LPCSTR key, int& out, LPCSTR file) {
  if (FileMissing(file)) return FALSE;
  out = (int)GetPrivateProfileInt(section, key, INI_INT_ABSENT, file);
  if (out == INI_INT_ABSENT) {
    // Callers get 0 instead of the marker; for a missing file the function has already returned
    // with out unchanged.
    out = 0;
    return FALSE;
  }
  return TRUE;
}

int ReadProfileIntDefault(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  int value = 0;
  return ReadProfileInt(section, key, value, file) ? value : defaultValue;
}

// A null value removes the key, as WritePrivateProfileString defines it.
BOOL WriteProfileStringValue(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!file) return FALSE;
  WritePrivateProfileString(section, key, value, file);
  return TRUE;
}

BOOL WriteProfileInt(LPCSTR section, LPCSTR key, int value, LPCSTR file) {
  if (!file) return FALSE;
  CString text;
  text.Format("%d", value);
  WritePrivateProfileString(section, key, text, file);
  return TRUE;
}

BOOL ReadProfileSectionKeys(LPCSTR section, CStringArray& out, LPCSTR file) {
  out.RemoveAll();
  if (FileMissing(file)) return FALSE;
  return ReadNameList(section, file, out);
}

// On success out runs parallel to the list of ReadProfileSectionKeys: entry i belongs to key i,
// and a key without a value still takes an empty string to keep the positions.
BOOL ReadProfileSectionValues(LPCSTR section, CStringArray& out, LPCSTR file) {
  out.RemoveAll();
  if (FileMissing(file)) return FALSE;
  CStringArray keys;
  if (!ReadNameList(section, file, keys)) return FALSE;
  if (!section) {
    for (int i = 0; i < keys.GetSize(); ++i) {
      CString value;
      ReadProfileString(section, keys[i], value, file);
      out.Add(value);
    }
    return TRUE;
  }
  // One read of the section's lines instead of one look-up per key (a column file has hundreds):
  // each key takes the value of its first line, as a look-up by name does.
  const std::map<std::string, CString> values = SectionValuesByKey(section, file);
  for (int i = 0; i < keys.GetSize(); ++i) {
    const auto found = values.find(platform::FoldName((LPCSTR)keys[i]));
    out.Add(found == values.end() ? CString() : found->second);
  }
  return TRUE;
}

BOOL RenameProfileSection(LPCSTR newSection, LPCSTR oldSection, LPCSTR file) {
  if (!file) return FALSE;
  CStringArray keys;
  ReadProfileSectionKeys(oldSection, keys, file);
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString value;
    ReadProfileString(oldSection, keys[i], value, file);
    WritePrivateProfileString(newSection, keys[i], value, file);
  }
  // The null key deletes the whole old section, which must wait until its values have been copied.
  WritePrivateProfileString(oldSection, NULL, NULL, file);
  return TRUE;
}

BOOL WriteProfileIntList(LPCSTR section, LPCSTR key, const CUIntArray& values, LPCSTR file) {
  if (!file) return FALSE;
  CString text;
  for (int i = 0; i < values.GetSize(); ++i) {
    CString one;
    // Each number is followed by its semicolon, the last one too; an empty list writes an empty
    // value.
    one.Format("%d;", (int)values[i]);
    text += one;
  }
  WritePrivateProfileString(section, key, text, file);
  return TRUE;
}

BOOL ReadProfileIntList(LPCSTR, LPCSTR, CUIntArray& out, LPCSTR) {
  out.RemoveAll();
  return FALSE;
}

// The cut to 16 bits makes the text 11101 match 0x1101, and a text without hexadecimal digits
// reads as 0.
BOOL IsCodeInHexList(const CStringArray& list, WORD code) {
  for (int i = 0; i < list.GetSize(); ++i)
    if ((WORD)std::strtoul(list[i], nullptr, 16) == code) return TRUE;
  return FALSE;
}

int ReadProfileBinary(LPCSTR section, LPCSTR key, void* buffer, int size, LPCSTR file) {
  if (!buffer || size <= 0) return 0;
  std::memset(buffer, 0, size);
  char text[4096] = {0};
  int len = file ? (int)GetPrivateProfileString(section, key, "", text, sizeof text, file) : 0;
  if (len <= 0) return 0;
  // Two letters make one byte, so a 20-letter text gives 10 bytes. A shorter record leaves the
  // rest of the buffer zero, and a longer one is cut to size.
  int bytes = len / 2;
  std::unique_ptr<BYTE[]> decoded(new BYTE[bytes + 1]);
  TextDecodeHexLetters(text, len, decoded.get(), bytes);
  std::memcpy(buffer, decoded.get(), bytes < size ? bytes : size);
  return len;
}

BOOL WriteProfileBinary(LPCSTR section, LPCSTR key, const void* data, int size, LPCSTR file) {
  return WriteProfileStringValue(section, key, TextEncodeHexLetters(data, size), file);
}

// Outputs are emptied before parsing, so nothing of an earlier call remains. When names is given
// the result depends on it alone, even if a value was asked for too.
BOOL ParseIniText(LPCSTR section, LPCSTR key, CString* value, CStringArray* names, LPCSTR text,
                  int length) {
  if (!text || length < 1) return FALSE;
  if (names) names->RemoveAll();
  if (value) value->Empty();
  try {
    ParseLines(section, key, value, names, text, length);
  } catch (CMemoryException* e) {
    // MFC throws its exceptions as pointers, and a handler that does not pass one on must delete
    // it.
    e->Delete();
    WriteErrorReport(RUNLOG_MODULE_BASE, "WriteReadStandardConfig", 281, "MemoryException");
    return FALSE;
  } catch (CFileException* e) {
    CString description;
    description.Format("File:%s, cause:%d, Oserror:%d", (LPCSTR)e->m_strFileName, e->m_cause,
                       (int)e->m_lOsError);
    // The fields had to be formatted into the description first, because the object ends here.
    e->Delete();
    WriteErrorReport(RUNLOG_MODULE_BASE, "WriteReadStandardConfig", 276, description);
    return FALSE;
  }
  if (names) return names->GetSize() > 0;
  return value && !value->IsEmpty();
}
