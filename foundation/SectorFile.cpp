/*
 * Turns a sector name into a file path, reads that file whole and yields its codes or the stocks
 * behind them. Most readers meet in ReadBlkStocks, which takes its records from ReadSectorRecords
 * and so may rewrite an old-layout file on the way. ReadBlkFile goes its own way and only copies
 * current-layout codes out. The one state kept between calls is the list behind
 * CollectBlocksOfStock and FreeBlockCache.
 */
#include "foundation/SectorFile.h"

#include <cstring>
#include <vector>

#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"

bool IsPlainSectorName(LPCSTR name) {
  if (name == nullptr || *name == 0) return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (const BYTE* p = (const BYTE*)name; *p != 0; p++) {
    // A trail byte can equal a separator: 0x95 0x5C is one character although 0x5C alone is a
    // backslash. A lead byte right before the NUL is not skipped, so the loop still sees the end.
    if (*p >= 0x81 && p[1] != 0) {
      p++;  // the trail byte of a GBK character may be any byte
      continue;
    }
    if (*p == '\\' || *p == '/' || *p == ':' || *p < 0x20) return false;
  }
  return true;
}

namespace {

const char kSelectionResult[] = "条件选股";

CString SectorPath(LPCSTR sectorName) {
  if (!sectorName) return CString();
  CString name(sectorName);
  name.Trim();
  // Names also come from request packets and downloads: none may reach outside the folder.
  if (!IsPlainSectorName(name)) return CString();
  return GetSpecialPath(SF_BLOCK, 0) + name + ".blk";
}

bool ReadSectorFile(const CString& path, std::vector<BYTE>& data) {
  return ReadWholeFile(path, data, GENERIC_READ | GENERIC_WRITE);
}

// Gives 0 for fewer than four bytes, which fails the magic test, so callers that pass it may
// subtract 4 from the size.
LONG FirstLong(const std::vector<BYTE>& data) {
  LONG v = 0;
  if (data.size() >= 4) std::memcpy(&v, data.data(), 4);
  return v;
}

// Rewrites an old-layout file as code records; the file's content is already in memory.
bool ConvertOldLayout(const CString& path, const std::vector<BYTE>& old) {
  SHORT magic = 0;
  if (old.size() < 2) return false;
  std::memcpy(&magic, old.data(), 2);
  if (magic != BLK_OLD_MAGIC) return false;
  std::vector<BYTE> out(4);
  LONG newMagic = BLK_MAGIC;
  std::memcpy(out.data(), &newMagic, 4);
  // A 28-byte file holds (28 - 4) / 12 = 2 entries; the second one's six code characters start at
  // 4 + 12 + 2 = 18. A partial last entry is dropped.
  size_t count = old.size() >= 4 ? (old.size() - 4) / 12 : 0;
  for (size_t i = 0; i < count; ++i) {
    CodeInfo code = {0, {0}};
    std::memcpy(code.szCode, old.data() + 4 + 12 * i + 2, 6);
    CStockInfo* stock = FindStockByCodeOrDefault(&code);
    // Without the market tables the code is kept as it stood rather than lost.
    if (stock) CopyCodeOfStock(&code, stock);
    out.insert(out.end(), (const BYTE*)&code, (const BYTE*)&code + sizeof code);
  }
  return WriteFileWhole(path, out.data(), out.size()) != FALSE;
}

// The current-layout records of a sector, converting an old file first.
bool ReadSectorRecords(LPCSTR sectorName, std::vector<CodeInfo>& records) {
  CString path = SectorPath(sectorName);
  std::vector<BYTE> data;
  if (!ReadSectorFile(path, data) || data.empty()) return false;
  if (FirstLong(data) != BLK_MAGIC) {
    SHORT old = 0;
    if (data.size() >= 2) std::memcpy(&old, data.data(), 2);
    if (old != BLK_OLD_MAGIC) {
      ReportDamagedUserFile(path, "neither sector layout: not read");
      return false;
    }
    if (!ConvertOldLayout(path, data)) return false;
    // Read again because data still holds the 12-byte entries, while the code below expects 8-byte
    // records.
    if (!ReadSectorFile(path, data) || data.empty()) return false;
  }
  // A write cut short leaves part of a last code: the whole codes are read.
  if (data.size() > 4 && (data.size() - 4) % sizeof(CodeInfo) != 0)
    ReportDamagedUserFile(path, "cut inside a code: the whole codes read");
  // A file with the magic alone is a valid empty sector: the result is true with no records. With
  // 25 bytes, 21 / 8 gives 2 whole codes and the last 5 bytes are ignored.
  size_t count = data.size() > 4 ? (data.size() - 4) / sizeof(CodeInfo) : 0;
  records.resize(count);
  if (count) std::memcpy(records.data(), data.data() + 4, count * sizeof(CodeInfo));
  return true;
}

CString CodeText(const CodeInfo& code) {
  char text[7] = {0};
  std::memcpy(text, code.szCode, 6);
  return CString(text);
}

}  // namespace

