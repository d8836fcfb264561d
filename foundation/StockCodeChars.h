#pragma once
// The 6 code characters of a code record as a terminated text.
#include "foundation/CodeInfo.h"

// Points into a buffer of the calling thread that the next call overwrites; "" for null.
const char* GetStockCodeChars(const CodeInfo* code);
