#pragma once
// CArray: a growable array with the class library's growth rule and index checks. A bad index
// throws CInvalidArgException instead of touching memory outside the array.
#include <cstdint>
#include <memory>

#include "mfc/ElementHelpers.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  typedef TYPE BASE_TYPE;
  typedef ARG_TYPE BASE_ARG_TYPE;

  CArray() = default;
  ~CArray() override { SetSize(0); }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  INT_PTR GetUpperBound() const { return m_nSize - 1; }

  // Grows with nGrowBy elements at a time; -1 keeps the current step, 0 picks one by size.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
  TYPE& GetAt(INT_PTR nIndex) { return m_pData[CheckedIndex(nIndex)]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[CheckedIndex(nIndex)] = newElement; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_pData[CheckedIndex(nIndex)]; }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
  INT_PTR Add(ARG_TYPE newElement) {
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  // Appends a copy of src; returns the index of its first element.
  INT_PTR Append(const CArray& src);
  void Copy(const CArray& src);

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray);
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

  void Serialize(CArchive& ar) override;

 protected:
  INT_PTR CheckedIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
    return nIndex;
  }
  // Storage for nMax elements with the first nSize moved over from the old block.
  void Reallocate(INT_PTR nNewMax);
  bool Holds(const void* p) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return m_pData && at >= reinterpret_cast<uintptr_t>(m_pData) &&
           at < reinterpret_cast<uintptr_t>(m_pData + m_nSize);
  }

  TYPE* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  INT_PTR m_nGrowBy = 0;
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax) {
  std::allocator<TYPE> alloc;
  TYPE* pNewData = nNewMax > 0 ? alloc.allocate((size_t)nNewMax) : nullptr;
  if (pNewData) afx_detail::RelocateElements(pNewData, m_pData, m_nSize);
  if (m_pData) alloc.deallocate(m_pData, (size_t)m_nMaxSize);
  m_pData = pNewData;
  m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy) {
  if (nNewSize < 0) AfxThrowInvalidArgException();
  if (nGrowBy >= 0) m_nGrowBy = nGrowBy;

  if (nNewSize == 0) {
    afx_detail::DestructElements(m_pData, m_nSize);
    m_nSize = 0;
    Reallocate(0);
  } else if (m_pData == nullptr) {
    Reallocate(nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy);
    afx_detail::ConstructElements(m_pData, nNewSize);
    m_nSize = nNewSize;
  } else if (nNewSize <= m_nMaxSize) {
    if (nNewSize > m_nSize)
      afx_detail::ConstructElements(m_pData + m_nSize, nNewSize - m_nSize);
    else
      afx_detail::DestructElements(m_pData + nNewSize, m_nSize - nNewSize);
    m_nSize = nNewSize;
  } else {
    INT_PTR nStep = m_nGrowBy;
    if (nStep == 0) {
      // An eighth of the size, between 4 and 1024 elements.
      nStep = m_nSize / 8;
      nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
    }
    INT_PTR nNewMax = m_nMaxSize + nStep;
    if (nNewMax < nNewSize) nNewMax = nNewSize;
    Reallocate(nNewMax);
    afx_detail::ConstructElements(m_pData + m_nSize, nNewSize - m_nSize);
    m_nSize = nNewSize;
  }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize != m_nMaxSize) Reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  if (nIndex >= m_nSize) {
    // The new element may live in this array; keep it through the move to a larger block.
    if (nIndex >= m_nMaxSize && Holds(std::addressof(newElement))) {
      TYPE copy(newElement);
      SetSize(nIndex + 1, -1);
      m_pData[nIndex] = copy;
      return;
    }
    SetSize(nIndex + 1, -1);
  }
  m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  if (this == &src) AfxThrowInvalidArgException();
  INT_PTR nOldSize = m_nSize;
  SetSize(m_nSize + src.m_nSize);
  CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, src.m_nSize);
  return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount) {
  if (nIndex < 0 || nCount <= 0) AfxThrowInvalidArgException();
  // Copy first: the element may live in this array and move or be overwritten below.
  TYPE value(newElement);
  if (nIndex >= m_nSize) {
    SetSize(nIndex + nCount, -1);
  } else {
    INT_PTR nOldSize = m_nSize;
    SetSize(m_nSize + nCount, -1);
    // The tail moves up over the freshly made elements, which are ended first.
    afx_detail::DestructElements(m_pData + nOldSize, nCount);
    afx_detail::RelocateElements(m_pData + nIndex + nCount, m_pData + nIndex, nOldSize - nIndex);
    afx_detail::ConstructElements(m_pData + nIndex, nCount);
  }
  for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = value;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
  if (pNewArray == nullptr || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() <= 0) return;
  if (pNewArray == this) {
    CArray copy;
    copy.Copy(*this);
    InsertAt(nStartIndex, &copy);
    return;
  }
  InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
  for (INT_PTR i = 1; i < pNewArray->GetSize(); ++i) SetAt(nStartIndex + i, pNewArray->GetAt(i));
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount) {
  INT_PTR nUpperBound = nIndex + nCount;
  if (nIndex < 0 || nCount < 0 || nUpperBound > m_nSize || nUpperBound < nIndex)
    AfxThrowInvalidArgException();
  INT_PTR nMoveCount = m_nSize - nUpperBound;
  afx_detail::DestructElements(m_pData + nIndex, nCount);
  afx_detail::RelocateElements(m_pData + nIndex, m_pData + nUpperBound, nMoveCount);
  m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_nSize);
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
    return;
  }
  // A damaged count must not allocate more than the archive really holds: read in growing
  // pieces, so that the end of the file is met before memory runs out.
  DWORD_PTR nCount = ar.ReadCount();
  SetSize(0);
  const size_t nMark = ar.GetLoadMark();
  INT_PTR nDone = 0, nPiece = 4096;
  try {
    while ((DWORD_PTR)nDone < nCount) {
      INT_PTR n = (INT_PTR)((nCount - nDone) < (DWORD_PTR)nPiece ? (nCount - nDone) : nPiece);
      SetSize(nDone + n);
      SerializeElements<TYPE>(ar, m_pData + nDone, n);
      nDone += n;
      nPiece *= 2;
    }
  } catch (...) {
    if constexpr (afx_detail::kIsObjectPointer<TYPE>) {
      afx_detail::FreeLoadedElements(ar, nMark, m_pData, m_nSize);
      SetSize(0);
    }
    throw;
  }
}
