#pragma once
// Pinyin initials of GBK characters ("pyjc.dat") and the 16-byte search keys built from names.
#include "mfc/Afx.h"

// Character (one or two bytes) to its initials, "C,S": letters in alphabetical order.
CMapStringToString& GetPinyinMap();
void ClearPinyinMap();
// Refills the map from the settings folder's "pyjc.dat" (or the given file).
void LoadPinyinTable(LPCSTR path = nullptr);
// Key of the first LOWORD(n) bytes of the name; HIWORD(n), when set, is the key's size, else 16.
void BuildPinyinKey(LPCSTR name, char* key, int n);