int ReadBlkFile(HGLOBAL& hCodes, LPCSTR sectorName) {
  std::vector<BYTE> data;
  const CString path = SectorPath(sectorName);
  if (!ReadSectorFile(path, data) || data.empty()) return 0;
  if (FirstLong(data) != BLK_MAGIC) {
    // The old layout is left to the converting reader; anything else is no sector file at all.
    SHORT old = 0;
    if (data.size() >= 2) std::memcpy(&old, data.data(), 2);
    if (old != BLK_OLD_MAGIC) ReportDamagedUserFile(path, "neither sector layout: not read");
    return 0;
  }
  if ((data.size() - 4) % sizeof(CodeInfo) != 0) ReportDamagedUserFile(path, "cut inside a code: the whole codes read");
  int count = (int)((data.size() - 4) / sizeof(CodeInfo));
  if (count <= 0) return 0;
  // The caller's old block is freed only once at least one code has been read; the earlier returns
  // leave the handle as it was. It must therefore come in null or as a block that may be freed.
  if (hCodes) GlobalFree(hCodes);
  hCodes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * sizeof(CodeInfo));
  if (!hCodes) return 0;
  void* p = GlobalLock(hCodes);
  std::memcpy(p, data.data() + 4, count * sizeof(CodeInfo));
  GlobalUnlock(hCodes);
  return count;
}

int ReadBlkCodes(CPtrArray* stocks, LPCSTR sectorName) {
  return ReadBlkStocks(stocks, sectorName, FALSE, nullptr, nullptr, nullptr);
}

int ReadBlkStocks(CPtrArray* stocks, LPCSTR sectorName, BOOL membership, const CodeInfo* code,
                  CStringArray* names, CStringArray* codeTexts) {
  std::vector<CodeInfo> records;
  if (!ReadSectorRecords(sectorName, records)) return 0;
  // All 8 bytes must match, so equal code characters with a different leading field do not count
  // as membership.
  if (membership) {
    if (!code) return 0;
    for (const CodeInfo& r : records)
      if (std::memcmp(&r, code, sizeof r) == 0) return 1;
    return 0;
  }
  // A record without a stock adds nothing to stocks but still adds to names and codeTexts. Indexes
  // into stocks may therefore differ from those into the two text arrays, and the returned count
  // may exceed the stocks added.
  for (const CodeInfo& r : records) {
    CStockInfo* stock = FindStockByCodeOrDefault(&r);
    if (stocks && stock) stocks->Add(stock);  // no null entry for a caller to follow
    if (names) names->Add(GetStockNameText(stock));
    if (codeTexts) codeTexts->Add(stock ? GetStockCodeText(stock) : CodeText(r));
  }
  return (int)records.size();
}

int FindSectorsOfStock(const CodeInfo* code, CStringArray* sectors, LPCSTR group) {
  if (!code || !sectors) return 0;
  CString folder = GetSpecialPath(SF_BLOCK, 0);
  CStringArray candidates;
  if (group && *group) {
    // A sector listed in both files becomes a candidate twice and can be reported twice.
    for (const char* def : {"block.def", "UsrDefblock.def"}) {
      CStringArray keys;
      ReadProfileSectionKeys(group, keys, folder + def);
      candidates.Append(keys);
    }
  } else {
    WIN32_FIND_DATA fd;
    HANDLE find = FindFirstFile(folder + "*.*", &fd);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CString name(fd.cFileName);
        int dot = name.Find('.');
        // The extension starts at the first dot: "a.blk" passes, while "a.b.blk" yields "b.blk"
        // and is passed over.
        if (dot < 0 || name.Mid(dot + 1).CompareNoCase("blk") != 0) continue;
        CString base = name.Left(dot);
        if (base != kSelectionResult) candidates.Add(base);
      } while (FindNextFile(find, &fd));
      FindClose(find);
    }
  }
  for (int i = 0; i < candidates.GetSize(); ++i)
    if (ReadBlkStocks(nullptr, candidates[i], TRUE, code, nullptr, nullptr))
      sectors->Add(candidates[i]);
  // Counts the whole array, including names the caller had in it before the call.
  return (int)sectors->GetSize();
}

namespace {
CPtrArray* g_blockCache = nullptr;
}

// The list stays owned here and its content changes with the next successful call, so callers must
// neither delete nor keep it. When no sector holds the code, the result is null and the old
// content stays.
CPtrArray* CollectBlocksOfStock(LPCSTR group, const CodeInfo* code) {
  CStringArray sectors;
  if (!code || FindSectorsOfStock(code, &sectors, group) == 0) return nullptr;
  if (g_blockCache == nullptr) g_blockCache = new CPtrArray;
  g_blockCache->RemoveAll();
  ReadBlkCodes(g_blockCache, sectors[0]);
  return g_blockCache;
}

int FreeBlockCache(BOOL deleteCache) {
  if (g_blockCache == nullptr) return 0;
  g_blockCache->RemoveAll();
  if (deleteCache) {
    delete g_blockCache;
    g_blockCache = nullptr;
  }
  return 1;
}
