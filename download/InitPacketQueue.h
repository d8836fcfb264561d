#pragma once
// The initial packets of the quote servers (answers of type 0x0101) wait in one process-wide queue
// under a mutex. A worker takes them one by one in arrival order, drops the empty and the
// malformed ones, and hands the rest back to the thread that queued them, which applies their
// market blocks: the market tables have no lock, so only that thread writes them.
#include "mfc/Afx.h"
#include "mfc/WinThread.h"

struct CommNotice;

// The thread step that applies one checked packet (its record and packet copy stay the queue's).
using InitPacketApplier = void (*)(CommNotice* record);
void SetInitPacketApplier(InitPacketApplier apply);

// Takes the record (a CommNotice laid out as the queue keeps it: offset 16 set to 1, the packet's
// length at 24, a non-zero answer value at 28, a private packet copy from new[] at 32). The first
// call starts the worker and returns once it runs; packets are applied on the thread of that call.
void EnqueueInitPacket(CommNotice* record);
// The record of an answer: a copy of its packet, owned by the record; null without bytes.
CommNotice* MakeInitQueueRecord(const CommNotice& answer);
void FreeInitQueueRecord(CommNotice* record);

// The worker's thread procedure (the start block names the queue and its running flag).
DWORD WINAPI InitPacketWorker(LPVOID startBlock);

// Packets waiting (for the tests and the close-down).
int GetInitPacketQueueLength();

// A thread that takes one queued record and hands it to the applying thread. Nothing starts it:
// the worker above does the work.
class CDataInitThread : public CWinThread {
  DECLARE_DYNCREATE(CDataInitThread)
 public:
  BOOL InitInstance() override;
};
