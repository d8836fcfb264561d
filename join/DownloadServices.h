#pragma once
// The history data download subsystem joined to the terminal: the initial-packet queue and the
// download engine behind the page frames' jobs and the information server's commands.
#include "mfc/Afx.h"

class CDownloadDll;
struct InfoDownloadOperation;

void BindDownloadServices();
// The engine binding, made on first use and kept for the process; its calls answer 0 when
// "Download.dll" is missing.
CDownloadDll* GetDownloadDll();
// An information-server command through the engine; FALSE when the engine did not take it.
BOOL RunInfoDownloadOperation(const InfoDownloadOperation& operation);
