#include "mfc/Collections.h"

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

void DeleteLoadedObject(CArchive& ar, CObject* pOb, size_t nMark) {
  if (auto* array = dynamic_cast<CArray<CObject*, CObject*>*>(pOb)) {
    FreeLoadedElements(ar, nMark, array->GetData(), array->GetSize());
  } else if (auto* list = dynamic_cast<CList<CObject*, CObject*>*>(pOb)) {
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      CObject*& element = list->GetNext(pos);
      FreeLoadedElements(ar, nMark, &element, 1);
    }
  }
  delete pOb;
}

CObject* ReadObjectOfKind(CArchive& ar, CRuntimeClass* pClass) {
  // A serialisable class is checked before anything is created.
  if (pClass->m_wSchema != 0xFFFF) return ar.ReadObject(pClass);
  CObject* pOb = ar.ReadObject(nullptr);
  if (pOb && !pOb->IsKindOf(pClass))
    AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
  return pOb;
}

}  // namespace afx_detail
