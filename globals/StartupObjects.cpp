/*
 * Builds registered global objects in a fixed order and destroys them in reverse. AddStartupObject
 * puts entries into pending; ConstructStartupObjects sorts and runs them and moves them to built,
 * which DestroyStartupObjects empties from the back. One mutex guards both lists.
 */
#include "globals/StartupObjects.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Registry {
  std::mutex lock;
  std::vector<StartupObject> pending;
  std::vector<StartupObject> built;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static destructor that uses it
  return *registry;
}

}  // namespace

void AddStartupObject(const StartupObject& object) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.pending.push_back(object);
}

void ConstructStartupObjects() {
  Registry& r = TheRegistry();
  std::vector<StartupObject> batch;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    batch.swap(r.pending);
  }
  std::stable_sort(batch.begin(), batch.end(),
                   [](const StartupObject& a, const StartupObject& b) { return a.order < b.order; });
  for (const StartupObject& object : batch) {
    // Runs without the lock, which is not recursive, so a constructor may itself call
    // AddStartupObject; its entry waits for the next ConstructStartupObjects.
    if (object.construct) object.construct();
    std::lock_guard<std::mutex> guard(r.lock);
    r.built.push_back(object);
  }
}

void DestroyStartupObjects() {
  Registry& r = TheRegistry();
  std::vector<StartupObject> built;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    built.swap(r.built);
  }
  for (auto it = built.rbegin(); it != built.rend(); ++it)
    if (it->destroy) it->destroy();
}

int GetConstructedStartupObjects(LPCSTR* names, int capacity) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  const int count = (int)r.built.size();
  // Writes at most capacity names but returns the full count, so a larger result means the array
  // was too short.
  for (int i = 0; i < count && i < capacity; ++i) names[i] = r.built[i].name;
  return count;
}

void ClearStartupObjects() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.pending.clear();
  r.built.clear();
}
