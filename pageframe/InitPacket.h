#pragma once
// The initialisation exchange after a login: the request (0x0101) that names the local code
// lists of a connection class, and the server's initial packet that carries every market of the
// class with its stock types and stock list.
#include "mfc/Afx.h"

class CCommDataManager;
class CCommLink;
class CQvChildFrame;
struct CommNotice;

// What shows the exchange's progress (the connection progress window).
class CInitProgress {
public:
  virtual ~CInitProgress() = default;
  virtual void SetText(const CString& text) = 0;
  virtual void SetPos(float fraction) = 0;
  // The exchange is over and no site waits for a reconnection.
  virtual void Close() {}
};

// Every market type of the table except 0x1400 and 0xF000 whose block has a date, in map order.
int CollectLocalMarketTypes(CWordArray& types);
// The request (new BYTE[], the caller frees it); mode 2 is the short form without units.
BYTE* BuildInitRequest(DWORD requester, int serial, int* length, int mode, int loginType);
// Sends the request for the class of the login answer type; the connection, or null when the
// class has none connected.
CCommLink* SendInitRequest(CQvChildFrame* frame, BOOL showProgress, int loginType);
// Applies an initial packet to the market tables and writes the code-list files. The notice's
// stage reads -2 while it is processed and 0 afterwards. Blocks that do not fit in the received
// bytes end the packet; what was applied before stays.
int ProcessInitPacket(CommNotice* notice, CInitProgress* progress, CCommDataManager* manager);

// Where the page frames hand the initial packets (the data layer's queue, which gives each back to
// this thread through CQvChildFrame::ApplyInitPacket); without one they are applied as they come.
using InitPacketQueueHook = void (*)(const CommNotice& answer);
void SetInitPacketQueue(InitPacketQueueHook hook);
InitPacketQueueHook GetInitPacketQueue();
