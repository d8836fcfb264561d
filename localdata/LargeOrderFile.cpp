/*
 * Keeps one file of large-order records for a market: a header stamped with the trading date, then
 * fixed-size records. Open starts a file over when its header does not match the market's current
 * date, so ReadAll finds nothing in another day's file. StoreRecords does not go through Open; it
 * builds each file in memory and replaces it whole. Both take the disk lock themselves, while Open
 * leaves that to its caller.
 */
#include "localdata/LargeOrderFile.h"

#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/StoreFile.h"
#include "market/MarketTable.h"

#include <string>
#include <vector>

#define MASS_SOURCE "MassDataFile"

CString CLargeOrderFile::GetOtherFileName(WORD marketType, WORD kind) {
  CString path = GetDataRoot() + GetMarketDisplayName(marketType) + "\\";
  if (!path.IsEmpty()) {
    path.TrimRight(" \\/");
    path += "\\OTHER\\";
    CreatePathFolders(path, TRUE);
  }
  // A kind other than the two below leaves the name empty, and the caller gets the folder alone.
  // Market 0x1100 gives "1100.GEN".
  CString name;
  if (kind == DATA_LARGE_ORDERS)
    name = "901.MSS";
  else if (kind == DATA_MARKET_OTHER)
    name.Format("%X.GEN", (UINT)marketType);
  return path + name;
}

int CLargeOrderFile::Open(CFile& file, WORD marketType, BOOL reset) {
  const MarketInfo* info = GetMarketInfoOfMarket(marketType);
  if (info == nullptr) return 0;
  const CString path = GetOtherFileName(marketType, DATA_LARGE_ORDERS);
  try {
    if (!file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone | CFile::modeReadWrite |
                             CFile::typeBinary))
      return 0;
    // Zeroed first, because a new or short file fills less than a whole header and the checks
    // below still compare every field.
    MassFileHeader header{};
    file.SeekToBegin();
    file.Read(&header, sizeof header);
    if (reset || header.nDate != info->nDate || header.nMagic != MASS_FILE_MAGIC || header.nVersion != HISDB_VERSION) {
      const MassFileHeader fresh{MASS_FILE_MAGIC, info->nDate, HISDB_VERSION, 0};
      // Cutting the file to nothing first keeps old records from following the fresh header.
      file.SetLength(0);
      file.SeekToBegin();
      file.Write(&fresh, sizeof fresh);
    }
    return 1;
  } catch (CFileException* e) {
    ReportFileException(STORE_MODULE, MASS_SOURCE, __LINE__, e);
    file.Abort();
    return 0;
  }
}

int CLargeOrderFile::ReadAll(CDataBuffer* target, WORD marketType) {
  if (target == nullptr) return 0;
  target->Free();
  CDiskLock lock;
  CFile file;
  // Even this read can change the disk: Open creates a missing file and empties an outdated one.
  if (!Open(file, marketType, FALSE)) return 0;
  try {
    const ULONGLONG length = file.GetLength();
    // The division drops an incomplete record at the end. A file with only a header gives 0, and
    // the freed target makes the result 0.
    const int records = length > sizeof(MassFileHeader) ? (int)((length - sizeof(MassFileHeader)) / sizeof(MassRecord)) : 0;
    if (records > 0 && target->Allocate(records * (int)sizeof(MassRecord))) {
      file.Seek(sizeof(MassFileHeader), CFile::begin);
      if (file.Read(target->Data, (UINT)target->Length) != (UINT)target->Length) target->Free();
    }
    file.Close();
  } catch (CFileException* e) {
    ReportFileException(STORE_MODULE, MASS_SOURCE, __LINE__, e);
    file.Abort();
    target->Free();
  }
  return target->IsValid() ? 1 : 0;
}

int CLargeOrderFile::StoreRecords(const MassRecord* records, SHORT count) {
  if (records == nullptr || count <= 0) return 0;
  // Each market's records of the answer together, in their order, so a market whose records are
  // interleaved with another's keeps them all.
  struct Run {
    CString path;
    WORD type;
    std::string bytes;
  };
  std::vector<Run> runs;
  for (int i = 0; i < count; ++i) {
    const WORD type = records[i].code.wMarketType;
    const CString path = GetOtherFileName(type, DATA_LARGE_ORDERS);
    Run* run = nullptr;
    // Runs are told apart by path, not by type: 0x1200 and 0x1201 share a folder, and two separate
    // whole-file writes would leave only the second one's records. The run's first record supplies
    // the type whose date goes into the header.
    for (Run& r : runs)
      if (r.path.CompareNoCase(path) == 0) run = &r;
    if (run == nullptr) run = &runs.emplace_back(Run{path, type, {}});
    run->bytes.append(reinterpret_cast<const char*>(&records[i]), sizeof(MassRecord));
  }
  int result = 1;
  CDiskLock lock;
  for (const Run& run : runs) {
    const MarketInfo* info = GetMarketInfoOfMarket(run.type);
    // A market without its block has no date to stamp; its records are skipped and the result is
    // not lowered.
    if (info == nullptr) continue;
    const MassFileHeader header{MASS_FILE_MAGIC, info->nDate, HISDB_VERSION, 0};
    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    file += run.bytes;
    if (!WriteFileWhole(run.path, file.data(), file.size())) {
      CString text;
      text.Format("File:%s, cause:%d, Oserror:%d", (LPCSTR)run.path, 0, (int)GetLastError());
      ReportStoreError(STORE_MODULE, MASS_SOURCE, __LINE__, text);
      // The loop goes on, so one market's failed write does not hold back the others.
      result = 0;
    }
  }
  return result;
}
