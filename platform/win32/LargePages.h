#pragma once
// Window surfaces and bitmaps are megabytes each, made and dropped as windows open, size and close.
// Fresh memory is paged in on its first touch, a fault per 4 KB page; in 2 MB pages that is a
// five-hundredth of the faults (on a virtual machine, tens of milliseconds a screenful less).
#include <cstddef>
#include <vector>

namespace platform {

// Asks for 2 MB pages over the whole 2 MB spans of [p, p + bytes) before their first touch;
// nothing for small buffers, or where the system has none.
void AdviseLargePages(void* p, size_t bytes);

// `v` holding `count` copies of `value`; memory it has to take anew is advised large pages first.
template <class T>
void AssignLarge(std::vector<T>& v, size_t count, const T& value) {
  if (v.capacity() < count) {
    std::vector<T> fresh;
    fresh.reserve(count);
    AdviseLargePages(fresh.data(), count * sizeof(T));
    v.swap(fresh);
  }
  v.assign(count, value);
}

// `v` a copy of [first, last), in the same way.
template <class T, class It>
void AssignLarge(std::vector<T>& v, It first, It last) {
  const size_t count = (size_t)(last - first);
  if (v.capacity() < count) {
    std::vector<T> fresh;
    fresh.reserve(count);
    AdviseLargePages(fresh.data(), count * sizeof(T));
    v.swap(fresh);
  }
  v.assign(first, last);
}

}  // namespace platform
