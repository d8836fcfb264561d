/*
 * Implements a file held in memory, and a variant whose memory is a global handle that can be
 * passed to other code. Reads and writes move one position over one buffer; GrowFile is the single
 * place that enlarges it, through Alloc and Realloc, which the shared variant replaces with
 * global-memory calls. Three sizes matter: the position, the file length and the buffer size, and
 * the length stays within the buffer. m_bAutoDelete records whether the file owns the buffer and
 * so whether it may reallocate or free it.
 */
#include "mfc/File.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {

// The -1 stands where an operating system error code would go, as no system call is behind these
// failures.
[[noreturn]] void ThrowFile(int cause) { throw new CFileException(cause, -1, nullptr); }

}  // namespace

// No memory is taken yet: the first write finds a buffer size of zero and allocates through
// GrowFile.
CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
  // Only the plain memory file frees here: a subclass's Free is gone by now and frees its own.
  if (m_lpBuffer && m_bAutoDelete)
    free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes) { return (BYTE*)malloc(nBytes); }
BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes) { return (BYTE*)realloc(lpMem, nBytes); }
void CMemFile::Free(BYTE* lpMem) { free(lpMem); }

// With no growth the buffer is taken as finished content, so 100 bytes give a length of 100. With
// growth it is taken as empty room: the length is 0 and writes start at its first byte.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  if (m_lpBuffer && m_bAutoDelete)
    Free(m_lpBuffer);
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_nBufferSize = nBufferSize;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_lpBuffer = lpBuffer;
  // The caller keeps ownership, so neither Close nor the destructor frees this buffer.
  m_bAutoDelete = FALSE;
}

// Ownership passes to the caller. The growth step is kept, so a growable file can be written again
// and starts a new buffer.
BYTE* CMemFile::Detach() {
  BYTE* buffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return buffer;
}

void CMemFile::GrowFile(SIZE_T dwNewLen) {
  if (dwNewLen <= m_nBufferSize)
    return;
  if (m_nGrowBytes == 0)
    AfxThrowMemoryException();  // a fixed buffer cannot take more
  // Steps up from the present size in whole growth units: from 0 with a step of 1024, a need of
  // 2500 bytes gives 3072.
  SIZE_T size = m_nBufferSize;
  while (size < dwNewLen)
    size += m_nGrowBytes;
  BYTE* grown;
  if (m_bAutoDelete && m_lpBuffer) {
    grown = Realloc(m_lpBuffer, size);
  } else {
    // The caller's buffer was not ours to reallocate: the file moves to memory of its own.
    grown = Alloc(size);
    if (grown && m_lpBuffer)
      memcpy(grown, m_lpBuffer, m_nFileSize);
  }
  if (!grown)
    AfxThrowMemoryException();
  // The fields change only after the allocation has succeeded, so a failed growth leaves length,
  // position and buffer size as they were.
  m_lpBuffer = grown;
  m_nBufferSize = size;
  m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0 || m_nPosition >= m_nFileSize)
    return 0;
  // A read across the end is cut short: at position 90 of 100, asking for 20 returns 10.
  SIZE_T n = std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition);
  memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return (UINT)n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0)
    return;
  if (m_nPosition + nCount > m_nBufferSize)
    GrowFile(m_nPosition + nCount);
  // Bytes between the old end and a position sought past it read as zeros.
  if (m_nPosition > m_nFileSize)
    memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition += nCount;
  if (m_nPosition > m_nFileSize)
    m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  // An unknown origin yields -1 and is refused like a negative target. Seeking past the end is
  // allowed and changes no length; only a later write there extends the file.
  LONGLONG base = nFrom == begin ? 0 : nFrom == current ? (LONGLONG)m_nPosition : nFrom == end ? (LONGLONG)m_nFileSize : -1;
  if (base < 0 || base + lOff < 0)
    ThrowFile(CFileException::badSeek);
  m_nPosition = (SIZE_T)(base + lOff);
  return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const { return m_nFileSize; }

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  if (dwNewLen > m_nBufferSize)
    GrowFile((SIZE_T)dwNewLen);
  if (dwNewLen > m_nFileSize)
    memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)dwNewLen - m_nFileSize);
  // Truncating pulls the position back to the new end but keeps the buffer at its size.
  if (dwNewLen < m_nPosition)
    m_nPosition = (SIZE_T)dwNewLen;
  m_nFileSize = (SIZE_T)dwNewLen;
}

