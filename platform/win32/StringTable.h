#pragma once
// The process's string table, which LoadString reads. The resources fill it at start-up; tests
// register tables of their own. A later registration of an id replaces the earlier text.
#include "win32/WinDef.h"

namespace platform {

struct StringEntry {
  UINT id;
  const char* text;  // GBK; the table keeps the pointer, so it must outlive its use
};

void RegisterStrings(const StringEntry* table, size_t count);
template <size_t N>
void RegisterStrings(const StringEntry (&table)[N]) { RegisterStrings(table, N); }
void ClearStrings();
// The text of id, or null when the table has none (an empty text counts as none).
const char* FindString(UINT id);

}  // namespace platform

// Copies the string into the buffer, cut before cchBufferMax - 1 bytes at a character boundary,
// and returns the bytes copied; 0 when the id is unknown or the buffer has no room.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define LoadStringA LoadString
