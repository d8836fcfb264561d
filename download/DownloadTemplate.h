#pragma once
// The download-template window's jobs: batches of request packets that the page frames queue to
// go out one batch a tick of the window's 1000 ms timer rather than all at once.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

using CShortArray = CArray<SHORT, SHORT>;

// Takes the packets (new BYTE[]) and their lengths as one job (the arrays are emptied); `value`
// goes with the batch as its send flags (SendRequestBatch). The window is made on the calling thread at the first
// job. FALSE, and the packets stay the caller's, when no window can be made.
BOOL AddDownloadJob(CPtrArray& packets, CShortArray& lengths, int value);
// Jobs not sent yet.
int GetDownloadJobCount();
// Sends the oldest job now (what a tick of the timer does); FALSE when none waits.
BOOL SendNextDownloadJob();
