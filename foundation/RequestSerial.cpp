/*
 * Keeps one process-wide atomic byte that wraps modulo 256, so 127 plus 1 comes back as -128.
 */
#include "foundation/RequestSerial.h"

#include <atomic>

namespace {
std::atomic<unsigned char> g_serial{0};
}

signed char AdvanceSerialByte(int step) {
  unsigned char prev = g_serial.fetch_add((unsigned char)step);
  return (signed char)(unsigned char)(prev + (unsigned char)step);
}

signed char GetCurrentSerialByte() { return (signed char)g_serial.load(); }
