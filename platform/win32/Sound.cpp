// PlaySound over the layer's small sound scheme. Audio is opened only inside a real SDL2 session
// (QV_DISPLAY=sdl); elsewhere every sound is silent and the call reports success as a machine
// without a sound card does.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win32/MMSystem.h"
#include "win32/Windows.h"

namespace {

std::mutex g_soundLock;
platform::SoundObserver g_observer = nullptr;
void* g_observerContext = nullptr;
SDL_AudioDeviceID g_device = 0;
bool g_tried = false;
const int kRate = 22050;

struct SchemeEntry {
  const char* alias;
  int hz;
  int ms;
};
// The scheme's sounds: a soft high tick when a menu opens, a lower click when a command is chosen.
const SchemeEntry kScheme[] = {{"MenuPopup", 1320, 25}, {"MenuCommand", 660, 40}};

const SchemeEntry* FindAlias(LPCSTR name) {
  for (const SchemeEntry& e : kScheme)
    if (::lstrcmpi(e.alias, name) == 0) return &e;
  return nullptr;
}

// A sound server or a playback device of the kernel. Without either the audio libraries print
// their failures on every open, so the layer stays silent without trying.
bool HasSoundOutput() {
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      const std::string path = std::string(runtime) + socket;
      if (access(path.c_str(), F_OK) == 0) return true;
    }
  }
  DIR* devices = opendir("/dev/snd");
  if (devices == nullptr) return false;
  bool playback = false;
  while (const dirent* entry = readdir(devices))
    if (std::strncmp(entry->d_name, "pcm", 3) == 0 && entry->d_name[std::strlen(entry->d_name) - 1] == 'p') {
      playback = true;
      break;
    }
  closedir(devices);
  return playback;
}

SDL_AudioDeviceID Device() {
  if (g_tried) return g_device;
  g_tried = true;
  const char* display = std::getenv("QV_DISPLAY");
  if (display == nullptr || std::strcmp(display, "sdl") != 0) return 0;
  if (!HasSoundOutput()) return 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (g_device != 0) SDL_PauseAudioDevice(g_device, 0);
  return g_device;
}

std::vector<Sint16> Tone(const SchemeEntry& e) {
  const int n = kRate * e.ms / 1000;
  std::vector<Sint16> pcm((size_t)n);
  for (int i = 0; i < n; ++i) {
    const double fade = 1.0 - (double)i / n;
    pcm[(size_t)i] = (Sint16)(6000.0 * fade * std::sin(2.0 * 3.14159265358979 * e.hz * i / kRate));
  }
  return pcm;
}

}  // namespace

namespace platform {
void SetSoundObserver(SoundObserver observer, void* context) {
  std::lock_guard<std::mutex> lock(g_soundLock);
  g_observer = observer;
  g_observerContext = context;
}
}  // namespace platform

BOOL PlaySound(LPCSTR pszSound, HMODULE, DWORD fdwSound) {
  platform::SoundObserver observer;
  void* context;
  {
    std::lock_guard<std::mutex> lock(g_soundLock);
    observer = g_observer;
    context = g_observerContext;
  }
  if (observer) observer(context, pszSound, fdwSound);
  std::unique_lock<std::mutex> lock(g_soundLock);
  if (pszSound == nullptr || (fdwSound & SND_PURGE)) {
    if (g_device != 0) SDL_ClearQueuedAudio(g_device);
    return TRUE;
  }
  const SchemeEntry* e = (fdwSound & SND_ALIAS) ? FindAlias(pszSound) : nullptr;
  if (e == nullptr) return (fdwSound & SND_NODEFAULT) ? FALSE : TRUE;
  SDL_AudioDeviceID dev = Device();
  if (dev == 0) return TRUE;
  if ((fdwSound & SND_NOWAIT) && SDL_GetQueuedAudioSize(dev) > 0 && !(fdwSound & SND_ASYNC)) return FALSE;
  std::vector<Sint16> pcm = Tone(*e);
  if (fdwSound & SND_ASYNC) SDL_ClearQueuedAudio(dev);
  SDL_QueueAudio(dev, pcm.data(), (Uint32)(pcm.size() * sizeof(Sint16)));
  lock.unlock();
  if (!(fdwSound & SND_ASYNC)) SDL_Delay((Uint32)e->ms);
  return TRUE;
}
