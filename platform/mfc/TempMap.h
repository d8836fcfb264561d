#pragma once
// The per-thread map of temporary wrappers that FromHandle hands out: one object per handle until
// the thread is idle, when they go without touching what they wrapped.
#include <cstdint>
#include <unordered_map>

template <class Handle, class Object>
class CTempHandleMap {
public:
  // release makes a wrapper forget its handle before it goes, so its destructor leaves it alone.
  explicit CTempHandleMap(void (*release)(Object*)) : m_release(release) {}
  ~CTempHandleMap() { Clear(); }
  // The wrapper of h, made by make(h) the first time.
  template <class Make>
  Object* Get(Handle h, Make make) {
    // A painter asks for the same few wrappers (the font it restores) thousands of times a paint:
    // the last ones found are kept in a few slots before the map is searched.
    Recent& recent = m_recent[((uintptr_t)h >> 2) % kRecent];
    if (recent.handle == h && h) return recent.object;
    auto it = m_map.find(h);
    Object* p;
    if (it != m_map.end()) {
      p = it->second;
    } else {
      p = make(h);
      m_map[h] = p;
    }
    recent = {h, p};
    return p;
  }
  void Clear() {
    for (Recent& recent : m_recent) recent = {};
    auto objects = std::move(m_map);
    m_map.clear();
    for (auto& [h, p] : objects) {
      m_release(p);
      delete p;
    }
  }

private:
  static constexpr size_t kRecent = 8;
  struct Recent {
    Handle handle{};
    Object* object = nullptr;
  } m_recent[kRecent];
  void (*m_release)(Object*);
  std::unordered_map<Handle, Object*> m_map;
};
