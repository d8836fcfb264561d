/*
 * Elements live in nodes drawn from a block pool, and a POSITION is simply a node's address, so it
 * holds until that node is removed. Insertion runs through InsertBefore or InsertAfter, which have
 * NewNode build and count the node and then link it in. Removal goes the other way: the node is
 * unlinked first, then FreeNode destroys its data and returns it to the pool, and at a count of
 * zero RemoveAll empties the pool too. Adding a whole list and loading from an archive are built
 * on the same single-element calls.
 */
#pragma once
// CList: a doubly linked list walked by POSITION. An empty list's head or tail, or a null
// position, throws CInvalidArgException instead of following a null node.
#include "mfc/ElementHelpers.h"
#include "mfc/Plex.h"

// TYPE must be copyable, assignable and default-constructible: NewNode copies the value and
// assigns it into a constructed element, and loading starts from TYPE{}. ARG_TYPE is how values
// are passed in, by const reference unless told otherwise.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  typedef TYPE BASE_TYPE;
  typedef ARG_TYPE BASE_ARG_TYPE;

  explicit CList(INT_PTR nBlockSize = 10) : m_pool(nBlockSize) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return Checked(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return Checked(m_pNodeHead)->data; }
  TYPE& GetTail() { return Checked(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return Checked(m_pNodeTail)->data; }

  TYPE RemoveHead();
  TYPE RemoveTail();
  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(nullptr, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(nullptr, newElement); }
  void AddHead(const CList* pNewList);
  void AddTail(const CList* pNewList);
  void RemoveAll();

  // Null for an empty list, so a loop on the position ends before its first GetNext.
  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, true)->data; }
  const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, true)->data; }
  TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, false)->data; }
  const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, false)->data; }

  TYPE& GetAt(POSITION position) { return Checked((CNode*)position)->data; }
  const TYPE& GetAt(POSITION position) const { return Checked((CNode*)position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Checked((CNode*)pos)->data = newElement; }
  void RemoveAt(POSITION position);

  // A null position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

  // First match after startAfter (from the head when null); null when none.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
  // Position of the nIndex-th element; null when out of range.
  POSITION FindIndex(INT_PTR nIndex) const;

  void Serialize(CArchive& ar) override;

 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

  // Relies on AfxThrowInvalidArgException not returning; otherwise the null would be handed back
  // and followed.
  static CNode* Checked(CNode* pNode) {
    if (pNode == nullptr) AfxThrowInvalidArgException();
    return pNode;
  }
  // Moves the position first and returns the node it left, so after the last element the position
  // is null. A loop may remove the element it just read if it saved that element's position before
  // stepping.
  CNode* Step(POSITION& rPosition, bool bForward) const {
    CNode* pNode = Checked((CNode*)rPosition);
    rPosition = (POSITION)(bForward ? pNode->pNext : pNode->pPrev);
    return pNode;
  }
  CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value);
  void FreeNode(CNode* pNode);

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  // Raised in NewNode and lowered in FreeNode, so the code that links and unlinks nodes must not
  // touch it.
  INT_PTR m_nCount = 0;
  CNodePool<CNode> m_pool;
};

// The new node knows its neighbours, but they do not know it yet: the caller still has to update
// their links and the head or tail.
template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext,
                                                                      ARG_TYPE value) {
  // Copy first: the value may be an element of this list.
  TYPE copy(value);
  CNode* pNode = static_cast<CNode*>(m_pool.Allocate());
  pNode->pPrev = pPrev;
  pNode->pNext = pNext;
  // Data has to be a constructed object before the move assignment below can write to it.
  afx_detail::ConstructElements(&pNode->data, 1);
  pNode->data = std::move(copy);
  ++m_nCount;
  return pNode;
}

