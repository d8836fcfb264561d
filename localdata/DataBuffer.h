#pragma once
// The answer and file buffer of the local store: a block and its length. Blocks taken with Alloc
// above 20,000 bytes are movable global memory kept locked, the form the rest of the program
// expects for large answers; every other block is a heap block.
#include "mfc/Afx.h"

class CDataBuffer {
 public:
  CDataBuffer() = default;
  ~CDataBuffer() { Free(); }
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;

  // A block of `bytes` (contents undefined): heap up to 20,000 bytes, else locked global memory.
  // The length is set only on success.
  BOOL Alloc(int bytes);
  // Releases what is held, then a zero-filled block; nothing is held for 0 or less.
  BOOL Allocate(int bytes);
  void Free();
  // Forgets the block without releasing it.
  void Reset() { Data = nullptr; Length = 0; m_hGlobal = NULL; }
  BOOL CopyFrom(const CDataBuffer& other);
  // Appends the bytes and keeps the content; nothing for null data or a length of 0 or less.
  BOOL Append(const void* data, int length);
  BOOL AppendBuffer(const CDataBuffer* other) { return other ? Append(other->Data, other->Length) : FALSE; }
  BOOL IsValid() const { return Data != nullptr && Length > 0; }
  // The global block behind Data; null for a heap block.
  HGLOBAL GetGlobalHandle() const { return m_hGlobal; }

  BYTE* Data = nullptr;
  int Length = 0;

 private:
  // Kept, not derived from Length, so a buffer whose length a caller changed is still released by
  // the rule it was taken with.
  HGLOBAL m_hGlobal = NULL;
};

constexpr int DATA_BUFFER_HEAP_LIMIT = 20000;
