#pragma once
// The answer and file buffer of the local store: a heap block and its length.
#include "mfc/Afx.h"

class CDataBuffer {
 public:
  CDataBuffer() = default;
  ~CDataBuffer() { Free(); }
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;

  // A block of `bytes` (contents undefined); the length is set only on success.
  BOOL Alloc(int bytes);
  // Releases what is held, then a zero-filled block; nothing is held for 0 or less.
  BOOL Allocate(int bytes);
  void Free();
  // Forgets the block without releasing it.
  void Reset() { Data = nullptr; Length = 0; }
  BOOL CopyFrom(const CDataBuffer& other);
  // Appends the bytes and keeps the content; nothing for null data or a length of 0 or less.
  BOOL Append(const void* data, int length);
  BOOL AppendBuffer(const CDataBuffer* other) { return other ? Append(other->Data, other->Length) : FALSE; }
  BOOL IsValid() const { return Data != nullptr && Length > 0; }

  BYTE* Data = nullptr;
  int Length = 0;
};
