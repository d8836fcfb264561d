/*
 * Manages one block of bytes that comes from the C heap or, for large Alloc requests, from locked
 * global memory. m_hGlobal records which, and Free and Append choose their way by it. Alloc and
 * Allocate release the old block first, so a failed call loses the earlier contents.
 */
#include "localdata/DataBuffer.h"

#include <cstdlib>
#include <cstring>

BOOL CDataBuffer::Alloc(int bytes) {
  Free();
  if (bytes <= 0) return FALSE;
  if (bytes > DATA_BUFFER_HEAP_LIMIT) {
    const HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)bytes);
    BYTE* block = global ? static_cast<BYTE*>(GlobalLock(global)) : nullptr;
    if (block == nullptr) {
      if (global) GlobalFree(global);
      return FALSE;
    }
    m_hGlobal = global;
    Data = block;
    Length = bytes;
    return TRUE;
  }
  BYTE* block = static_cast<BYTE*>(std::malloc((size_t)bytes));
  if (block == nullptr) return FALSE;
  Data = block;
  Length = bytes;
  return TRUE;
}

// Unlike Alloc, this zero-fills the block and uses the heap at any size.
BOOL CDataBuffer::Allocate(int bytes) {
  Free();
  if (bytes <= 0) return FALSE;
  BYTE* block = static_cast<BYTE*>(std::calloc((size_t)bytes, 1));
  if (block == nullptr) return FALSE;
  Data = block;
  Length = bytes;
  return TRUE;
}

void CDataBuffer::Free() {
  if (m_hGlobal) {
    GlobalUnlock(m_hGlobal);
    GlobalFree(m_hGlobal);
  } else {
    std::free(Data);
  }
  Reset();
}

BOOL CDataBuffer::CopyFrom(const CDataBuffer& other) {
  // Allocate would free the source if a buffer were copied onto itself.
  if (&other == this) return IsValid();
  if (!Allocate(other.Length)) return FALSE;
  memcpy(Data, other.Data, (size_t)other.Length);
  return TRUE;
}

BOOL CDataBuffer::Append(const void* data, int length) {
  if (data == nullptr || length <= 0) return FALSE;
  if (m_hGlobal) {
    // A global block does not grow in place: what it holds moves to the heap first.
    BYTE* heap = static_cast<BYTE*>(std::malloc((size_t)Length + (size_t)length));
    if (heap == nullptr) return FALSE;
    memcpy(heap, Data, (size_t)Length);
    memcpy(heap + Length, data, (size_t)length);
    const int total = Length + length;
    Free();
    Data = heap;
    Length = total;
    return TRUE;
  }
  BYTE* block = static_cast<BYTE*>(std::realloc(Data, (size_t)Length + (size_t)length));
  // A failed realloc leaves the old block valid, so Data and Length stay as they were.
  if (block == nullptr) return FALSE;
  memcpy(block + Length, data, (size_t)length);
  Data = block;
  Length += length;
  return TRUE;
}
