#pragma once
// K-line files: 40-byte records, oldest first, one file per code and period. Reading for charts
// and jobs, the answer to the K-line request 0x0402, writing whole files, and the bar helpers.
#include "localdata/HisDataBase.h"
#include "companions/RecvSend/PacketTypes.h"

#include <vector>

class CDataBuffer;

// The count at offset 16 of a request describes at least the 20-byte head.
bool IsKLineRequestSized(const RequestHead* request);

// Mode 0: WantCount bars before the newest SkipCount, not merged; 1: the whole file merged by the
// multiplier; 2: the whole file, not merged (SkipCount 0). `param` asks for ex-rights on days.
KLineHolder* LoadLocalKLines(const RequestHead* request, KLinePeriodBlock* block, int mode, int param);
// The 44-byte request for the code after the source's head and a chart period number, then mode 1.
KLineHolder* ReadLocalKLines(const RequestHead* source, int chartPeriod);
// The answer to a K-line request from the local file: head, int32 count, 32 bytes a bar. FALSE
// (nothing to send) for a request the store does not answer.
BOOL BuildKLineAnswer(const RequestHead* request, std::vector<BYTE>& answer);
// The same answer in a block taken with Alloc, as the local-disk link hands answers on.
BOOL BuildKLineAnswer(const RequestHead* request, CDataBuffer& answer);

// The whole file when its size is a positive multiple of 40; FALSE otherwise (nothing read).
BOOL ReadKLineFile(LPCSTR path, std::vector<KLineRecord>& records);
// Writes the records as the whole file (the old file stays when the write fails).
BOOL WriteKLineFile(LPCSTR path, const KLineRecord* records, int count);

// In-place merge of minute records into bars of minutesPerBar trading minutes; the bar count.
int MergeKLinePeriod(KLineRecord* records, int count, int minutesPerBar, WORD marketType);
int PeriodCodeToMinutes(int periodCode);
// Amount of each record becomes trunc(Amount x (1 / divisor)).
void ScaleKLineAmounts(KLineRecord* records, int count, double divisor);
