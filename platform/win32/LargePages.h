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

// Room in `v` for `count` elements, taken anew (and what it held dropped) when it has too little;
// new memory is advised large pages first.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t count) {
  if (v.capacity() >= count) return;
  std::vector<T> fresh;
  fresh.reserve(count);
  AdviseLargePages(fresh.data(), count * sizeof(T));
  v.swap(fresh);
}

// `v` holding `count` copies of `value`, or a copy of [first, last).
template <class T>
void AssignLarge(std::vector<T>& v, size_t count, const T& value) {
  ReserveLarge(v, count);
  v.assign(count, value);
}
template <class T, class It>
void AssignLarge(std::vector<T>& v, It first, It last) {
  ReserveLarge(v, (size_t)(last - first));
  v.assign(first, last);
}

}  // namespace platform