// The node must already be unlinked. When the count reaches zero RemoveAll walks from the head,
// and a node still linked there would have its data destroyed twice.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode) {
  afx_detail::DestructElements(&pNode->data, 1);
  m_pool.Release(pNode);
  if (--m_nCount == 0) RemoveAll();
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll() {
  // Destroys just the data. The links stay readable until FreeAll, which is why the loop can still
  // step on.
  for (CNode* pNode = m_pNodeHead; pNode; pNode = pNode->pNext) afx_detail::DestructElements(&pNode->data, 1);
  m_nCount = 0;
  m_pNodeHead = m_pNodeTail = nullptr;
  m_pool.FreeAll();
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead() {
  CNode* pOld = Checked(m_pNodeHead);
  // The value is moved out before FreeNode destroys the element it came from.
  TYPE returnValue(std::move(pOld->data));
  m_pNodeHead = pOld->pNext;
  // Removing a sole element leaves a null head, so the tail must be cleared as well or it would
  // point at a freed node.
  if (m_pNodeHead) m_pNodeHead->pPrev = nullptr; else m_pNodeTail = nullptr;
  FreeNode(pOld);
  return returnValue;
}

// Mirror of RemoveHead; Serialize also uses it to undo a failed load.
template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail() {
  CNode* pOld = Checked(m_pNodeTail);
  TYPE returnValue(std::move(pOld->data));
  m_pNodeTail = pOld->pPrev;
  if (m_pNodeTail) m_pNodeTail->pNext = nullptr; else m_pNodeHead = nullptr;
  FreeNode(pOld);
  return returnValue;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(const CList* pNewList) {
  if (pNewList == nullptr) AfxThrowInvalidArgException();
  // Walk from the tail so that the other list keeps its order at our head; a list added to
  // itself is walked over its original elements only.
  POSITION pos = pNewList->GetTailPosition();
  // GetPrev steps pos before the insertion happens. Adding 1, 2 to itself inserts 2 and then 1,
  // giving 1, 2, 1, 2; pos is not null at that point, so the count is what ends the loop.
  INT_PTR n = pNewList->GetCount();
  while (pos && n-- > 0) AddHead(pNewList->GetPrev(pos));
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(const CList* pNewList) {
  if (pNewList == nullptr) AfxThrowInvalidArgException();
  POSITION pos = pNewList->GetHeadPosition();
  // Taken before the first insertion: a list added to itself keeps growing at the end that pos is
  // walking towards.
  INT_PTR n = pNewList->GetCount();
  while (pos && n-- > 0) AddTail(pNewList->GetNext(pos));
}

// A position that is not null must be a node of this list.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement) {
  if (position == nullptr) {
    CNode* pNew = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead) m_pNodeHead->pPrev = pNew; else m_pNodeTail = pNew;
    m_pNodeHead = pNew;
    return (POSITION)pNew;
  }
  CNode* pOld = (CNode*)position;
  CNode* pNew = NewNode(pOld->pPrev, pOld, newElement);
  if (pOld->pPrev) pOld->pPrev->pNext = pNew; else m_pNodeHead = pNew;
  // Changed last, because the line above still needs the old link to reach the previous neighbour.
  pOld->pPrev = pNew;
  return (POSITION)pNew;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement) {
  if (position == nullptr) {
    CNode* pNew = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail) m_pNodeTail->pNext = pNew; else m_pNodeHead = pNew;
    m_pNodeTail = pNew;
    return (POSITION)pNew;
  }
  CNode* pOld = (CNode*)position;
  CNode* pNew = NewNode(pOld, pOld->pNext, newElement);
  // With nothing after pOld it was the tail, so the new node takes over that role.
  if (pOld->pNext) pOld->pNext->pPrev = pNew; else m_pNodeTail = pNew;
  pOld->pNext = pNew;
  return (POSITION)pNew;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position) {
  CNode* pOld = Checked((CNode*)position);
  // Head and tail are tested separately because a sole element is both; a middle node has its two
  // neighbours joined to each other.
  if (pOld == m_pNodeHead) m_pNodeHead = pOld->pNext; else pOld->pPrev->pNext = pOld->pNext;
  if (pOld == m_pNodeTail) m_pNodeTail = pOld->pPrev; else pOld->pNext->pPrev = pOld->pPrev;
  FreeNode(pOld);
}

// The node at startAfter is itself skipped, so passing back the last match continues the search
// through duplicates.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const {
  CNode* pNode = startAfter ? ((CNode*)startAfter)->pNext : m_pNodeHead;
  for (; pNode; pNode = pNode->pNext)
    if (CompareElements<TYPE>(&pNode->data, &searchValue)) return (POSITION)pNode;
  return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const {
  // Also guards the loop below: a negative index would not count down to zero, and one beyond the
  // count would follow a null link.
  if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (POSITION)pNode;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_nCount);
    for (CNode* pNode = m_pNodeHead; pNode; pNode = pNode->pNext) SerializeElements<TYPE>(ar, &pNode->data, 1);
    return;
  }
  // Loaded elements are appended; what the list already holds is not cleared.
  DWORD_PTR nNewCount = ar.ReadCount();
  const INT_PTR nKept = m_nCount;
  const size_t nMark = ar.GetLoadMark();
  try {
    while (nNewCount-- > 0) {
      TYPE newData{};
      SerializeElements<TYPE>(ar, &newData, 1);
      AddTail(newData);
    }
  } catch (...) {
    if constexpr (afx_detail::kIsObjectPointer<TYPE>) {
      // Pointers added by this load come off the tail until the count on entry is reached. With 3
      // elements kept and a failure after 2 more, the count goes from 5 back to 3. Elements of
      // other types stay in the list.
      while (m_nCount > nKept) {
        TYPE data = RemoveTail();
        afx_detail::FreeLoadedElements(ar, nMark, &data, 1);
      }
    }
    throw;
  }
}
