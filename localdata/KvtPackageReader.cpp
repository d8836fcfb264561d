/*
 * Reads packages in which each stock has a block: a marked head with its code, then 30-byte
 * records. NextBlock walks from head to head and ReadBlockHead tells whose block lies at an
 * offset. ReadKLines turns a block into K-line records and ReadRawRecords copies it unchanged;
 * both hand out a buffer the reader keeps, so the next call of the same method overwrites it.
 */
#include "localdata/KvtPackageReader.h"

#include <cstring>

bool CKvtPackageReader::CheckHeader() {
  int magic = 0;
  return m_nLength >= (LONGLONG)sizeof(KvtFileHeader) && ReadAt(0, &magic, 4) && magic == KVT_MAGIC;
}

int CKvtPackageReader::ReadBlockHead(LONGLONG offset, CodeInfo* code) {
  KvtBlockHead head;
  if (code == nullptr || !ReadAt(offset, &head, sizeof head) || head.nMark != PACKAGE_BLOCK_MARK) return 0;
  *code = head.code;
  return 1;
}

int CKvtPackageReader::NextBlock(LONGLONG& offset) {
  KvtBlockHead head;
  if (!ReadAt(offset, &head, sizeof head) || head.nMark != PACKAGE_BLOCK_MARK) return -1;
  // The length is the whole int32 when the generator wrote one; older files keep 16 bits and
  // leave the upper two bytes unread. Either must land on the next marker or the file's end.
  auto leads = [&](LONGLONG bytes) {
    if (bytes < 0 || bytes % (LONGLONG)sizeof(KvtRecord) != 0) return false;
    const LONGLONG next = offset + (LONGLONG)sizeof head + bytes;
    if (next == m_nLength) return true;
    int mark = 0;
    return next < m_nLength && ReadAt(next, &mark, 4) && mark == PACKAGE_BLOCK_MARK;
  };
  // Two records make 60 bytes. An older head holding 0x7A12003C points past the file's end as an
  // int32, while its low 16 bits give 60.
  LONGLONG bytes = head.nLength;
  if (!leads(bytes)) {
    bytes = head.nLength & 0xFFFF;
    if (!leads(bytes)) return -1;
  }
  // Moved only on success: a block at 16 with 60 bytes leads to 16 + 28 + 60 = 104.
  offset += (LONGLONG)sizeof head + bytes;
  return (int)bytes;
}

CDataBuffer* CKvtPackageReader::ReadRawRecords(const CodeInfo* code) {
  CDataBuffer& raw = m_raw;
  CDataBuffer* block = ReadBlock(code);
  if (block == nullptr || !raw.CopyFrom(*block)) return nullptr;
  return &raw;
}

CDataBuffer* CKvtPackageReader::ReadKLines(const RequestHead* request, int) {
  CDataBuffer& lines = m_lines;
  CodeInfo code;
  int n = 0;
  CDataBuffer* block = StartKLines(request, lines, code, n);
  if (block == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    KLineRecord& k = reinterpret_cast<KLineRecord*>(lines.Data)[i];
    memcpy(&k, block->Data + (size_t)i * sizeof(KvtRecord), 28);
    k.nNetValue = 0x7FFFFFFF;
  }
  return &lines;
}
