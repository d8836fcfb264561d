#pragma once
// Kernel objects that a thread can wait on (events, mutexes, semaphores, threads, processes).
// One lock guards the state of all of them, so a wait on several objects sees them at one instant
// and takes them all or none.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "win32/HandleTable.h"

namespace platform {

struct WaitContext {
  DWORD threadId;
  uint64_t pulseTicket;  // pulses after this one release the waiter
};

class Waitable : public KernelObject {
public:
  // Both run with WaitLock() held.
  virtual bool IsSignaled(const WaitContext& waiter) const = 0;
  // Takes the object for a satisfied wait (resets an auto event, owns a mutex, ...). True when
  // the object was a mutex abandoned by its owner.
  virtual bool Acquire(const WaitContext&) { return false; }
  // An object whose state changes outside the layer (a child process) is polled while waited on.
  virtual bool NeedsPolling() const { return false; }
};

std::mutex& WaitLock();
// Wakes every waiter to look again; call with WaitLock() held after a state change.
void NotifyWaiters();
std::condition_variable& WaitCondition();  // what NotifyWaiters wakes; waited on with WaitLock()

// The calling thread's own object (what its pseudo handle stands for); null for a thread the
// layer did not start.
std::shared_ptr<Waitable> CurrentThreadObject();
// Marks the mutexes the calling thread still holds abandoned; run as a layer thread ends.
void AbandonHeldMutexes();

}  // namespace platform
