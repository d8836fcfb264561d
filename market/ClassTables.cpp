/*
 * Keeps two process-wide arrays indexed by connection class and answers from them whether a class
 * has its login bit and its connection. GetClassLoginFlag maps a class to its bit, and
 * IsClassStateSet applies that to the stored flags. The arrays have no lock, so callers must stay
 * on one thread.
 */
#include "market/ClassTables.h"

#include "market/CommLink.h"

namespace {
int g_classState[7];
int g_classConnected[7];
}  // namespace

int GetClassLoginFlag(int commClass, int loginFlags) {
  switch (commClass) {
    case 1: return loginFlags & LOGIN_FLAG_CLASS1;
    case 5: return loginFlags & LOGIN_FLAG_CLASS5;
    case 6: return loginFlags & LOGIN_FLAG_CLASS6;
    case 2: return loginFlags & LOGIN_FLAG_CLASS2;
    case 4: return loginFlags & LOGIN_FLAG_CLASS4;
    // Classes 0 and 3 have no bit, so IsClassStateSet gives 0 for them whatever was stored.
    default: return 0;
  }
}

int IsClassStateSet(int commClass) {
  // Narrowing to SHORT turns a class of 0xFFFF into -1, which the range check refuses.
  const SHORT c = (SHORT)commClass;
  if (c < 0 || c > 6) return 0;
  return GetClassLoginFlag(c, g_classState[c] & 0xFFFF);
}

int SetClassState(int commClass, int value) {
  if (commClass == -1) {
    memset(g_classState, 0, sizeof g_classState);
    memset(g_classConnected, 0, sizeof g_classConnected);
    return 0;
  }
  if (commClass < 0 || commClass > 6) return value;
  g_classState[commClass] = value;
  return value;
}

int SetClassConnected(int commClass, int value) {
  if (commClass == -1) {
    memset(g_classConnected, 0, sizeof g_classConnected);
    return 0;
  }
  if (commClass < 0 || commClass > 6) return value;
  g_classConnected[commClass] = value;
  return value;
}

int IsClassConnected(int commClass) {
  const SHORT c = (SHORT)commClass;
  return c >= 0 && c <= 6 ? g_classConnected[c] : 0;
}

int GetSiteClassByte(const SiteCommonRecord* record, int commClass) {
  if (!record) return 0;
  const BYTE c = (BYTE)commClass;
  // Entry 0 belongs to class 1. The byte is read as signed, so 0xFF comes back as -1.
  if (c >= 1 && c <= 6) return (signed char)record->byRandomServer[c - 1];
  if (c == 7) return (signed char)record->byClass7Random;
  return 0;
}

void CALLBACK ConnectLinkTimerProc(HWND window, UINT, UINT_PTR timerId, DWORD) {
  if (!window) return;
  reinterpret_cast<CCommLink*>(timerId)->Connect();
  KillTimer(window, timerId);
}
