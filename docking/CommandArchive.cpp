// The saved form of a command profile (its usage counts, in the user-interface state file after
// the bar state) and the registry archiver.
#include "docking/CommandArchive.h"

#include <vector>

#include "docking/CommandManager.h"
#include "foundation/RunLog.h"

// The short form 514 is 0x0202, the upper half of 0x02020201. Both must change together, since a
// stored profile is accepted or refused by the short one. The lock covers the first-use assignment
// of full.
DWORD GetFrameworkVersion(bool bShort) {
  static CCriticalSection lock;
  static DWORD full = 0;
  CSingleLock guard(&lock, TRUE);
  if (!full) full = 0x02020201;
  return bShort ? 514 : full;
}

CString FormatFrameworkVersion(char chSeparator) {
  DWORD v = GetFrameworkVersion(false);
  CString s;
  s.Format("%d%c%d%c%d%c%d", (int)((v >> 24) & 0xFF), chSeparator, (int)((v >> 16) & 0xFF), chSeparator,
           (int)((v >> 8) & 0xFF), chSeparator, (int)(v & 0xFF));
  return s;
}

// ---- the profile record ----

bool CUiCommandProfile::Serialize(CArchive& ar) {
  // The record is header text, full version, short version, four zero words, total usage, then
  // pairs of id and count closed by an id of 0. No pair count is stored, so a saved command must
  // not have id 0. The loading half below has to read the same fields in the same order.
  if (ar.IsStoring()) {
    CString header;
    header.Format("Ovalux (v. %s) command profile", (LPCSTR)FormatFrameworkVersion('.'));
    ar << header;
    ar << (DWORD)GetFrameworkVersion(false) << (DWORD)GetFrameworkVersion(true);
    for (int i = 0; i < 4; ++i) ar << (DWORD)0;
    ar << (DWORD)m_nTotalUsage;
    for (POSITION pos = GetFirstCommandPosition(); pos;) {
      CUiCommandItem* item = GetNextCommand(pos);
      if (item->IsUsageSaved()) ar << (DWORD)item->m_nCmdID << (DWORD)item->m_nUsageCount;
    }
    ar << (DWORD)0;
    return true;
  }
  // Everything is read before anything is taken, so a record cut short or not ours changes nothing.
  try {
    CString header;
    DWORD version = 0, shortVersion = 0, reserved = 0, total = 0;
    ar >> header >> version >> shortVersion;
    // Only the short version decides; the header text and the full version are read just to move
    // past them.
    if (shortVersion != GetFrameworkVersion(true)) {
      WriteErrorReport(RUNLOG_MODULE_BASE, __FILE__, __LINE__, "command profile of another version refused");
      return false;
    }
    for (int i = 0; i < 4; ++i) ar >> reserved;
    ar >> total;
    std::vector<std::pair<DWORD, DWORD>> counts;
    for (;;) {
      DWORD id = 0, count = 0;
      ar >> id;
      if (id == 0) break;
      ar >> count;
      counts.emplace_back(id, count);
    }
    m_nTotalUsage = total;
    // An id that no longer has a command is skipped, and a command the record does not mention
    // keeps the count it had.
    for (auto [id, count] : counts)
      if (CUiCommandItem* item = FindCommand(id)) item->m_nUsageCount = count;
    return true;
  } catch (CArchiveException* e) {
    e->Delete();
  } catch (CFileException* e) {
    e->Delete();
  }
  WriteErrorReport(RUNLOG_MODULE_BASE, __FILE__, __LINE__, "damaged command profile refused");
  return false;
}

