#pragma once
// Names and texts written as UTF-8 literals (u8"..."), as the bytes a Linux path holds.
#include <string>

inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
