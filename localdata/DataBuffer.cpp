#include "localdata/DataBuffer.h"

#include <cstdlib>
#include <cstring>

BOOL CDataBuffer::Alloc(int bytes) {
  Free();
  if (bytes <= 0) return FALSE;
  BYTE* block = static_cast<BYTE*>(std::malloc((size_t)bytes));
  if (block == nullptr) return FALSE;
  Data = block;
  Length = bytes;
  return TRUE;
}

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
  std::free(Data);
  Reset();
}

BOOL CDataBuffer::CopyFrom(const CDataBuffer& other) {
  if (&other == this) return IsValid();
  if (!Allocate(other.Length)) return FALSE;
  memcpy(Data, other.Data, (size_t)other.Length);
  return TRUE;
}

BOOL CDataBuffer::Append(const void* data, int length) {
  if (data == nullptr || length <= 0) return FALSE;
  BYTE* block = static_cast<BYTE*>(std::realloc(Data, (size_t)Length + (size_t)length));
  if (block == nullptr) return FALSE;
  memcpy(block + Length, data, (size_t)length);
  Data = block;
  Length += length;
  return TRUE;
}
