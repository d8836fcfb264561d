#pragma once
// CObject and run-time classes: type tests, dynamic creation, creation by class name, and the
// list of known classes that archives use to re-create objects.
#include "win32/Windows.h"

class CObject;
class CArchive;
struct AFX_CLASSINIT;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
  CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // Known classes only: the serialisable ones and those given to AfxClassInit.
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
  static CObject* CreateObject(LPCSTR lpszClassName);

  // Archive form: schema WORD, name length WORD, name bytes.
  void Store(CArchive& ar) const;
  static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// A static object of this type puts a class on the list of known classes (IMPLEMENT_SERIAL
// makes one), by which archives and CreateObject find classes by name.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
  CRuntimeClass* m_pClass;
  const AFX_CLASSINIT* m_pNext;
};
void AfxClassInit(CRuntimeClass* pNewClass);
// Calls pfn for every known class, the latest announced first.
void AfxDoForAllClasses(void (*pfn)(const CRuntimeClass* pClass, void* pContext), void* pContext);

// Bit in a class's schema: the class reads older schemas itself (GetObjectSchema).
#define VERSIONABLE_SCHEMA (0x80000000)

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsSerializable() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;
  static constexpr CRuntimeClass* GetThisClass() { return &classCObject; }

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                       \
 public:                                                  \
  static CRuntimeClass class##class_name;                 \
  static constexpr CRuntimeClass* GetThisClass() { return &class##class_name; } \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// Class records are constant-initialised, so that code running before main may test classes.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)            \
  constinit CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class class_name), \
                                                  wSchema, pfnNew,                      \
                                                  RUNTIME_CLASS(base_class_name)};      \
  CRuntimeClass* class_name::GetRuntimeClass() const { return &class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                     \
  CObject* class_name::CreateObject() { return new class_name; }                   \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));        \
  [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {                         \
    pOb = (class_name*)AfxReadObjectFromArchive(ar, RUNTIME_CLASS(class_name));    \
    return ar;                                                                     \
  }

// Reads an object of the class or a class derived from it (CArchive::ReadObject).
CObject* AfxReadObjectFromArchive(CArchive& ar, const CRuntimeClass* pClass);

#define STATIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxStaticDownCast(RUNTIME_CLASS(class_name), object)))
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject);

// Diagnostics: checks are compiled out as in a release build; VERIFY still evaluates.
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)0)
#define ASSERT_KINDOF(class_name, object) ((void)0)
#define ASSERT_POINTER(p, type) ((void)0)
#define ASSERT_NULL_OR_POINTER(p, type) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(sz) ((void)0)
#define TRACE1(sz, p1) ((void)0)
#define TRACE2(sz, p1, p2) ((void)0)
#define TRACE3(sz, p1, p2, p3) ((void)0)
#define DEBUG_NEW new
#define AFX_INLINE inline
#define AFX_STATIC static
#define AFX_DATADEF
inline BOOL AfxIsValidAddress(const void* p, UINT_PTR, BOOL = TRUE) { return p != nullptr; }
inline BOOL AfxIsValidString(LPCSTR psz, int = -1) { return psz != nullptr; }

// Throwing helpers; every exception is thrown as a pointer and deleted by its catcher.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);

// Argument checks that stay in the release build.
#define ENSURE_THROW(cond, exception) \
  do {                                \
    if (!(cond)) exception;           \
  } while (0)
#define ENSURE(cond) ENSURE_THROW(cond, ::AfxThrowInvalidArgException())
#define ENSURE_ARG(cond) ENSURE_THROW(cond, ::AfxThrowInvalidArgException())
#define ENSURE_VALID(pOb) ENSURE_THROW((pOb) != nullptr, ::AfxThrowInvalidArgException())
