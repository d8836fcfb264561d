/*
 * Plays a menu sound by handing a stack-held request to a worker thread and waiting only until the
 * thread has copied it. One event acts as the single token: PlayMenuSound takes it with a
 * zero-length wait, and SoundThread gives it back after PlaySound. A request that finds the token
 * taken is dropped.
 */
#include "docking/UiSoundPlayer.h"

#include <cstring>

#include "win32/MMSystem.h"

IMPLEMENT_DYNCREATE(CUiSoundPlayer, CObject)

namespace {

// Signalled while no sound thread is busy; the start lock serialises the starts.
struct SoundPlayerGlobals {
  // Auto-reset and initially signalled: a successful wait clears it at once, so two starters
  // cannot both pass.
  HANDLE hIdle = ::CreateEventA(nullptr, FALSE, TRUE, "CUiSoundPlayer__InternalSoundThredadParms_t");
  CRITICAL_SECTION startLock;
  CUiSoundPlayer player;
  SoundPlayerGlobals() { ::InitializeCriticalSection(&startLock); }
  ~SoundPlayerGlobals() {
    ::DeleteCriticalSection(&startLock);
    if (hIdle) ::CloseHandle(hIdle);
  }
};

SoundPlayerGlobals& Globals() {
  static SoundPlayerGlobals g;
  return g;
}

DWORD WINAPI SoundThread(LPVOID pv) {
  auto* req = (CUiSoundPlayer::InternalSoundThredadParms_t*)pv;
  char name[1024];
  std::memcpy(name, req->m_sSoundName, sizeof(name));
  HMODULE hModule = req->m_hModule;
  const DWORD flags = req->m_dwPlayFlags;
  HANDLE hIdle = Globals().hIdle;
  ::SetEvent(req->m_hCopiedEvent);  // the starter may return now; req goes with its stack
  if (flags & SND_ASYNC) ::PlaySound(nullptr, nullptr, SND_PURGE);
  ::PlaySound(name, hModule, flags);
  ::SetEvent(hIdle);
  return 0;
}

}  // namespace

CUiSoundPlayer* GetSoundPlayer() { return &Globals().player; }

void CUiSoundPlayer::PlayMenuSound(int nSoundId) {
  // Ids 1 and 2 play MenuPopup asynchronously; id 3 plays MenuCommand with the worker blocked
  // until it ends; others are ignored.
  if (nSoundId < SoundMenuExpanded || nSoundId > SoundMenuCommand) return;
  const char* name = nSoundId == SoundMenuCommand ? "MenuCommand" : "MenuPopup";
  const DWORD flags =
      nSoundId == SoundMenuCommand ? (SND_ALIAS | SND_NOWAIT | SND_NODEFAULT) : (SND_ALIAS | SND_NOWAIT | SND_NODEFAULT | SND_ASYNC);
  InternalSoundThredadParms_t req{};
  std::strncpy(req.m_sSoundName, name, sizeof(req.m_sSoundName) - 1);
  req.m_dwPlayFlags = flags;
  SoundPlayerGlobals& g = Globals();
  ::EnterCriticalSection(&g.startLock);
  if (::WaitForSingleObject(g.hIdle, 0) == WAIT_OBJECT_0) {
    req.m_hCopiedEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Created suspended so that the lower priority is in force before any of its code runs.
    req.m_hThread = ::CreateThread(nullptr, 0, SoundThread, &req, CREATE_SUSPENDED, &req.m_dwThreadId);
    if (req.m_hThread != nullptr) {
      ::SetThreadPriority(req.m_hThread, THREAD_PRIORITY_BELOW_NORMAL);
      ::ResumeThread(req.m_hThread);
      ::WaitForSingleObject(req.m_hCopiedEvent, INFINITE);
    } else {
      ::SetEvent(g.hIdle);
    }
    ::CloseHandle(req.m_hCopiedEvent);
  }
  // Closing the handle does not stop the thread; it is null when the request was dropped or
  // creation failed.
  if (req.m_hThread != nullptr) ::CloseHandle(req.m_hThread);
  ::LeaveCriticalSection(&g.startLock);
}
