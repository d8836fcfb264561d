/*
 * Wraps kernel semaphores, mutexes and events, plus a critical section, behind a common Lock and
 * Unlock, with helpers that remember what they took. Derived constructors store their handle in
 * the base, whose Lock waits on it and whose destructor closes it. CSingleLock goes through the
 * object's virtual Lock, while CMultiLock waits on a copied handle array and releases through the
 * objects' virtual Unlock.
 */
#include "mfc/Sync.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CSyncObject::CSyncObject(LPCSTR) : m_hObject(NULL) {}

CSyncObject::~CSyncObject() {
  // The handle stays NULL for a critical section or after a failed creation, so there is nothing
  // to close.
  if (m_hObject != NULL) ::CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout) {
  DWORD result = ::WaitForSingleObject(m_hObject, dwTimeout);
  // An abandoned mutex now belongs to this thread and must still be released, so it counts as
  // taken; a timeout or a failed wait gives FALSE.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCSTR pstrName, LPSECURITY_ATTRIBUTES lpsa)
    : CSyncObject(pstrName) {
  m_hObject = ::CreateSemaphore(lpsa, lInitialCount, lMaxCount, pstrName);
}

BOOL CSemaphore::Unlock(LONG lCount, LPLONG lprevCount) {
  return ::ReleaseSemaphore(m_hObject, lCount, lprevCount);
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) : CSyncObject(lpszName) {
  m_hObject = ::CreateMutex(lpsa, bInitiallyOwn, lpszName);
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa)
    : CSyncObject(lpszName) {
  // CreateEvent takes the manual-reset flag first, so the two flags swap places. For an event
  // bInitiallyOwn means initially signalled.
  m_hObject = ::CreateEvent(lpsa, bManualReset, bInitiallyOwn, lpszName);
}

CCriticalSection::CCriticalSection() : CSyncObject(NULL) { ::InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : NULL), m_bAcquired(FALSE) {
  if (bInitialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
  // The result is a flag, not a count, so pair each successful Lock with one Unlock.
  m_bAcquired = m_pObject && m_pObject->Lock(dwTimeOut);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
  // Unlocking a lock not held succeeds: the object is not held by us either way.
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount) {
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
  return !m_bAcquired;
}

// The caller's array is kept by pointer, so it and its objects must outlive this lock. Up to 8
// objects use the member arrays; 9 or more go to the heap.
CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(ppObjects), m_dwCount(dwCount) {
  if (dwCount <= 8) {
    m_pHandleArray = m_hPreallocated;
    m_bLockedArray = m_bPreallocated;
  } else {
    m_pHandleArray = new HANDLE[dwCount];
    m_bLockedArray = new BOOL[dwCount];
  }
  for (DWORD i = 0; i < dwCount; ++i) {
    m_pHandleArray[i] = ppObjects[i]->m_hObject;
    m_bLockedArray[i] = FALSE;
  }
  if (bInitialLock) Lock();
}

CMultiLock::~CMultiLock() {
  // Releasing reads m_bLockedArray, so it comes before the arrays are freed.
  Unlock();
  if (m_pHandleArray != m_hPreallocated) {
    delete[] m_pHandleArray;
    delete[] m_bLockedArray;
  }
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD) {
  DWORD result = ::WaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut);
  const bool signalled = result < WAIT_OBJECT_0 + m_dwCount;
  const bool abandoned = result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + m_dwCount;
  if (signalled || abandoned) {
    if (bWaitForAll) {
      for (DWORD i = 0; i < m_dwCount; ++i) m_bLockedArray[i] = TRUE;
    } else {
      // Waiting for any object takes just one: with three objects, WAIT_OBJECT_0 + 2 marks entry 2
      // and WAIT_ABANDONED_0 + 1 marks entry 1.
      m_bLockedArray[signalled ? result - WAIT_OBJECT_0 : result - WAIT_ABANDONED_0] = TRUE;
    }
  }
  return result;
}

BOOL CMultiLock::Unlock() {
  for (DWORD i = 0; i < m_dwCount; ++i)
    if (m_bLockedArray[i]) m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
  return TRUE;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount) {
  BOOL ok = TRUE;
  for (DWORD i = 0; i < m_dwCount; ++i)
    if (m_bLockedArray[i]) {
      BOOL released = m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
      ok = ok && released;
      // An object that refuses the release stays marked as held, and the loop still goes on to the
      // rest.
      m_bLockedArray[i] = !released;
    }
  return ok;
}

BOOL CMultiLock::IsLocked(DWORD dwItem) { return dwItem < m_dwCount && m_bLockedArray[dwItem]; }
