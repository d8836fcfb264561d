/*
 * Names the common element and key types of the array, list and map templates and gives them
 * runtime class information. Collections of values, strings and objects are mostly declared serial
 * and archive through the template; those holding raw pointers, and CUIntArray, are dynamic only
 * and cut Serialize back to the CObject base. CMapStringTo adds a key lookup to the string-keyed
 * maps. The macro list at the end keeps including units from compiling the templates again, and
 * Collections.cpp expands the same list to compile them once.
 */
#pragma once
// The class library's collections: the templates, their named instances and the typed pointer
// wrappers. The named ones archive as the class library did (count, then the elements).
#include "mfc/Array.h"
#include "mfc/List.h"
#include "mfc/Map.h"

// Named arrays.
class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};
class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};
class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
 public:
  // Calls CObject directly, past the template's Serialize, so neither the count nor the elements
  // reach the archive.
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};
class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
};

// Named lists.
class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};
class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

// Named maps.
template <class VALUE, class ARG_VALUE>
class CMapStringTo : public CMap<CString, LPCSTR, VALUE, ARG_VALUE> {
 public:
  // Has no default block size; the derived maps pass theirs, 10 unless the caller says otherwise.
  explicit CMapStringTo(INT_PTR nBlockSize) : CMap<CString, LPCSTR, VALUE, ARG_VALUE>(nBlockSize) {}
  // The map's own copy of a key equal to the given one.
  BOOL LookupKey(LPCSTR key, LPCSTR& rKey) const {
    const auto* pPair = this->PLookup(key);
    if (pPair == nullptr) return FALSE;
    // Points into the string the map holds, so it must not be used once that entry is gone. On a
    // miss rKey stays as the caller set it.
    rKey = pPair->key;
    return TRUE;
  }
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
 public:
  explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
// DeleteLoadedObject recognises this map and CMapStringToOb by their template bases; an object map
// with another key type would need its own step there to have its values freed.
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)
 public:
  explicit CMapWordToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToPtr : public CMapStringTo<void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMapStringTo(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
class CMapStringToOb : public CMapStringTo<CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
 public:
  explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMapStringTo(nBlockSize) {}
};
class CMapStringToString : public CMapStringTo<CString, LPCSTR> {
  DECLARE_SERIAL(CMapStringToString)
 public:
  explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMapStringTo(nBlockSize) {}
};

// The named collections' bases are made once, in Collections.cpp: every unit that uses them made
// its own copy of each member before, one of the larger shares of a build without inlining.
#define QV_NAMED_COLLECTION_BASES(X)                                                                    \
  X(CArray<BYTE, BYTE>) X(CArray<WORD, WORD>) X(CArray<DWORD, DWORD>) X(CArray<SHORT, SHORT>)         \
  X(CArray<void*, void*>) X(CArray<CObject*, CObject*>) X(CArray<CString, const CString&>)             \
  X(CList<void*, void*>) X(CList<CObject*, CObject*>) X(CList<CString, const CString&>)                \
  X(CMap<WORD, WORD, void*, void*>) X(CMap<void*, void*, WORD, WORD>) X(CMap<void*, void*, void*, void*>) \
  X(CMap<WORD, WORD, CObject*, CObject*>) X(CMap<CString, LPCSTR, void*, void*>)                         \
  X(CMap<CString, LPCSTR, CObject*, CObject*>) X(CMap<CString, LPCSTR, CString, LPCSTR>)
// An extern template declaration stops a unit from instantiating the class implicitly, so the
// linker takes the members from Collections.cpp. A base left out of the list still works but is
// compiled in each unit that uses it. A base added to it must compile with all its members, since
// explicit instantiation builds the unused ones too.
#define QV_EXTERN_TEMPLATE(...) extern template class __VA_ARGS__;
QV_NAMED_COLLECTION_BASES(QV_EXTERN_TEMPLATE)
#undef QV_EXTERN_TEMPLATE

#include "mfc/TypedCollections.h"
