/*
 * Casts elements on their way into and out of an untyped base container, which does all the
 * storing and growing. The wrappers add no data members. Reads by value and writes convert the
 * pointer, while reads by reference reinterpret the stored slot itself, so TYPE must be a pointer
 * of the same size whose address equals that of the stored base pointer. Names declared here hide
 * every base overload of the same name; other members are inherited as they are.
 */
#pragma once
// Typed faces of the pointer collections: the same storage, with element types the caller names.
// Included by Collections.h after the named collections it builds on.

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
  using Base = typename BASE_CLASS::BASE_TYPE;

 public:
  // A value cast, which can adjust the pointer when TYPE and the stored type are related classes;
  // ElementAt below cannot, as it relabels the slot's bits.
  TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, (Base)ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, (Base)newElement); }
  INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add((Base)newElement); }
  // Taking CTypedPtrArray keeps arrays of another element type out, which the untyped base could
  // not tell apart.
  INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) {
    BASE_CLASS::InsertAt(nIndex, (Base)newElement, nCount);
  }
  void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
  TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  // Gives the slot itself, so `a[i] = p` writes into the array; the const form above returns a
  // copy. The reference is good only until the storage moves, for instance when the array grows.
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
  // Views the base's whole buffer as TYPE elements, which works because each slot holds exactly
  // one pointer.
  TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
  const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
  using Base = typename BASE_CLASS::BASE_TYPE;

 public:
  // Passes the block size to the base; it does not limit the number of elements.
  explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  // A reference to the node's slot, so assigning to it replaces the head element in place.
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead((Base)newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail((Base)newElement); }
  // The cast selects the base overload that takes a whole list. In a base that stores void*, a
  // list pointer could also convert to a single element.
  void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(static_cast<BASE_CLASS*>(pNewList)); }
  void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(static_cast<BASE_CLASS*>(pNewList)); }
  // rPosition goes to the base by reference, so the call moves the caller's position on while
  // returning the element it stood at.
  TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(rPosition)); }
  TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
  TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(rPosition)); }
  TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
  TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
  TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, (Base)newElement); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
  using BaseKey = typename BASE_CLASS::BASE_KEY;
  using BaseArgKey = typename BASE_CLASS::BASE_ARG_KEY;
  using BaseValue = typename BASE_CLASS::BASE_VALUE;

 public:
  explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  // The key already has the base's argument type and needs no cast. The base writes straight into
  // rValue through the reinterpreted reference, so VALUE must be exactly as wide as the base's
  // value type.
  BOOL Lookup(BaseArgKey key, VALUE& rValue) const {
    return BASE_CLASS::Lookup(key, reinterpret_cast<BaseValue&>(rValue));
  }
  VALUE& operator[](BaseArgKey key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
  // Both key and value are cast by value here, so KEY may be any type that casts to the base's
  // argument key.
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt((BaseArgKey)key, (BaseValue)newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey((BaseArgKey)key); }
  // Key and value are both written in place through reinterpreted references, so KEY must match
  // the width of the stored key type, a stricter need than that of SetAt and RemoveKey.
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    BASE_CLASS::GetNextAssoc(rPosition, reinterpret_cast<BaseKey&>(rKey), reinterpret_cast<BaseValue&>(rValue));
  }
};
