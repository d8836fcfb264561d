#pragma once
// A field of a packet or answer at a byte offset, read without alignment assumptions.
#include "win32/WinDef.h"

#include <cstring>

template <class T>
T Field(const void* packet, int offset) {
  T value;
  memcpy(&value, static_cast<const BYTE*>(packet) + offset, sizeof value);
  return value;
}

template <class T>
void PutField(void* packet, int offset, T value) {
  memcpy(static_cast<BYTE*>(packet) + offset, &value, sizeof value);
}
