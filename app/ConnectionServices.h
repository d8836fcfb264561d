#pragma once
// Small services of the connection handling: the status bar's connection indicator, the count of
// market classes switched on, and the one request that carries a free text.
#include "mfc/Afx.h"

struct SiteCommonRecord;

// Passes the value to the status bar's connection indicator when the status bar exists.
void SetConnectionIndicator(float value);
// The sum of the six class switches (each read unsigned).
int CountEnabledMarketClasses(const SiteCommonRecord* site);
// A new zero-filled text request (type 0x0506) of 20 + 8 * n bytes, n = ceil((length + 9) / 8),
// so at least one zero byte follows the text; delete[] by the caller. Texts too long for the
// 16-bit unit count give null and size 0.
BYTE* BuildTextRequest(LPCSTR text, BYTE serial, WORD* size, DWORD value);
