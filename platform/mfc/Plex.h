#pragma once
// Node storage of the lists and maps: nodes come from blocks of a set number and go back to a
// free list, so adding and removing elements seldom touches the heap.
#include <cstddef>
#include <new>

#include "win32/WinDef.h"

template <class NODE>
class CNodePool {
 public:
  explicit CNodePool(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ~CNodePool() { FreeAll(); }
  CNodePool(const CNodePool&) = delete;
  CNodePool& operator=(const CNodePool&) = delete;

  // Raw storage for one node; the caller constructs it.
  void* Allocate() {
    if (!m_pFree) Grow();
    Slot* slot = m_pFree;
    m_pFree = slot->pNext;
    return slot;
  }
  // Takes back the storage of a node the caller has destroyed.
  void Release(void* p) {
    Slot* slot = static_cast<Slot*>(p);
    slot->pNext = m_pFree;
    m_pFree = slot;
  }
  // Frees every block; only when no node is alive.
  void FreeAll() {
    while (m_pBlocks) {
      Slot* next = m_pBlocks->pNext;
      ::operator delete(static_cast<void*>(m_pBlocks), std::align_val_t(alignof(Slot)));
      m_pBlocks = next;
    }
    m_pFree = nullptr;
  }
  INT_PTR GetBlockSize() const { return m_nBlockSize; }

 private:
  union Slot {
    Slot* pNext;
    alignas(NODE) unsigned char storage[sizeof(NODE)];
  };

  // Slot 0 of a block links the blocks; the others go on the free list.
  void Grow() {
    Slot* block = static_cast<Slot*>(
        ::operator new(sizeof(Slot) * (m_nBlockSize + 1), std::align_val_t(alignof(Slot))));
    block->pNext = m_pBlocks;
    m_pBlocks = block;
    for (INT_PTR i = m_nBlockSize; i >= 1; --i) Release(&block[i]);
  }

  INT_PTR m_nBlockSize;
  Slot* m_pFree = nullptr;
  Slot* m_pBlocks = nullptr;
};
