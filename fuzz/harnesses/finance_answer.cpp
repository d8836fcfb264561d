// The finance statements answer (0x0802) as the 财务分析 page reads it: its reports, each date and
// value made into the table's texts.
#include <cstdint>
#include <cstring>

#include "rightgrids/ViewFinanceAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const FinanceStatementTable table = FinanceStatementTable::FromAnswer(data, (int)size);
  if (table.dates.size() != table.values.size()) __builtin_trap();
  for (size_t r = 0; r < table.dates.size(); ++r) {
    if (r > 0 && table.dates[r] > table.dates[r - 1]) __builtin_trap();  // newest first
    (void)FinanceStatementTable::DateText(table.dates[r]);
    for (double v : table.values[r]) (void)FinanceStatementTable::ValueText(v);
  }
  return 0;
}
