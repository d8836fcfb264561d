/*
 * Reads packages in which each stock has a block: a head with marker and name, then day records.
 * Open checks the extension and header, then BuildIndex walks the file with NextBlock and
 * ReadBlockHead and notes where the records of each code lie. ReadBlock fetches them through that
 * index, and ReadRawRecords and ReadKLines convert them to other record layouts. File access after
 * opening goes through ReadAt, which checks the range first. The sizes given to the constructor
 * let a derived reader use the same walk.
 */
#include "localdata/DadPackageReader.h"
#include "foundation/NumberConvert.h"

#include "localdata/StoreFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "globals/Messages.h"

void SendInstallProgress(HWND window, InstallProgress* progress) {
  // SendMessage returns only after the window has handled the message, so the caller's progress
  // record may live on its stack. The reading thread waits that long.
  if (window && IsWindow(window)) SendMessage(window, g_nMsgDownloadData, 2, (LPARAM)progress);
}

namespace {

std::string PackageKeyOf(const CodeInfo& code) { return std::string(code.szCode, 6); }

bool IsDomesticIndex(WORD type) {
  const int kind = type & 0x000F;
  // For example 0x1100, which ReadBlockHead gives for "SH", passes, while 0x1101 fails on its last
  // digit and 0x1000 on its second.
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && (kind == 0 || kind == 0xE);
}

// The local date (YYYYMMDD) of a package record's time: one conversion a bar rather than one for
// each of year, month and day, which was most of the time a package took to read.
int PackageRecordDate(__time64_t time) {
  const CTime day(time);
  struct tm local;
  // tm_year counts from 1900 and tm_mon from 0. Year 2020, month 3, day 5 gives 20200305.
  if (day.GetLocalTm(&local)) return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
}

}  // namespace

CDadPackageReader::~CDadPackageReader() { Close(); }

// The index is not cleared here; reads after closing fail in ReadAt because no file is held.
void CDadPackageReader::Close() {
  if (m_pFile) {
    m_pFile->Abort();
    delete m_pFile;
    m_pFile = nullptr;
  }
  m_nLength = 0;
}

bool CDadPackageReader::ReadAt(LONGLONG offset, void* buffer, int size) {
  // The sum is formed in 64 bits, so a large offset cannot wrap round and pass the check.
  if (m_pFile == nullptr || offset < 0 || size < 0 || offset + size > m_nLength) return false;
  try {
    m_pFile->Seek(offset, CFile::begin);
    return m_pFile->Read(buffer, (UINT)size) == (UINT)size;
  } catch (CFileException* e) {
    e->Delete();
    return false;
  }
}

