/*
 * Converts between CTime and the SYSTEMTIME values that the date-time control's messages use.
 */
#include "mfc/PickerCtrls.h"

IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME st{};
  DWORD r = GetTime(&st);
  // timeDest keeps its old value unless the control reports a valid time.
  if (r == GDT_VALID) timeDest = CTime(st);
  return r;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // The cast selects the SYSTEMTIME overload; passing pTimeNew itself would call this method
  // again.
  if (pTimeNew == nullptr) return SetTime((LPSYSTEMTIME) nullptr);
  SYSTEMTIME st{};
  if (!pTimeNew->GetAsSystemTime(st)) return FALSE;
  return SetTime(&st);
}

DWORD CDateTimeCtrl::GetRange(CTime* pMinTime, CTime* pMaxTime) const {
  SYSTEMTIME range[2]{};
  DWORD flags = (DWORD)SendMessage(DTM_GETRANGE, 0, (LPARAM)range);
  if (pMinTime) *pMinTime = (flags & GDTR_MIN) ? CTime(range[0]) : CTime();
  if (pMaxTime) *pMaxTime = (flags & GDTR_MAX) ? CTime(range[1]) : CTime();
  return flags;
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinTime, const CTime* pMaxTime) {
  SYSTEMTIME range[2]{};
  DWORD flags = 0;
  // A bound that is null or fails to convert leaves its flag clear: with only a maximum, flags is
  // GDTR_MAX.
  if (pMinTime && pMinTime->GetAsSystemTime(range[0])) flags |= GDTR_MIN;
  if (pMaxTime && pMaxTime->GetAsSystemTime(range[1])) flags |= GDTR_MAX;
  return (BOOL)SendMessage(DTM_SETRANGE, flags, (LPARAM)range);
}
