/*
 * Strict number parsing over strtol; *out is written only on success.
 */
#include "companions/QuoteServer/StationArgs.h"

#include <cerrno>
#include <cstdlib>

namespace companions {

bool ParseNumber(const char* text, long low, long high, long* out) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // An overflow comes back as LONG_MAX or LONG_MIN, which the range test alone could accept.
  if (errno == ERANGE || *end != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

}  // namespace companions
