#pragma once
// The per-thread map of temporary wrappers that FromHandle hands out: one object per handle until
// the thread is idle, when they go without touching what they wrapped.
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
    auto it = m_map.find(h);
    if (it != m_map.end()) return it->second;
    Object* p = make(h);
    m_map[h] = p;
    return p;
  }
  void Clear() {
    auto objects = std::move(m_map);
    m_map.clear();
    for (auto& [h, p] : objects) {
      m_release(p);
      delete p;
    }
  }

private:
  void (*m_release)(Object*);
  std::unordered_map<Handle, Object*> m_map;
};
