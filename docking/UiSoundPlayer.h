#pragma once
// Menu sounds of the sound scheme, played on a short-lived worker thread of below-normal priority,
// one at a time: the interface thread never waits for a sound, and a burst of requests drops
// what comes while a sound thread is busy.
#include "mfc/Afx.h"

class CUiSoundPlayer : public CObject {
  DECLARE_DYNCREATE(CUiSoundPlayer)
public:
  enum { SoundMenuExpanded = 1, SoundMenuShown = 2, SoundMenuCommand = 3 };

  // The request a sound thread copies before its starter returns.
  struct InternalSoundThredadParms_t {
    HANDLE m_hCopiedEvent;
    char m_sSoundName[1024];
    HMODULE m_hModule;
    DWORD m_dwPlayFlags;
    HANDLE m_hThread;
    DWORD m_dwThreadId;
  };

  void Serialize(CArchive&) override {}
  virtual void PlayMenuSound(int nSoundId);
};

// The process-wide player every framework menu plays through.
CUiSoundPlayer* GetSoundPlayer();
