// Menu sounds: which alias with which flags reaches the sound scheme; nothing for other ids.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "docking/UiSoundPlayer.h"
#include "win32/MMSystem.h"

namespace {

struct Heard {
  std::string alias;  // empty for a stop
  DWORD flags;
};

// Collects what the sound threads hand to the scheme; waits for a number of requests (no timing).
struct Ear {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Heard> heard;
  Ear() {
    platform::SetSoundObserver(
        [](void* self, LPCSTR name, DWORD flags) {
          Ear* ear = static_cast<Ear*>(self);
          std::lock_guard<std::mutex> lock(ear->m);
          ear->heard.push_back(Heard{name ? name : "", flags});
          ear->cv.notify_all();
        },
        this);
  }
  ~Ear() { platform::SetSoundObserver(nullptr); }
  std::vector<Heard> WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return heard.size() >= n; });
    return heard;
  }
};

// The next request is admitted once the previous sound thread has set the idle event again.
void PlayWhenIdle(int id) {
  HANDLE idle = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "CUiSoundPlayer__InternalSoundThredadParms_t");
  ASSERT_NE(idle, nullptr);
  ::WaitForSingleObject(idle, INFINITE);
  ::SetEvent(idle);
  ::CloseHandle(idle);
  GetSoundPlayer()->PlayMenuSound(id);
}

TEST(UiSoundPlayer, MenuSoundsUseTheSchemeAliasesWithoutDefaultSound) {
  Ear ear;
  GetSoundPlayer()->PlayMenuSound(0);
  GetSoundPlayer()->PlayMenuSound(4);
  PlayWhenIdle(CUiSoundPlayer::SoundMenuShown);
  // An asynchronous sound first stops the one still playing.
  std::vector<Heard> h = ear.WaitFor(2);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].alias, "");
  EXPECT_EQ(h[0].flags, (DWORD)SND_PURGE);
  EXPECT_EQ(h[1].alias, "MenuPopup");
  EXPECT_EQ(h[1].flags, (DWORD)(SND_ALIAS | SND_NOWAIT | SND_NODEFAULT | SND_ASYNC));
  PlayWhenIdle(CUiSoundPlayer::SoundMenuCommand);
  h = ear.WaitFor(3);
  EXPECT_EQ(h[2].alias, "MenuCommand");
  EXPECT_EQ(h[2].flags, (DWORD)(SND_ALIAS | SND_NOWAIT | SND_NODEFAULT));
  PlayWhenIdle(CUiSoundPlayer::SoundMenuExpanded);
  h = ear.WaitFor(5);
  EXPECT_EQ(h[4].alias, "MenuPopup");
  EXPECT_EQ(h.size(), 5u);  // ids 0 and 4 played nothing
}

// A busy sound thread drops the requests that come meanwhile.
TEST(UiSoundPlayer, RequestsWhileASoundPlaysAreDropped) {
  GetSoundPlayer();  // the player's idle event exists from its first use on
  HANDLE idle = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "CUiSoundPlayer__InternalSoundThredadParms_t");
  ASSERT_NE(idle, nullptr);
  ::WaitForSingleObject(idle, INFINITE);  // now "a sound thread is busy"
  Ear ear;
  GetSoundPlayer()->PlayMenuSound(CUiSoundPlayer::SoundMenuCommand);
  ::SetEvent(idle);
  ::CloseHandle(idle);
  PlayWhenIdle(CUiSoundPlayer::SoundMenuShown);
  std::vector<Heard> h = ear.WaitFor(2);
  EXPECT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].alias, "MenuPopup");
}

}  // namespace
