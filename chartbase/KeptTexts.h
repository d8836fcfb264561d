#pragma once
// Texts of numbers that come back at every repaint (scale labels, tool ratios): each call site
// keeps a few hundred a thread, by the number's bits and a small key of its own (decimals, a
// flag), and formats a number only when it is not kept.
#include <cstdint>
#include <cstring>
#include <utility>

#include "mfc/String.h"

template <class Format>  // void(CString& text): the text of the number, made afresh
CString KeptText(double value, int key, Format&& format) {
  struct Kept {
    uint64_t bits = 0;
    int key = -1;
    CString text;
  };
  // Two places a number: a repaint's few dozen numbers rarely meet three to a pair, where one place
  // each had two of them put each other out at every repaint. The pair's first is the one used last.
  constexpr int kPairs = 128;
  thread_local Kept kept[kPairs][2];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Kept* pair = kept[((bits ^ (bits >> 31) ^ ((uint64_t)key << 7)) * 0x9E3779B97F4A7C15ull) >> 57];
  static_assert(kPairs == 1 << (64 - 57), "the hash's top bits pick the pair");
  if (pair[0].key == key && pair[0].bits == bits) return pair[0].text;
  if (pair[1].key == key && pair[1].bits == bits) {
    std::swap(pair[0], pair[1]);
    return pair[0].text;
  }
  CString text;
  format(text);
  std::swap(pair[0], pair[1]);
  pair[0].bits = bits, pair[0].key = key, pair[0].text = text;
  return text;
}