bool CDadPackageReader::Open(CString path, int* continueFlag) {
  Close();
  if (path.IsEmpty()) {
    m_index.clear();
    return true;
  }
  auto file = std::make_unique<CFile>();
  if (!file->Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
  m_index.clear();
  if (path.GetLength() < 4 || path.Right(4).CompareNoCase(Extension()) != 0) return false;
  m_pFile = file.release();
  // The length must be set before CheckHeader and BuildIndex, because ReadAt refuses whatever lies
  // beyond it.
  m_nLength = (LONGLONG)m_pFile->GetLength();
  const int slash = path.ReverseFind('\\');
  // Without a backslash ReverseFind gives -1, and Mid(0) takes the whole path as the name.
  m_strName = path.Mid(slash + 1);
  m_strPath = path;
  if (!CheckHeader()) {
    Close();
    return false;
  }
  // Open succeeds even if the walk is stopped or finds nothing; GetBlockCount shows how much was
  // indexed.
  BuildIndex(continueFlag);
  return true;
}

void CDadPackageReader::BuildIndex(int* continueFlag) {
  // Whatever stands before the first marker is skipped in steps of four bytes, so that marker must
  // lie at a multiple of four.
  LONGLONG offset = 0;
  int mark = 0;
  while (offset + 4 <= m_nLength && ReadAt(offset, &mark, 4) && mark != PACKAGE_BLOCK_MARK) offset += 4;
  InstallProgress progress{INSTALL_PROGRESS_PACKAGE, (int)m_nLength, 0, m_strName};
  SendInstallProgress(m_hProgress, &progress);
  // The flag is looked at between blocks; clearing it ends the walk and keeps the blocks found so
  // far. A null flag means the walk cannot be stopped.
  while (offset < m_nLength && (continueFlag == nullptr || *continueFlag != 0)) {
    const LONGLONG start = offset;
    CodeInfo code{};
    const int bytes = NextBlock(offset);
    // A block that does not lead to the next one (or the end) ends the index; every step must
    // move forward, so no count in the file can make the walk turn round.
    if (bytes < 0 || offset <= start || !ReadBlockHead(start, &code)) {
      CString why;
      why.Format("no whole block at offset %lld: indexed %d blocks", (long long)start, (int)m_index.size());
      ReportRefusedFile("DiVadu", __LINE__, m_strPath, why);
      break;
    }
    progress.Done = (int)offset;
    SendInstallProgress(m_hProgress, &progress);
    // emplace keeps the first block when a key comes up again.
    m_index.emplace(PackageKeyOf(code), BlockEntry{start, bytes});
  }
}

CDataBuffer* CDadPackageReader::ReadBlock(const CodeInfo* code) {
  CDataBuffer& block = m_block;
  if (code == nullptr) return nullptr;
  auto found = m_index.find(PackageKeyOf(*code));
  if (found == m_index.end() || found->second.bytes <= 0) return nullptr;
  if (!block.Allocate(found->second.bytes)) return nullptr;
  // The index holds the start of the block, so the head is skipped here; bytes already leaves it
  // out.
  if (!ReadAt(found->second.offset + m_nHeadSize, block.Data, block.Length)) {
    block.Free();
    return nullptr;
  }
  return &block;
}

int CDadPackageReader::ReadBlockHead(LONGLONG offset, CodeInfo* code) {
  char text[9] = {};
  if (code == nullptr || !ReadAt(offset + 4, text, 8)) return 0;
  CString name(text);
  name.TrimRight(' ');
  name.MakeUpper();
  CString digits = name.Mid(2);
  if (name.Left(2) == "SH") {
    code->wMarketType = 0x1100;
  } else if (name.Left(2) == "SZ") {
    code->wMarketType = 0x1200;
    // A short code gets two zeros in front: "SZ0012" becomes "000012".
    if (digits.GetLength() < 6) digits = "00" + digits;
  } else {
    // A name with another prefix gives 0, which makes BuildIndex stop at that block.
    return 0;
  }
  memset(code->szCode, 0, 6);
  memcpy(code->szCode, (LPCSTR)digits, std::min(6, digits.GetLength()));
  return 1;
}

int CDadPackageReader::NextBlock(LONGLONG& offset) {
  int mark = 0;
  if (!ReadAt(offset, &mark, 4) || mark != PACKAGE_BLOCK_MARK) return -1;
  // A block needs its head and at least one record. On -1 the offset is left unchanged.
  if (offset + m_nHeadSize + m_nRecordSize > m_nLength) return -1;
  // The block runs until a record that starts with the next marker, or the end of the file.
  LONGLONG end = offset + m_nHeadSize + m_nRecordSize;
  // Reading up to 2048 records at a time saves a file access for each record.
  std::vector<BYTE> chunk(2048 * (size_t)m_nRecordSize);
  while (end + m_nRecordSize <= m_nLength) {
    const int records = (int)std::min<LONGLONG>(2048, (m_nLength - end) / m_nRecordSize);
    if (!ReadAt(end, chunk.data(), records * m_nRecordSize)) return -1;
    int i = 0;
    for (; i < records; ++i) {
      memcpy(&mark, &chunk[(size_t)i * m_nRecordSize], 4);
      if (mark == PACKAGE_BLOCK_MARK) break;
    }
    end += (LONGLONG)i * m_nRecordSize;
    if (i < records) break;
  }
  // A trailing part of a record belongs to no block.
  const LONGLONG bytes = end - offset - m_nHeadSize;
  // A rest shorter than a record is stepped over, so the walk ends at the end of the file instead
  // of reporting a broken block.
  offset = end < m_nLength && (m_nLength - end) < m_nRecordSize ? m_nLength : end;
  return (int)bytes;
}

CDataBuffer* CDadPackageReader::ReadRawRecords(const CodeInfo* code) {
  CDataBuffer& raw = m_raw;
  CDataBuffer* block = ReadBlock(code);
  if (block == nullptr) return nullptr;
  const int n = block->Length / (int)sizeof(DadRecord);
  if (n <= 0 || !raw.Allocate(n * (int)sizeof(KvtRecord))) return nullptr;
  for (int i = 0; i < n; ++i) {
    KvtRecord r{};
    // The first 28 bytes are laid out alike in both records; only the time needs converting, from
    // seconds to a date.
    memcpy(&r, block->Data + (size_t)i * sizeof(DadRecord), 28);
    r.nTime = PackageRecordDate((__time64_t)r.nTime);
    r.nUnused = 0;
    memcpy(raw.Data + (size_t)i * sizeof(KvtRecord), &r, sizeof r);
  }
  return &raw;
}

CDataBuffer* CDadPackageReader::StartKLines(const RequestHead* request, CDataBuffer& lines, CodeInfo& code, int& count) {
  if (request == nullptr) return nullptr;
  // The code is taken from 20 bytes into the request, so the caller's request must reach at least
  // to the end of a CodeInfo there.
  memcpy(&code, reinterpret_cast<const BYTE*>(request) + 20, sizeof code);
  CDataBuffer* block = ReadBlock(&code);
  if (block == nullptr) return nullptr;
  count = block->Length / m_nRecordSize;
  if (count <= 0 || !lines.Allocate(count * (int)sizeof(KLineRecord))) return nullptr;
  return block;
}

CDataBuffer* CDadPackageReader::ReadKLines(const RequestHead* request, int priceUnit) {
  CDataBuffer& lines = m_lines;
  CodeInfo code;
  int n = 0;
  CDataBuffer* block = StartKLines(request, lines, code, n);
  if (block == nullptr) return nullptr;
  // Prices are scaled to whole numbers: 10.5 with a unit of 100 becomes 1050. A unit of zero or
  // less counts as 1.
  const float unit = priceUnit <= 0 ? 1.0f : (float)priceUnit;
  const bool index = IsDomesticIndex(code.wMarketType);
  for (int i = 0; i < n; ++i) {
    DadRecord d;
    memcpy(&d, block->Data + (size_t)i * sizeof d, sizeof d);
    KLineRecord& k = reinterpret_cast<KLineRecord*>(lines.Data)[i];
    k.nTime = PackageRecordDate((__time64_t)d.nTime);
    k.nOpen = TruncateToInt(d.fOpen * unit);
    k.nHigh = TruncateToInt(d.fHigh * unit);
    k.nLow = TruncateToInt(d.fLow * unit);
    k.nClose = TruncateToInt(d.fClose * unit);
    k.nVolume = TruncateToInt(d.fVolume);
    if (index) {
      k.nAmount = d.nAmount;
    } else {
      float amount;
      // Other than for an index, the same four bytes hold a float, so they are copied as they are
      // and not converted as an integer.
      memcpy(&amount, &d.nAmount, 4);
      k.nAmount = TruncateToInt(amount);
    }
  }
  return &lines;
}
