// K-line indicator combinations: the profile's combination and area texts, and the page's record
// in the page file; whatever the bytes, they are read whole or refused.
#include <cstdint>
#include <string>

#include "charts/kline/KLineCombination.h"
#include "mfc/Archive.h"
#include "mfc/Exceptions.h"
#include "mfc/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KLineCombination panes;
  if (ParseCombinationText(text.c_str(), panes)) {
    // What was read writes back to a text that reads the same.
    KLineCombination again;
    if (!ParseCombinationText(BuildCombinationText(panes), again) || again != panes) __builtin_trap();
  }
  std::vector<RECT> areas;
  ParseAreaText(text.c_str(), areas);
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  try {
    CArchive ar(&file, CArchive::load);
    KLinePageRecord record;
    LoadKLinePageRecord(ar, record);
    if (record.panes.size() > KLINE_MAX_PANES) __builtin_trap();
    CombinationOfRecord(record);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
