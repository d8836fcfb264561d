#pragma once
// Sounds of the sound scheme by alias (PlaySound). The layer's scheme defines the menu sounds; they
// are played through the audio device of the SDL2 backend when it runs and one can be opened, and
// nothing is played otherwise (as on a machine without a sound card).

#include "win32/WinDef.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_NOWAIT 0x00002000L
#define SND_ALIAS 0x00010000L
#define SND_FILENAME 0x00020000L

BOOL PlaySound(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
#define PlaySoundA PlaySound

namespace platform {
// Tests see each request that reaches the scheme: the alias (null for a stop) and the flags,
// with the context given here. A null observer stops it.
using SoundObserver = void (*)(void* context, LPCSTR pszSound, DWORD fdwSound);
void SetSoundObserver(SoundObserver observer, void* context = nullptr);
}  // namespace platform
