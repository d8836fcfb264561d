/*
 * Turns a file of characters grouped by letter into a map from character to initials, then builds
 * fixed-size search keys from names with it. LoadPinyinTable has to fill the map before
 * BuildPinyinKey can find letters; with an empty map the keys are all zero bytes.
 */
#include "market/Pinyin.h"

#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "market/MarketFiles.h"

#include <cstring>
#include <vector>

CMapStringToString& GetPinyinMap() {
  static CMapStringToString* map = new CMapStringToString(10);
  return *map;
}

void ClearPinyinMap() {
  if (!GetPinyinMap().IsEmpty()) GetPinyinMap().RemoveAll();
}

namespace {

// Inserts the letter keeping the list in alphabetical order.
void AddLetter(CString& letters, char letter) {
  if (letters.Find(letter) >= 0) return;
  CString out;
  bool placed = false;
  // Letters stand at even positions with commas between, hence the step of 2. Adding 'H' to "C,S"
  // gives "C,H,S,", and the trailing comma is cut at the end.
  for (int i = 0; i < letters.GetLength(); i += 2) {
    if (!placed && letters[i] > letter) {
      out += letter, out += ',';
      placed = true;
    }
    out += letters[i], out += ',';
  }
  if (!placed) out += letter, out += ',';
  letters = out.Left(out.GetLength() - 1);
}

}  // namespace

void LoadPinyinTable(LPCSTR path) {
  CMapStringToString& map = GetPinyinMap();
  map.RemoveAll();
  const CString file = path ? CString(path) : GetMarketFileFolder(MARKET_FOLDER_SETTING) + "pyjc.dat";
  if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char name[2] = {letter, 0};
    CString value;
    // Section and key are both the letter, and its value lists the characters read that way. A
    // character found under C and Z ends up as "C,Z".
    ReadProfileString(name, name, value, file);
    CStringArray characters;
    SplitString(value, ",", characters);
    for (INT_PTR i = 0; i < characters.GetSize(); ++i) {
      CString letters;
      if (map.Lookup(characters[i], letters))
        AddLetter(letters, letter);
      else
        letters = name;
      map.SetAt(characters[i], letters);
    }
  }
}

void BuildPinyinKey(LPCSTR name, char* key, int n) {
  // The buffer at key must hold this many bytes. A 16-byte key is four groups of four letters, and
  // a full last group leaves no terminating zero.
  const int size = HIWORD(n) ? HIWORD(n) : 16;
  memset(key, 0, size);
  if (name == nullptr) return;
  const int length = LOWORD(n);
  // Letters of each character, commas dropped.
  std::vector<CString> chars;
  const CMapStringToString& map = GetPinyinMap();
  for (int i = 0; i < length;) {
    const bool twoBytes = i + 1 < length && (name[i] & 0x80) && (name[i + 1] & 0x80);
    const CString character(name + i, twoBytes ? 2 : 1);
    i += twoBytes ? 2 : 1;
    CString letters;
    // A miss leaves letters empty; the character then adds nothing to any group.
    map.Lookup(character, letters);
    letters.Remove(',');
    chars.push_back(letters);
  }
  auto group = [&](int g, auto pick) {
    int written = 0;
    for (size_t c = 0; c < chars.size() && written < 4 && g * 4 + written < size; ++c) {
      const char letter = pick(c);
      if (letter) key[g * 4 + written++] = letter;
    }
  };
  // Counted while group 0 is filled, so that group must come first. Counting stops at 2, which
  // stands for two or more characters with several readings.
  int multi = 0;
  group(0, [&](size_t c) -> char {
    if (chars[c].IsEmpty()) return 0;
    if (chars[c].GetLength() >= 2 && multi < 2) ++multi;
    return chars[c][0];
  });
  if (multi >= 1)
    group(1, [&](size_t c) -> char { return chars[c].IsEmpty() ? 0 : chars[c][chars[c].GetLength() - 1]; });
  // With readings "CZ" and "HX", groups 0 and 1 hold "CH" and "ZX"; these two add the mixed forms
  // "CX" and "ZH".
  if (multi == 2) {
    for (int g = 2; g <= 3; ++g) {
      bool firstMulti = true;
      group(g, [&](size_t c) -> char {
        const CString& letters = chars[c];
        if (letters.IsEmpty()) return 0;
        if (letters.GetLength() < 2) return letters[0];
        const bool first = firstMulti;
        firstMulti = false;
        // Group 3 reads the first multi-reading character one way and the later ones the other.
        return letters[(first == (g == 2)) ? 0 : 1];
      });
    }
  }
}
