#pragma once
// Formula packs and the records the calculation dialogs read about a formula's output lines.
#include "formula/Values.h"

// Callbacks of the pack loader: (value, 0, 0, 43) for formulas with style bit 0x1, and
// (value, key, 43) for every entry.
using PackCallback1 = int (*)(CValue* value, int, int, int);
using PackCallback2 = int (*)(CValue* value, LPCSTR key, int);

// Reads a pack into the map (an entry of a known key replaces and deletes the old value).
int LoadFormulaPack(CArchive& ar, CFormulaNameMap* map, HWND combo, PackCallback1 callback1,
                    PackCallback2 callback2);
// Writes the map as a pack; 0 for an empty map.
int StoreFormulaPack(CArchive& ar, CFormulaNameMap* map);

// One output line of a formula as the calculation dialogs list it.
struct OutputLineRecord {
  char name[256];
  char second[256];
  int flags;
  int values[3];
};
