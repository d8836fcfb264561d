/*
 * Keeps a last-error code for each thread, initially zero.
 */
#include "win32/ErrorApi.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
