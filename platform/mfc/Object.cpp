/*
 * Keeps run-time class records in two structures: a global linked list searched by name, and the
 * base pointers followed for type tests. AFX_CLASSINIT objects, static or made by AfxClassInit, go
 * on the head of the list under one mutex. Creation by name searches that list, then calls the
 * factory of the class it finds. Nothing is unlinked, so a node must outlive every later search.
 */
#include "mfc/Object.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "mfc/Exceptions.h"

constinit CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

namespace {

// Known classes, newest first: a name registered twice finds the later class.
std::mutex& ClassListLock() {
  // Built on first use, so static AFX_CLASSINIT objects in other files can register before main in
  // whatever order they are constructed.
  static std::mutex lock;
  return lock;
}
const AFX_CLASSINIT* g_firstClass = nullptr;

// Run-time registrations have no static node to link; they live as long as the process.
void Link(AFX_CLASSINIT* node) {
  std::lock_guard<std::mutex> guard(ClassListLock());
  node->m_pNext = g_firstClass;
  g_firstClass = node;
}

}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass), m_pNext(nullptr) {
  Link(this);
}

void AfxClassInit(CRuntimeClass* pNewClass) {
  // Compares records, not just names: a different class with a name already known is still linked
  // and then hides the earlier one.
  if (!pNewClass || CRuntimeClass::FromName(pNewClass->m_lpszClassName) == pNewClass) return;
  new AFX_CLASSINIT(pNewClass);
}

void AfxDoForAllClasses(void (*pfn)(const CRuntimeClass* pClass, void* pContext), void* pContext) {
  // Called without the lock, so that pfn may look classes up itself.
  std::vector<const CRuntimeClass*> classes;
  {
    std::lock_guard<std::mutex> guard(ClassListLock());
    for (const AFX_CLASSINIT* node = g_firstClass; node; node = node->m_pNext) classes.push_back(node->m_pClass);
  }
  for (const CRuntimeClass* pClass : classes) pfn(pClass, pContext);
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  std::lock_guard<std::mutex> guard(ClassListLock());
  for (const AFX_CLASSINIT* node = g_firstClass; node; node = node->m_pNext)
    if (std::strcmp(node->m_pClass->m_lpszClassName, lpszClassName) == 0) return node->m_pClass;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* pClass = FromName(lpszClassName);
  return pClass ? pClass->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject() const {
  if (!m_pfnCreateObject) return nullptr;
  try {
    return m_pfnCreateObject();
  } catch (CException* e) {
    // Only CException pointers turn into a null result; other exceptions pass on to the caller.
    e->Delete();
    return nullptr;
  }
}

// The walk starts at this class, so a class counts as derived from itself; a null pBaseClass gives
// FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive&) {}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CObject* AfxStaticDownCast(CRuntimeClass*, CObject* pObject) { return pObject; }
