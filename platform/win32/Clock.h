#pragma once
// The layer's clock. All time the system sees (tick counts, local time, timers, Sleep on a UI
// thread) comes from here, so tests can replace it by a manual clock and step it.
#include <cstdint>

namespace platform {

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale (what GetTickCount reports, truncated to 32 bits).
  virtual uint64_t MonotonicMs() = 0;
  // Wall time: microseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t UnixMicros() = 0;
  // Waits ms on this clock. A manual clock does not block; it advances itself.
  virtual void SleepMs(uint32_t ms) = 0;
};

class SystemClock final : public Clock {
public:
  uint64_t MonotonicMs() override;
  int64_t UnixMicros() override;
  void SleepMs(uint32_t ms) override;
};

// Time that moves only when a test says so. Thread-safe.
class ManualClock final : public Clock {
public:
  explicit ManualClock(int64_t unixMicros = 1700000000LL * 1000000, uint64_t monotonicMs = 1000);
  uint64_t MonotonicMs() override;
  int64_t UnixMicros() override;
  void SleepMs(uint32_t ms) override;  // advances the clock by ms
  void Advance(uint64_t ms);
  void SetUnixMicros(int64_t unixMicros);

private:
  struct State;
  State* m_state;
public:
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
};

Clock& CurrentClock();
// Installs a clock for the whole process (nullptr restores the system clock). The caller keeps
// ownership and must outlive its use.
void SetClock(Clock* clock);

// Installs a clock for the scope of a test.
class ScopedClock {
public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
};

}  // namespace platform
