/*
 * Keeps a process-wide map from string id to the caller's own text and copies entries out for
 * LoadString. Registering, clearing and finding take the same mutex, but it guards just the map.
 * LoadString reads the text after the lock is released, so registered text must stay unchanged
 * while in use.
 */
#include "win32/StringTable.h"

#include "win32/Mbstring.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct StringTableState {
  std::mutex lock;
  std::unordered_map<UINT, const char*> texts;
};

StringTableState& TheStringTable() {
  static StringTableState t;
  return t;
}

}  // namespace

void RegisterStrings(const StringEntry* table, size_t count) {
  StringTableState& t = TheStringTable();
  std::lock_guard<std::mutex> g(t.lock);
  for (size_t i = 0; i < count; ++i) {
    if (table[i].text && *table[i].text)
      t.texts[table[i].id] = table[i].text;
    else
      t.texts.erase(table[i].id);
  }
}

void ClearStrings() {
  StringTableState& t = TheStringTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.texts.clear();
}

const char* FindString(UINT id) {
  StringTableState& t = TheStringTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.texts.find(id);
  return it == t.texts.end() ? nullptr : it->second;
}

}  // namespace platform

int LoadString(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  const char* text = platform::FindString(uID);
  if (!text) {
    lpBuffer[0] = '\0';
    return 0;
  }
  // Never end on half a double-byte character.
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t n = 0;
  while (s[n]) {
    // A lead byte right before the terminator counts as one byte, so the scan cannot step past the
    // end. With cchBufferMax 4 and two double-byte characters, 2 + 2 exceeds 3, so 2 bytes are
    // copied.
    size_t step = _ismbblead(s[n]) && s[n + 1] ? 2 : 1;
    if (n + step > (size_t)cchBufferMax - 1) break;
    n += step;
  }
  std::memcpy(lpBuffer, text, n);
  lpBuffer[n] = '\0';
  return (int)n;
}
