#include "charts/kline/KLineBars.h"

#include <cstring>

#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"

static_assert(sizeof(KLineRecord) == sizeof(BarWords));

BOOL PeriodToBlock(int period, int multiDays, WORD* periodCode, SHORT* multiplier) {
  struct Entry {
    WORD code;
    SHORT multiplier;
  };
  static const Entry kEntries[11] = {{PERIOD_DAY, 1}, {PERIOD_MIN1, 1}, {PERIOD_MIN5, 1},  {PERIOD_MIN5, 3},
                                     {PERIOD_MIN5, 6}, {PERIOD_MIN5, 12}, {PERIOD_DAY, 1}, {PERIOD_DAY, 7},
                                     {PERIOD_DAY, 30}, {PERIOD_DAY, 10}, {PERIOD_MIN5, 36}};
  if (period < 1 || period > 10) return FALSE;
  *periodCode = kEntries[period].code;
  *multiplier = kEntries[period].multiplier;
  if (period == 9) *multiplier = (SHORT)(multiDays < 1 || multiDays > 1000 ? 10 : multiDays);
  return TRUE;
}

BOOL LoadPeriodBars(const CodeInfo& code, int period, int multiDays, int exRights, std::vector<BarWords>& out) {
  out.clear();
  KLinePeriodBlock block{};
  if (!PeriodToBlock(period, multiDays, &block.wPeriodCode, &block.nMultiplier)) return FALSE;
  block.code = code;
  SHORT one = 1;
  std::vector<KLineRecord> records;
  if (!ReadKLineFile(GetLocalDataFileName(&code, block.wPeriodCode, NAME_NORMAL, "", &one), records) ||
      records.empty())
    return FALSE;
  KLineHolder* holder = GetHisDataRecords(records.data(), (int)records.size(), &block, 1, exRights);
  if (!holder || holder->nCount <= 0 || !holder->pRecords) return FALSE;
  out.resize(holder->nCount);
  memcpy(out.data(), holder->pRecords, sizeof(BarWords) * holder->nCount);
  return TRUE;
}
