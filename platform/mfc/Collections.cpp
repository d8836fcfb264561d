/*
 * Gives the named collections their runtime class records and the one compiled copy of their
 * template bases, and holds helpers for loading objects from an archive. Two of them raise archive
 * errors under the archive's file name. ReadObjectOfKind loads an object and checks its class,
 * while DeleteLoadedObject undoes a load: elements first, then the container.
 */
#include "mfc/Collections.h"

// Variadic, since the comma inside CArray<BYTE, BYTE> splits it into two macro arguments.
#define QV_TEMPLATE(...) template class __VA_ARGS__;
QV_NAMED_COLLECTION_BASES(QV_TEMPLATE)
#undef QV_TEMPLATE

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

namespace afx_detail {

void ZeroBytes(void* p, size_t n) { std::memset(p, 0, n); }

void ThrowEndOfArchive(CArchive& ar) {
  AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
}

void ThrowDamagedArchive(CArchive& ar) {
  AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
}

namespace {

// A map of objects frees the values its own load made; the map itself never owns them.
template <class KEY, class ARG_KEY>
bool FreeLoadedMapValues(CArchive& ar, size_t nMark, CObject* pOb) {
  auto* map = dynamic_cast<CMap<KEY, ARG_KEY, CObject*, CObject*>*>(pOb);
  if (map == nullptr) return false;
  // Works on a copy of each pointer, so the map still holds the old ones until RemoveAll drops
  // them.
  for (POSITION pos = map->GetStartPosition(); pos;) {
    KEY key{};
    CObject* value = nullptr;
    map->GetNextAssoc(pos, key, value);
    FreeLoadedElements(ar, nMark, &value, 1);
  }
  map->RemoveAll();
  return true;
}

}  // namespace

// An object of none of these container shapes is just deleted; null passes through, since the
// casts and delete accept it.
void DeleteLoadedObject(CArchive& ar, CObject* pOb, size_t nMark) {
  if (auto* array = dynamic_cast<CArray<CObject*, CObject*>*>(pOb)) {
    FreeLoadedElements(ar, nMark, array->GetData(), array->GetSize());
  } else if (auto* list = dynamic_cast<CList<CObject*, CObject*>*>(pOb)) {
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      CObject*& element = list->GetNext(pos);
      FreeLoadedElements(ar, nMark, &element, 1);
    }
  } else if (!FreeLoadedMapValues<WORD, WORD>(ar, nMark, pOb)) {
    FreeLoadedMapValues<CString, LPCSTR>(ar, nMark, pOb);
  }
  delete pOb;
}

CObject* ReadObjectOfKind(CArchive& ar, CRuntimeClass* pClass) {
  // A serialisable class is checked before anything is created.
  if (pClass->m_wSchema != 0xFFFF) return ar.ReadObject(pClass);
  // 0xFFFF marks a class without serial support: the object is read with no expected class and
  // checked afterwards. Null is returned as it is.
  CObject* pOb = ar.ReadObject(nullptr);
  if (pOb && !pOb->IsKindOf(pClass))
    AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
  return pOb;
}

}  // namespace afx_detail