// The record goes through a memory stream in both directions, so the registry code handles plain
// bytes and Serialize knows nothing of keys. On loading, Read has checked the bytes against their
// hash before Serialize parses them.
bool CUiCommandProfile::SerializeToRegistry(LPCSTR lpszCompany, LPCSTR lpszProduct, bool bSave) {
  CString path = BuildCommandManagerPath(lpszCompany, lpszProduct, m_sName);
  try {
    CMemFile stream;
    if (bSave) {
      {
        CArchive ar(&stream, CArchive::store, 4096);
        if (!Serialize(ar)) return false;
        // The archive buffers up to 4096 bytes; closing it flushes them into the stream, which
        // Write would otherwise store without its end.
        ar.Close();
      }
      stream.SeekToBegin();
      return CUiRegistryArchiver::Write(stream, path);
    }
    if (!CUiRegistryArchiver::Read(stream, path)) return false;
    stream.SeekToBegin();
    CArchive ar(&stream, CArchive::load, 4096);
    return Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
  return false;
}

// ---- the registry archiver ----

void CUiIntegrityHash::Update(const BYTE* pBytes, UINT nLength) {
  // Bytes are dealt in turn to four running hashes. m_nPos carries over between calls, so the
  // result does not depend on how the data is cut into chunks, only on the order of the bytes.
  for (UINT i = 0; i < nLength; ++i) {
    DWORD h = (m_h[m_nPos] << 4) + pBytes[i];
    DWORD g = h & 0xF0000000u;
    // Folds the top four bits back into bits 4 to 7 and clears them: for g = 0x50000000, 0x50 is
    // mixed in. Each hash thus stays below 0x10000000.
    if (g) h = h ^ (g >> 24) ^ g;
    m_h[m_nPos] = h;
    m_nPos = (m_nPos + 1) % 4;
  }
}

CString CUiIntegrityHash::GetText() const {
  // Four groups of 11 characters and three blanks make 47, which with the terminator fits the
  // 64-byte buffer in Read.
  CString s;
  for (int i = 0; i < 4; ++i) {
    CString part;
    part.Format("%02X %02X %02X %02X", (m_h[i] >> 24) & 0xFF, (m_h[i] >> 16) & 0xFF, (m_h[i] >> 8) & 0xFF,
                m_h[i] & 0xFF);
    if (i) s += ' ';
    s += part;
  }
  return s;
}

CString BuildProfileRegistryPath(LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile, LPCSTR lpszPart) {
  CString s;
  s.Format("Software\\%s\\%s\\%s\\%s\\%s\\%s", lpszCompany ? lpszCompany : "", lpszProduct ? lpszProduct : "",
           "Ovalux222", "Profiles", lpszProfile ? lpszProfile : "", lpszPart ? lpszPart : "");
  // Backslashes are not replaced, since they separate the levels of the path just built.
  for (char c : {'\r', '\t', '\n', '?', '*'}) s.Replace(c, '_');
  return s;
}

CString BuildCommandManagerPath(LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile) {
  return BuildProfileRegistryPath(lpszCompany, lpszProduct, lpszProfile, "CommandManager");
}

namespace {
// Works depth first, because RegDeleteKey refuses a key that still has subkeys.
bool DeleteSubkeys(HKEY key) {
  DWORD count = 0;
  if (::RegQueryInfoKey(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // Counts down because removing a subkey shifts the indexes of those after it.
  for (DWORD i = count; i-- > 0;) {
    char name[256];
    DWORD len = sizeof name;
    if (::RegEnumKeyEx(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
    HKEY sub = nullptr;
    if (::RegOpenKeyEx(key, name, 0, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS) return false;
    bool ok = DeleteSubkeys(sub);
    ::RegCloseKey(sub);
    if (!ok || ::RegDeleteKey(key, name) != ERROR_SUCCESS) return false;
  }
  return true;
}
}  // namespace

bool DeleteRegistryEntry(HKEY hRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  // While key equals hRoot nothing has been opened here, so the closing tests below leave the
  // caller's root handle alone.
  HKEY key = hRoot;
  if (lpszSubKey && ::RegOpenKeyEx(hRoot, lpszSubKey, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) !=
                        ERROR_SUCCESS)
    return false;
  bool ok;
  if (lpszValueName) {
    ok = ::RegDeleteValue(key, lpszValueName) == ERROR_SUCCESS;
  } else {
    // The result can be ignored: if a subkey survives, the RegDeleteKey below fails and reports
    // it.
    DeleteSubkeys(key);
    // Resetting key to hRoot keeps the last test from closing the handle a second time.
    if (key != hRoot) ::RegCloseKey(key), key = hRoot;
    ok = lpszSubKey && ::RegDeleteKey(hRoot, lpszSubKey) == ERROR_SUCCESS;
  }
  if (key != hRoot) ::RegCloseKey(key);
  return ok;
}

namespace {
// A block key holds 128 values of 16 bytes, 2048 bytes in all. Chunk numbers run on across blocks:
// chunk 130 is data_0x00000082 in block_0x00000001. Changing either constant makes stored records
// unreadable.
const UINT kChunk = 16, kChunksPerBlock = 128;
CString BlockPath(LPCSTR path, UINT chunk) {
  CString s;
  s.Format("%s\\block_0x%08lX", path, (unsigned long)(chunk / kChunksPerBlock));
  return s;
}
CString ChunkName(UINT chunk) {
  CString s;
  s.Format("data_0x%08lX", (unsigned long)chunk);
  return s;
}
}  // namespace

bool CUiRegistryArchiver::Write(CMemFile& stream, LPCSTR lpszKeyPath) {
  if (!lpszKeyPath) return false;
  // The old tree goes first, so a shorter record leaves no chunks of a longer one behind. A
  // failure is not an error here, as on a first save there is nothing to delete.
  DeleteRegistryEntry(HKEY_CURRENT_USER, lpszKeyPath, nullptr);
  stream.SeekToBegin();
  DWORD size = (DWORD)stream.GetLength();
  HKEY key = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, lpszKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  if (::RegSetValueEx(key, "data_size", 0, REG_DWORD, (const BYTE*)&size, 4) != ERROR_SUCCESS) {
    ::RegCloseKey(key);
    return false;
  }
  CUiIntegrityHash hash;
  BYTE buf[kChunk];
  UINT chunk = 0;
  for (UINT got = stream.Read(buf, kChunk); got > 0; got = stream.Read(buf, kChunk), ++chunk) {
    HKEY block = nullptr;
    if (::RegCreateKeyEx(HKEY_CURRENT_USER, BlockPath(lpszKeyPath, chunk), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                         &block, nullptr) != ERROR_SUCCESS) {
      ::RegCloseKey(key);
      return false;
    }
    bool ok = ::RegSetValueEx(block, ChunkName(chunk), 0, REG_BINARY, buf, got) == ERROR_SUCCESS;
    hash.Update(buf, got);
    ::RegCloseKey(block);
    if (!ok) {
      ::RegCloseKey(key);
      return false;
    }
  }
  // The hash is stored after the chunks, so a non-empty record whose writing broke off has none
  // and Read refuses it.
  CString text = hash.GetText();
  bool ok = ::RegSetValueEx(key, "data_integrity", 0, REG_SZ, (const BYTE*)(LPCSTR)text, text.GetLength() + 1) ==
            ERROR_SUCCESS;
  // The generator text is informative: Read does not look at it, and failing to store it does not
  // fail the save.
  if (ok) {
    CString generator;
    generator.Format("Ovalux v. %s registry archiver", (LPCSTR)FormatFrameworkVersion('.'));
    ::RegSetValueEx(key, "data_generator", 0, REG_SZ, (const BYTE*)(LPCSTR)generator, generator.GetLength() + 1);
  }
  ::RegCloseKey(key);
  return ok;
}

bool CUiRegistryArchiver::Read(CMemFile& stream, LPCSTR lpszKeyPath) {
  if (!lpszKeyPath) return false;
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, lpszKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0, type = 0, len = 4;
  bool ok = ::RegQueryValueEx(key, "data_size", nullptr, &type, (BYTE*)&size, &len) == ERROR_SUCCESS && len == 4;
  // A size of 0 counts as success with the stream left untouched; no hash is checked in that case.
  if (!ok || size == 0) {
    ::RegCloseKey(key);
    return ok;
  }
  CUiIntegrityHash hash;
  DWORD done = 0;
  for (UINT chunk = 0; ok && done < size; ++chunk) {
    HKEY block = nullptr;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, BlockPath(lpszKeyPath, chunk), 0, KEY_READ, &block) != ERROR_SUCCESS) {
      ok = false;
      break;
    }
    // For 40 bytes the chunks are 16, 16 and 8.
    DWORD expected = std::min<DWORD>(kChunk, size - done);
    BYTE buf[kChunk] = {};
    DWORD got = kChunk, t = 0;
    LONG r = ::RegQueryValueEx(block, ChunkName(chunk), nullptr, &t, buf, &got);
    ::RegCloseKey(block);
    // A value longer than expected is refused here. A shorter one passes, filled up with the zeros
    // of buf, and is left for the hash to judge.
    if (r != ERROR_SUCCESS || t != REG_BINARY || got > expected) {
      ok = false;
      break;
    }
    // Bytes reach the stream before the hash is compared, so after a false return the caller must
    // not use its contents.
    stream.Write(buf, expected);
    hash.Update(buf, expected);
    done += expected;
  }
  if (ok) {
    CString text = hash.GetText();
    char stored[64] = {};
    DWORD cb = (DWORD)text.GetLength() + 1, t = 0;
    ok = ::RegQueryValueEx(key, "data_integrity", nullptr, &t, (BYTE*)stored, &cb) == ERROR_SUCCESS &&
         text == stored;
  }
  ::RegCloseKey(key);
  if (ok) stream.SeekToBegin();
  return ok;
}
