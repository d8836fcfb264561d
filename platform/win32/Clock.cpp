/*
 * Provides the process's time through one replaceable clock. CurrentClock and SetClock share an
 * atomic pointer that starts at the system clock, which reads std::chrono. A manual clock keeps
 * both readings behind a mutex and changes them only when called. Code that keeps a reference from
 * CurrentClock goes on using that clock after a swap.
 */
#include "win32/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

uint64_t SystemClock::MonotonicMs() {
  using namespace std::chrono;
  return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::UnixMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct ManualClock::State {
  std::mutex mutex;
  int64_t unixMicros;
  uint64_t monotonicMs;
};

ManualClock::ManualClock(int64_t unixMicros, uint64_t monotonicMs) : m_state(new State) {
  m_state->unixMicros = unixMicros;
  m_state->monotonicMs = monotonicMs;
}

ManualClock::~ManualClock() { delete m_state; }

uint64_t ManualClock::MonotonicMs() {
  std::lock_guard lock(m_state->mutex);
  return m_state->monotonicMs;
}

int64_t ManualClock::UnixMicros() {
  std::lock_guard lock(m_state->mutex);
  return m_state->unixMicros;
}

void ManualClock::SleepMs(uint32_t ms) { Advance(ms); }

// Both scales move under one lock, so 5 ms adds 5 and 5000 together.
void ManualClock::Advance(uint64_t ms) {
  std::lock_guard lock(m_state->mutex);
  m_state->monotonicMs += ms;
  m_state->unixMicros += (int64_t)ms * 1000;
}

// Only wall time jumps; the monotonic reading stays.
void ManualClock::SetUnixMicros(int64_t unixMicros) {
  std::lock_guard lock(m_state->mutex);
  m_state->unixMicros = unixMicros;
}

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};
}  // namespace

Clock& CurrentClock() { return *g_clock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release); }

}  // namespace platform
