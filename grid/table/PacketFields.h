#pragma once
// Little-endian fields of a packet at any alignment.
#include <cstring>

#include "win32/WinDef.h"

inline WORD PacketWord(const BYTE* p) {
  WORD v;
  memcpy(&v, p, 2);
  return v;
}
inline SHORT PacketShort(const BYTE* p) {
  SHORT v;
  memcpy(&v, p, 2);
  return v;
}
inline int PacketInt(const BYTE* p) {
  int v;
  memcpy(&v, p, 4);
  return v;
}
