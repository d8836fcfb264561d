/*
 * Tells whether a window object still has a live window, and whether a saved stamp has reached a
 * given age.
 */
#include "tools/ToolHelpers.h"

#include "foundation/PackedDate.h"

int IsValidWindow(const CWnd* window) {
  if (!window) return 0;
  // The handle is read once: another thread may be destroying the window.
  const HWND handle = window->m_hWnd;
  return handle && ::IsWindow(handle) ? 1 : 0;
}

int IsStampOlderThan(int date, int time, int minutes, int today, int now) {
  if (today != date) return 1;
  // 90 minutes become 130; from 93000 to 110000 the difference is 17000 / 100 = 170, so the stamp
  // is older.
  const int limit = minutes / 60 * 100 + minutes % 60;
  return (now - time) / 100 >= limit ? 1 : 0;
}

int BlockReportStamp::IsOlderThan(int minutes) const {
  const int today = GetTodayPackedDate();
  if (today != date) return 1;
  return IsStampOlderThan(date, time, minutes, today, GetTimeHHMMSS());
}
