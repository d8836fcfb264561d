#pragma once
// CMap: the class library's chained hash map. Order of iteration is part of the behaviour that
// files and screens show: buckets ascending, and inside a bucket the newest key first; the bucket
// of a key is HashKey(key) % the table size (17 unless InitHashTable says otherwise).
#include "mfc/ElementHelpers.h"
#include "mfc/Plex.h"

#include <utility>
#include <vector>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  typedef KEY BASE_KEY;
  typedef ARG_KEY BASE_ARG_KEY;
  typedef VALUE BASE_VALUE;
  typedef ARG_VALUE BASE_ARG_VALUE;

  class CPair {
   public:
    const KEY key;
    VALUE value;

   protected:
    explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
  };

  explicit CMap(INT_PTR nBlockSize = 10) : m_pool(nBlockSize) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  // Sets the bucket count; keys already in the map are spread over the new buckets.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
  // For a map of many keys looked up all the time (a row of every answer): when it holds more than
  // twice its buckets the table grows to the first prime from four times their number, so chains
  // stay a few keys long. Iteration follows the new size: for maps no file or screen lists in order.
  void GrowAsItFills() {
    if ((UINT_PTR)m_nCount <= 2 * (UINT_PTR)m_nHashTableSize) return;
    UINT size = 4 * m_nHashTableSize;
    for (;; ++size) {
      bool prime = true;
      for (UINT d = 2; prime && d * d <= size; ++d) prime = size % d != 0;
      if (prime) break;
    }
    InitHashTable(size);
  }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
  const CPair* PLookup(ARG_KEY key) const { return FindAssoc(key); }
  CPair* PLookup(ARG_KEY key) { return FindAssoc(key); }
  // The value of the key, added with a default value when the key is new.
  VALUE& operator[](ARG_KEY key);
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key);
  void RemoveAll();

  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;
  const CPair* PGetFirstAssoc() const { return m_nCount == 0 ? nullptr : FirstFrom(0); }
  CPair* PGetFirstAssoc() { return m_nCount == 0 ? nullptr : FirstFrom(0); }
  const CPair* PGetNextAssoc(const CPair* pAssoc) const { return Next(static_cast<const CAssoc*>(pAssoc)); }
  CPair* PGetNextAssoc(const CPair* pAssoc) { return Next(static_cast<const CAssoc*>(pAssoc)); }

  void Serialize(CArchive& ar) override;

 protected:
  class CAssoc : public CPair {
   public:
    explicit CAssoc(ARG_KEY keyval) : CPair(keyval) {}
    CAssoc* pNext = nullptr;
    UINT nHashValue = 0;  // the key's full hash; the bucket is this % the table size
  };

  CAssoc* FindAssoc(ARG_KEY key) const {
    if (m_pHashTable == nullptr) return nullptr;
    UINT nHashValue = HashKey<ARG_KEY>(key);
    for (CAssoc* pAssoc = m_pHashTable[nHashValue % m_nHashTableSize]; pAssoc; pAssoc = pAssoc->pNext)
      if (pAssoc->nHashValue == nHashValue && CompareElements<KEY>(&pAssoc->key, &key)) return pAssoc;
    return nullptr;
  }
  CAssoc* FirstFrom(UINT nBucket) const {
    for (; nBucket < m_nHashTableSize; ++nBucket)
      if (m_pHashTable[nBucket]) return m_pHashTable[nBucket];
    return nullptr;
  }
  CAssoc* Next(const CAssoc* pAssoc) const {
    if (pAssoc == nullptr) AfxThrowInvalidArgException();
    return pAssoc->pNext ? pAssoc->pNext : FirstFrom(pAssoc->nHashValue % m_nHashTableSize + 1);
  }
  void FreeAssoc(CAssoc* pAssoc);

  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
  CNodePool<CAssoc> m_pool;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) AfxThrowInvalidArgException();
  CAssoc** pOldTable = m_pHashTable;
  UINT nOldSize = m_nHashTableSize;
  m_pHashTable = nullptr;
  m_nHashTableSize = nHashSize;
  if (bAllocNow || m_nCount > 0) m_pHashTable = new CAssoc*[nHashSize]();
  if (pOldTable == nullptr) return;
  // Old buckets in order, each chain oldest first: keys that shared a bucket keep their order.
  for (UINT nBucket = 0; nBucket < nOldSize; ++nBucket) {
    CAssoc* pChain = nullptr;
    for (CAssoc* p = pOldTable[nBucket]; p;) {
      CAssoc* pNext = p->pNext;
      p->pNext = pChain;
      pChain = p;
      p = pNext;
    }
    while (pChain) {
      CAssoc* pNext = pChain->pNext;
      CAssoc** ppBucket = &m_pHashTable[pChain->nHashValue % m_nHashTableSize];
      pChain->pNext = *ppBucket;
      *ppBucket = pChain;
      pChain = pNext;
    }
  }
  delete[] pOldTable;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const {
  CAssoc* pAssoc = FindAssoc(key);
  if (pAssoc == nullptr) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
  if (CAssoc* pAssoc = FindAssoc(key)) return pAssoc->value;
  if (m_pHashTable == nullptr) InitHashTable(m_nHashTableSize);
  UINT nHashValue = HashKey<ARG_KEY>(key);
  CAssoc* pAssoc = ::new (m_pool.Allocate()) CAssoc(key);
  ++m_nCount;
  pAssoc->nHashValue = nHashValue;
  CAssoc** ppBucket = &m_pHashTable[nHashValue % m_nHashTableSize];
  pAssoc->pNext = *ppBucket;
  *ppBucket = pAssoc;
  return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* pAssoc) {
  pAssoc->~CAssoc();
  m_pool.Release(pAssoc);
  if (--m_nCount == 0) RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
  if (m_pHashTable == nullptr) return FALSE;
  UINT nHashValue = HashKey<ARG_KEY>(key);
  CAssoc** ppPrev = &m_pHashTable[nHashValue % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppPrev; pAssoc; ppPrev = &pAssoc->pNext, pAssoc = pAssoc->pNext) {
    if (pAssoc->nHashValue == nHashValue && CompareElements<KEY>(&pAssoc->key, &key)) {
      *ppPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
  }
  return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
  // The table goes, its size stays for the next key.
  if (m_pHashTable) {
    for (UINT nBucket = 0; nBucket < m_nHashTableSize; ++nBucket)
      for (CAssoc* p = m_pHashTable[nBucket]; p;) {
        CAssoc* pNext = p->pNext;
        p->~CAssoc();
        p = pNext;
      }
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
  }
  m_nCount = 0;
  m_pool.FreeAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey,
                                                       VALUE& rValue) const {
  CAssoc* pAssoc = (CAssoc*)rNextPosition;
  if (pAssoc == (CAssoc*)BEFORE_START_POSITION) {
    if (m_pHashTable == nullptr) AfxThrowInvalidArgException();
    pAssoc = FirstFrom(0);
  }
  if (pAssoc == nullptr) AfxThrowInvalidArgException();
  rNextPosition = (POSITION)Next(pAssoc);
  rKey = pAssoc->key;
  rValue = pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_nCount);
    for (CAssoc* p = m_nCount ? FirstFrom(0) : nullptr; p; p = Next(p)) {
      SerializeElements<KEY>(ar, const_cast<KEY*>(&p->key), 1);
      SerializeElements<VALUE>(ar, &p->value, 1);
    }
    return;
  }
  DWORD_PTR nNewCount = ar.ReadCount();
  const size_t nMark = ar.GetLoadMark();
  try {
    while (nNewCount-- > 0) {
      KEY newKey{};
      VALUE newValue{};
      SerializeElements<KEY>(ar, &newKey, 1);
      SerializeElements<VALUE>(ar, &newValue, 1);
      if constexpr (afx_detail::kIsObjectPointer<VALUE>) {
        // A stored map has each key once; a second one would orphan the object read first.
        if (FindAssoc(newKey) != nullptr) {
          afx_detail::FreeLoadedElements(ar, nMark, &newValue, 1);
          afx_detail::ThrowDamagedArchive(ar);
        }
      }
      SetAt(newKey, newValue);
    }
  } catch (...) {
    if constexpr (afx_detail::kIsObjectPointer<VALUE>) {
      // Entries holding objects this load made go, and the objects with them (once each).
      std::vector<std::pair<KEY, VALUE>> made;
      for (CAssoc* p = m_nCount ? FirstFrom(0) : nullptr; p; p = Next(p))
        if (p->value && ar.IsLoadedSince(p->value, nMark)) made.emplace_back(p->key, p->value);
      for (auto& [key, value] : made) {
        RemoveKey(key);
        afx_detail::FreeLoadedElements(ar, nMark, &value, 1);
      }
    }
    throw;
  }
}
