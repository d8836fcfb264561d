/*
 * Fills an information item's stamp and finds a code's slot among four stocks; the two routines
 * share no state.
 */
#include "jobs/sectors/SectorRecords.h"

#include <cstring>

#include "chartbase/RequestBatch.h"
#include "market/Records.h"

void BlankCodeText::Init(BYTE* record) {
  if (!record) return;
  static const BYTE kMagic[9] = {'K', 'L', 'O', 'T', 'R', 0x01, 0x02, 'Q', 'v'};
  // The caller must provide 70 writable bytes: 9 of magic, 1 of 0xFF and 60 blanks.
  memcpy(record, kMagic, sizeof kMagic);
  record[9] = 0xFF;
  memset(record + 10, ' ', kCodeTextSize - 10);
}

int GetRangeIndexOfCode(const CStockInfo* fourStocks, const CodeInfo* code) {
  if (!fourStocks || !code) return -1;
  // Slots are five apart, so a match in slot 2 returns 10.
  for (int slot = 0; slot < 4; ++slot)
    if (IsSameCode(&fourStocks[slot].m_code, code)) return slot * 5;
  return -1;
}
