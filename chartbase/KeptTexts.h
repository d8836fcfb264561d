#pragma once
// Texts of numbers that come back at every repaint (scale labels, tool ratios): each call site
// keeps a few dozen a thread, by the number's bits and a small key of its own (decimals, a
// flag), and formats a number only when its place holds another.
#include <cstdint>
#include <cstring>

#include "mfc/String.h"

template <class Format>  // void(CString& text): the text of the number, made afresh
CString KeptText(double value, int key, Format&& format) {
  struct Kept {
    uint64_t bits = 0;
    int key = -1;
    CString text;
  };
  thread_local Kept kept[64];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Kept& slot = kept[((bits ^ (bits >> 31) ^ ((uint64_t)key << 7)) * 0x9E3779B97F4A7C15ull) >> 58];
  if (slot.key != key || slot.bits != bits) {
    CString text;
    format(text);
    slot.bits = bits, slot.key = key, slot.text = text;
  }
  return slot.text;
}
