#include "foundation/StockCodeChars.h"

#include <cstring>

const char* GetStockCodeChars(const CodeInfo* code) {
  // One buffer a thread: the sector conversion runs on a worker of its own.
  thread_local char buffer[7];
  memset(buffer, 0, sizeof buffer);
  if (code) memcpy(buffer, code->szCode, 6);
  return buffer;
}
