#pragma once
// Float-to-integer conversions that stay defined for any value read from a file, a packet or a
// formula result: NaN gives 0 and what lies out of range saturates at the type's bounds.
#include <climits>

inline int TruncateToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return (int)value;
}

inline unsigned TruncateToUnsigned(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return UINT_MAX;
  return (unsigned)value;
}