ULONGLONG CMemFile::GetPosition() const { return m_nPosition; }

void CMemFile::Flush() {}

void CMemFile::Close() {
  // With growth and sizes all zero, a write after closing throws in GrowFile instead of starting a
  // new buffer.
  m_nGrowBytes = 0;
  m_nPosition = m_nBufferSize = m_nFileSize = 0;
  if (m_lpBuffer && m_bAutoDelete)
    Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

void CMemFile::Abort() { Close(); }

CFile* CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }
void CMemFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }
void CMemFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

// Lends out the buffer itself. A read request moves the position at once; a write request only
// makes room, and the position and length follow when the caller commits the bytes it really
// wrote.
UINT CMemFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax) {
  if (nCommand == bufferCheck)
    return bufferDirect;
  if (nCommand == bufferCommit) {
    m_nPosition += nCount;
    if (m_nPosition > m_nFileSize)
      m_nFileSize = m_nPosition;
    return 0;
  }
  if (nCommand == bufferWrite && m_nPosition + nCount > m_nBufferSize)
    GrowFile(m_nPosition + nCount);
  if (nCommand == bufferRead)
    nCount = m_nPosition >= m_nFileSize ? 0 : (UINT)std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition);
  *ppBufStart = m_lpBuffer + m_nPosition;
  *ppBufMax = m_lpBuffer + m_nPosition + nCount;
  if (nCommand == bufferRead)
    m_nPosition += nCount;
  return nCount;
}

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  rStatus.m_size = m_nFileSize;
  return TRUE;
}

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags), m_hGlobalMemory(nullptr), m_bAllowGrow(TRUE) {}

CSharedFile::~CSharedFile() {
  // Must happen here, because the base destructor would hand a global block to free; the null
  // pointer then makes the base skip it.
  if (m_lpBuffer && m_bAutoDelete)
    Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

BYTE* CSharedFile::Alloc(SIZE_T nBytes) {
  m_hGlobalMemory = GlobalAlloc(m_nAllocFlags, nBytes);
  return m_hGlobalMemory ? (BYTE*)GlobalLock(m_hGlobalMemory) : nullptr;
}

// The old pointer is ignored since the handle identifies the block. It is unlocked first so that
// it can move, and the file then uses the address from the new lock.
BYTE* CSharedFile::Realloc(BYTE*, SIZE_T nBytes) {
  if (!m_bAllowGrow)
    return nullptr;
  GlobalUnlock(m_hGlobalMemory);
  HGLOBAL grown = GlobalReAlloc(m_hGlobalMemory, nBytes, m_nAllocFlags | GMEM_MOVEABLE);
  if (!grown) {
    GlobalLock(m_hGlobalMemory);  // the old block stays the file's
    return nullptr;
  }
  m_hGlobalMemory = grown;
  return (BYTE*)GlobalLock(grown);
}

void CSharedFile::Free(BYTE*) {
  if (m_hGlobalMemory) {
    GlobalUnlock(m_hGlobalMemory);
    GlobalFree(m_hGlobalMemory);
  }
  m_hGlobalMemory = nullptr;
}

// The caller receives an unlocked handle and becomes its owner.
HGLOBAL CSharedFile::Detach() {
  HGLOBAL h = m_hGlobalMemory;
  if (h)
    GlobalUnlock(h);
  m_hGlobalMemory = nullptr;
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  return h;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow) {
  if (m_lpBuffer && m_bAutoDelete)
    Free(m_lpBuffer);
  m_hGlobalMemory = hGlobalMemory;
  m_lpBuffer = (BYTE*)GlobalLock(hGlobalMemory);
  // GlobalSize may report more than was first requested, so the length can include padding at the
  // end.
  m_nBufferSize = m_nFileSize = GlobalSize(hGlobalMemory);
  m_nPosition = 0;
  m_bAllowGrow = bAllowGrow;
  // The file now owns the handle and frees it on closing unless Detach is called first.
  m_bAutoDelete = TRUE;
}
