// An answer to the information page: a title list read into title items, or a text read within
// the bytes that arrived.
#include <cstdint>

#include "foundation/InfoItems.h"
#include "pages/TitleStrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const BYTE serial = size > 2 ? data[2] : 0;
  for (int kind : {INFO_KIND_F10, INFO_KIND_TREND, INFO_KIND_AFTER}) {
    WORD type = 0;
    CString text;
    if (ReadInfoAnswer(data, (int)size, serial, kind, &type, &text) == INFO_ANSWER_LIST) {
      CPtrArray items;
      ParseInfoListAnswer(kind, 4, data, (int)size, &items, nullptr, FALSE);
      FreeInfoItems(items);
    }
  }
  return 0;
}
