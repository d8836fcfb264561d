#pragma once
// The code under which a futures contract's K-line files are kept. The mapping from contract to
// file code belongs to the download subsystem, which is built after the store: the terminal binds
// it at start-up, and without a binding every contract keeps its own files.
#include "market/Records.h"

typedef int (*FuturesFileCodeMap)(const CodeInfo& code, CodeInfo* fileCode);
void SetFuturesFileCodeMap(FuturesFileCodeMap map);
FuturesFileCodeMap GetFuturesFileCodeMap();

// For a contract of the futures class whose code qualifies: its file code, and true; false for
// every other code (fileCode untouched).
bool MapFuturesFileCode(const CodeInfo& code, CodeInfo* fileCode);
