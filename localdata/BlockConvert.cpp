/*
 * Turns a sector definition file and a table of member codes into one .blk file per sector, on a
 * thread of its own. The thread copies its parameters and releases the starter's record, then
 * copies the definition to block.def and loads the member table. ConvertSection next walks the
 * keys of each section, whose values name a range in that table, and writes the range out. A
 * sector that fails is reported and the rest go on; the window is told just when the run reaches
 * its end.
 */
#include "localdata/BlockConvert.h"

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

const char kModule[] = "DODAVOR";
const char kConvertSource[] = ".\\BlockConvert.cpp";
// Bytes per record in the member file; a CodeInfo is taken from the front of each.
const int kMemberRecord = 12;
const int kSectorMagic = 888;

void Report(int line, const CString& text) { WriteErrorReport(kModule, kConvertSource, line, text); }

bool FileExists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Reads the member file whole; false for a missing file, a length that is no multiple of a record
// or a short read.
bool ReadMembers(const CString& path, std::vector<CodeInfo>& members) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
    Report(138, "Open File : " + path + " Fail ...");
    return false;
  }
  const ULONGLONG length = file.GetLength();
  if (length % kMemberRecord != 0) return false;
  std::vector<BYTE> raw(static_cast<size_t>(length));
  // An empty file skips the read and succeeds with no members.
  if (length > 0 && file.Read(raw.data(), static_cast<UINT>(length)) != length) return false;
  file.Close();
  const size_t count = raw.size() / kMemberRecord;
  members.resize(count);
  // Records are copied one by one because the file's step is 12 bytes whatever the size of
  // CodeInfo: member 2 starts at byte 24.
  for (size_t k = 0; k < count; ++k) memcpy(&members[k], &raw[k * kMemberRecord], sizeof(CodeInfo));
  return true;
}

// "first,count" with blanks before each number; false unless there are exactly two parts.
bool ParseRange(const CString& value, int& first, int& count) {
  // atoi skips leading blanks and gives 0 for text that is no number, so "x,5" is accepted as
  // first 0, count 5.
  CStringArray parts;
  if (SplitStringByText(value, ",", parts) != 2) return false;
  first = atoi(parts[0]);
  count = atoi(parts[1]);
  return true;
}

// Writes the magic number, then the codes of the range. With 100 members, first 95 and count 10
// end at 105, which is cut to 100 and leaves five codes. An empty range still gets the magic
// number.
void AppendSector(std::vector<BYTE>& bytes, const std::vector<CodeInfo>& members, int first, int count) {
  // A range the two files disagree on is cut to the member table rather than read past it.
  const long long size = static_cast<long long>(members.size());
  long long begin = first < 0 ? 0 : first;
  // Added in 64 bits, so two large numbers from the file cannot overflow.
  long long end = static_cast<long long>(first) + (count < 0 ? 0 : count);
  if (begin > size) begin = size;
  if (end > size) end = size;
  const int magic = kSectorMagic;
  const BYTE* head = reinterpret_cast<const BYTE*>(&magic);
  bytes.insert(bytes.end(), head, head + sizeof magic);
  if (end > begin) {
    const BYTE* from = reinterpret_cast<const BYTE*>(&members[static_cast<size_t>(begin)]);
    bytes.insert(bytes.end(), from, from + (end - begin) * sizeof(CodeInfo));
  }
}

void ConvertSection(const CString& section, const CString& definition, const CString& target,
                    const CString& blockDef, const std::vector<CodeInfo>& members) {
  CStringArray keys;
  if (!ReadProfileSectionKeys(section, keys, definition)) return;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString key = keys[i];
    CString value;
    if (!ReadProfileString(section, key, value, definition) || value.IsEmpty()) {
      Report(200, "Read blocks " + key + " fail...");
      continue;
    }
    CString name = key;
    // Windows does not allow a double quote in a file name, and the key becomes one. The value is
    // also written under the changed name in block.def, so that the entry and its .blk file agree.
    name.Replace('"', '\'');
    if (name != key) {
      WriteProfileStringValue(section, key, nullptr, blockDef);
      WriteProfileStringValue(section, name, value, blockDef);
    }
    CString path;
    path.Format("%s%s.blk", (LPCSTR)target, (LPCSTR)name);
    // Written whole: a kill or a full disk leaves the old sector, never part of one.
    std::vector<BYTE> bytes;
    int first = 0, count = 0;
    // A value that is no pair leaves `bytes` empty, so the sector's file is written with no
    // content, not even the magic number.
    if (ParseRange(value, first, count)) AppendSector(bytes, members, first, count);
    if (!WriteFileWhole(path, bytes.data(), bytes.size())) Report(235, "Open file : " + path + " fail...");
  }
}

}  // namespace

// Everything needed from the record is copied before nDone is set; nothing below that store may
// touch `info`. `target` must end in a backslash, as file names are appended to it directly.
DWORD WINAPI BlockConvertThread(LPVOID parameter) {
  auto* info = static_cast<DownloadedFileInfo*>(parameter);
  const CString definition = info->strFile;
  const CString memberPath = info->strFolder;
  const CString target = info->strName;
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<UINT>(info->nNotifyWindow)));
  const UINT message = static_cast<UINT>(info->nMessage);
  std::atomic_ref<int>(info->nDone).store(1);  // the starter frees the record from here on

  if (!FileExists(definition) || !FileExists(memberPath)) return 0;
  CreatePathFolders(target, TRUE);
  CStringArray sections;
  // A null section asks for the names of the sections instead of the keys of one.
  if (!ReadProfileSectionKeys(nullptr, sections, definition)) return 0;

  const CString blockDef = target + "block.def";
  try {
    // FALSE lets an older block.def be overwritten. The copy must exist before the sections are
    // converted, because renamed keys are written into it.
    if (!CopyFile(definition, blockDef, FALSE)) {
      Report(115, "Copy File : " + definition + " to " + target + " Fail...");
      return 0;
    }
  } catch (...) {
    Report(123, "Copy File Fail...");
    return 0;
  }

  try {
    std::vector<CodeInfo> members;
    if (!ReadMembers(memberPath, members)) return 0;
    for (INT_PTR s = 0; s < sections.GetSize(); ++s)
      ConvertSection(sections[s], definition, target, blockDef, members);
  } catch (CException* e) {
    e->Delete();
    Report(275, "Block data file read fail...");
    return 0;
  } catch (...) {
    Report(275, "Block data file read fail...");
    return 0;
  }
  // SendMessage returns after the window has handled the message, so the window's thread must not
  // block waiting for this thread. The early returns above send nothing.
  if (window) SendMessage(window, message, 2, 0);
  return 1;
}
