#pragma once
// What a page or a chart view shows: a category, a kind word, a code and its name. A chart view
// keeps it as its saved state in the page file.
#include "foundation/CodeInfo.h"

class CArchive;

#pragma pack(push, 1)
struct StockItemInfo {
  int category = 0;
  DWORD flags = 0;  // low byte: the period or sub-figure
  CodeInfo code = {};
  char name[32] = {};  // not terminated when all 32 are used
  WORD marketTypes[12] = {};

  void Clear();
  CString GetName() const;
  // The twelve market types came with format 1 of the page file; older files leave them as
  // they are on loading.
  void Serialize(CArchive& ar);
};
#pragma pack(pop)
static_assert(sizeof(StockItemInfo) == 72);

// The code text of the code record that follows a record's first 8 bytes, as in StockItemInfo.
CString GetCodeAt8(const void* record);

// The format value of the page file being read; the page document sets it before its views load.
// It starts at the format this program writes, so archives it wrote read back whole.
WORD GetPageFileFormat();
void SetPageFileFormat(WORD format);
