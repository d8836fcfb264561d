#include "foundation/RecordSort.h"

#include <cstring>
#include <memory>

namespace {

template <class T>
int CompareAs(const void* a, const void* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

// Floating keys: NaN on either side sorts as "below", as the grids always saw it.
template <class T>
int CompareReal(const void* a, const void* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (x == y) return 0;
  if (x > y) return 1;
  return -1;
}

int CompareText(const BYTE* a, const BYTE* b, int n) {
  // A text ends at its first zero, but a zero in the first byte does not make it empty; the
  // shorter text's bytes decide, so the end of either one ends the comparison (in one pass).
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (a[i] == 0 || b[i] == 0)) return 0;
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

class Records {
public:
  explicit Records(const RecordSortDesc& d)
      : m_base(d.pData), m_size(d.nRecSize), m_key(d.nKeyOffset), m_type(d.nKeyType),
        m_scratch(new BYTE[d.nRecSize]) {}
  BYTE* At(int i) const { return m_base + (size_t)i * m_size; }
  int Cmp(int i, int j) const { return CompareRecordKeys(At(i) + m_key, At(j) + m_key, m_type); }
  void Swap(int i, int j) {
    if (i == j) return;
    std::memcpy(m_scratch.get(), At(i), m_size);
    std::memcpy(At(i), At(j), m_size);
    std::memcpy(At(j), m_scratch.get(), m_size);
  }
  // Insertion pass: finishes whatever partitioning left.
  void Insertion(int first, int last, int sign) {
    for (int i = first + 1; i <= last; ++i) {
      if (sign * Cmp(i, i - 1) >= 0) continue;
      std::memcpy(m_scratch.get(), At(i), m_size);
      int j = i;
      while (j > first &&
             sign * CompareRecordKeys(m_scratch.get() + m_key, At(j - 1) + m_key, m_type) < 0) {
        std::memcpy(At(j), At(j - 1), m_size);
        --j;
      }
      std::memcpy(At(j), m_scratch.get(), m_size);
    }
  }
  // Partitions [first, last] around its middle record, parked at the end: two scans from both
  // ends exchange out-of-place records until they cross. Equal keys stop both scans, so a run of
  // equal keys splits in the middle. Returns the pivot's final place.
  int Partition(int first, int last, int sign) {
    Swap((first + last) / 2, last);
    int i = first, j = last - 1;
    while (true) {
      while (i <= j && sign * Cmp(i, last) < 0) ++i;
      while (j >= i && sign * Cmp(j, last) > 0) --j;
      if (i >= j) break;
      Swap(i++, j--);
    }
    Swap(i, last);
    return i;
  }

private:
  BYTE* m_base;
  int m_size, m_key, m_type;
  std::unique_ptr<BYTE[]> m_scratch;
};

bool Sortable(const RecordSortDesc* d) {
  return d && d->pData && d->nRecSize > 0 && d->nLast > d->nFirst;
}

// Quicksort over an explicit stack; short sides and an overflowing stack are left to the insertion pass.
void SortIterative(RecordSortDesc* desc, int sign, int stackRanges) {
  if (!Sortable(desc)) return;
  Records r(*desc);
  int first = desc->nFirst, last = desc->nLast;
  if (last - first == 1) {
    if (sign * r.Cmp(first, last) > 0) r.Swap(first, last);
    return;
  }
  struct Range { LONG first, last; };
  std::unique_ptr<Range[]> stack(new Range[stackRanges]);
  int top = 0;
  stack[top++] = {first, last};
  bool full = false;
  while (top > 0 && !full) {
    Range cur = stack[--top];
    int p = r.Partition(cur.first, cur.last, sign);
    Range sides[2] = {{cur.first, p - 1}, {p + 1, cur.last}};
    for (const Range& s : sides) {
      if (s.last - s.first + 1 < 10) continue;
      if (top == stackRanges) { full = true; break; }
      stack[top++] = s;
    }
  }
  r.Insertion(first, last, sign);
}

void SortRecursive(RecordSortDesc* desc, Records& r, int sign) {
  int first = desc->nFirst, last = desc->nLast;
  if (last <= first) return;
  if (last - first == 1) {
    if (sign * r.Cmp(first, last) > 0) r.Swap(first, last);
    return;
  }
  int p = r.Partition(first, last, sign);
  RecordSortDesc left = *desc, right = *desc;
  left.nFirst = first; left.nLast = p - 1;
  right.nFirst = p + 1; right.nLast = last;
  // Shorter side first keeps the recursion shallow on its way down.
  bool leftShorter = (p - first) <= (last - p);
  RecordSortDesc* order[2] = {leftShorter ? &left : &right, leftShorter ? &right : &left};
  for (RecordSortDesc* side : order) {
    desc->nFirst = side->nFirst;
    desc->nLast = side->nLast;
    SortRecursive(desc, r, sign);
  }
}

void SortRec(RecordSortDesc* desc, int sign) {
  if (!desc || !desc->pData || desc->nRecSize <= 0 || desc->nLast < desc->nFirst) return;
  Records r(*desc);
  SortRecursive(desc, r, sign);
}

}  // namespace

int CompareRecordKeys(const void* key1, const void* key2, int keyType) {
  if (keyType > 0) return CompareText((const BYTE*)key1, (const BYTE*)key2, keyType);
  switch (keyType) {
    case KEY_INT32:
    case KEY_INT32_B: return CompareAs<int32_t>(key1, key2);
    case KEY_UINT32:
    case KEY_UINT32_B: return CompareAs<uint32_t>(key1, key2);
    case KEY_INT16: return CompareAs<int16_t>(key1, key2);
    case KEY_UINT16: return CompareAs<uint16_t>(key1, key2);
    case KEY_FLOAT: return CompareReal<float>(key1, key2);
    case KEY_DOUBLE: return CompareReal<double>(key1, key2);
    default: return 0;
  }
}

int SearchFixedRecords(const RecordSortDesc* desc, const void* keyValue, BOOL ascending) {
  if (!desc || !keyValue || !desc->pData || desc->nFirst > desc->nLast) return -1;
  int low = desc->nFirst, high = desc->nLast;
  while (low <= high) {
    int mid = (low + high) / 2;
    const BYTE* rec = desc->pData + (size_t)mid * desc->nRecSize + desc->nKeyOffset;
    int c = CompareRecordKeys(rec, keyValue, desc->nKeyType);
    if (c == 0) return mid;
    if ((c > 0) == (ascending != FALSE))
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

void SortFixedRecords(RecordSortDesc* desc) { SortIterative(desc, 1, 1000); }
void SortFixedRecordsDesc(RecordSortDesc* desc) { SortIterative(desc, -1, 100); }
void SortFixedRecordsRec(RecordSortDesc* desc) { SortRec(desc, 1); }
void SortFixedRecordsRecDesc(RecordSortDesc* desc) { SortRec(desc, -1); }
