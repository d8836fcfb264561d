/*
 * Holds the process-wide chart switch and implements the scale lookup, the freeing of a day's
 * blocks and the end of the visible bars.
 */
#include "chartbase/ChartHelpers.h"

#include "chartbase/MinuteFigure.h"
#include "win32/MemoryApi.h"

namespace {
int g_nChartSwitch = 1;
}

int GetChartGlobalSwitch() { return g_nChartSwitch; }
void SetChartGlobalSwitch(int value) { g_nChartSwitch = value; }

int GetDataTypeScale(int type) {
  if (type == 0 || (type >= 2 && type <= 11) || type == 22 || type == 23 || type == 26) return 1000;
  return 1;
}

void TrendDayRecord::ReleaseGlobalBlock() {
  for (void*& block : pBlocks) {
    if (!block) continue;
    // The record keeps only locked pointers, so GlobalHandle has to find the handle that unlocking
    // and freeing need.
    GlobalUnlock(GlobalHandle(block));
    GlobalFree(GlobalHandle(block));
    block = nullptr;
  }
}

int CQvMinuteFigure::GetVisibleEnd() const {
  int end = m_nFirstShown + m_nShownCount;
  return m_nBarCount < end ? m_nBarCount : end;
}
