#pragma once
// Small records the charts, grids, pages and settings share with the formula library.
#include <cstring>
#include <type_traits>

#include "formula/FormulaLine.h"
#include "foundation/CodeInfo.h"
#include "foundation/TextIntPair.h"

// A value for one id; id -1 holds nothing.
struct ValuePair {
  int id = -1;
  double value = -1.0;
  bool IsValidFor(int wanted) const {
    return id != -1 && id == wanted && value != FORMULA_INVALID && value != FORMULA_LOWMARK;
  }
};

struct ValueRange {
  int id = -1;
  double value = -1.0;
  void* object = nullptr;
};

struct IndexedNameInfo {
  short index = -1;
  int value = 0;
  CString name;
};

struct FormulaSelectInfo {
  void* first = nullptr;
  void* second = nullptr;
  int requestCode = 0;  // a 16-bit request code
  void* third = nullptr;
  void* fourth = nullptr;
};

struct NamedIntArray {
  CString name;
  CDWordArray values;
};

// Lists of a selection: named arrays, numbers, raw blocks and owned items.
struct NamedListSet {
  CString name;
  CPtrArray arrays;  // NamedIntArray*
  CDWordArray numbers;
  CPtrArray blocks;  // malloc'ed
  CPtrArray items;   // CObject*
  ~NamedListSet() { Clear(); }
  void Clear();
};

// The label of a chart line: three texts and its pen.
struct ChartLabelInfo {
  CString first;
  CString second;
  CString third;
  short value = 0;
  ColorSetting pen;
};

// An object of a text list: two numbers before the text it shows.
struct ListTextObject {
  int kind = 0;
  int value = 0;
  CString text;
};

// An item of a text list: two numbers and the object whose text it contributes (may be null).
struct ListTextItem {
  int first = 0;
  int second = 0;
  const ListTextObject* object = nullptr;
};

// The texts of the items' objects one after another, in order; items without an object add nothing.
CString JoinItemTexts(const ListTextItem* items, int count);

// Zeroes a plain record whole.
template <class Record>
void ClearRecord(Record* record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  std::memset(static_cast<void*>(record), 0, sizeof(Record));
}

// Flag words of records whose flags follow 12 bytes of other fields.
struct FlagWord {
  static bool Test(const DWORD& word, DWORD mask) { return (word & mask) != 0; }
  static void Add(DWORD& word, DWORD mask) { word |= mask; }
  static void Remove(DWORD& word, DWORD mask) { word &= ~mask; }
  static bool Test16(const WORD& word, WORD mask) { return (word & mask) != 0; }
};
