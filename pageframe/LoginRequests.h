#pragma once
// What a page frame asks of a server after its login: configuration files, the notice and news
// files, sector, ex-rights and finance tables, the user's backup archives and the formula
// library's external DLLs. The packets go into two batches that the caller sends.
#include "pageframe/PageFrameLinks.h"

class CQvChildFrame;

// True when the connection of the answer type serves the downloads (classCode -1), or when the
// data-server class equals classCode; without a readable "Communication.ini" only the quotes
// connection (258, class 1) serves them.
BOOL IsDataServerAnswer(int answerType, int classCode);
// The 284-byte request of one backup archive (0x0808).
BYTE* MakeBackupArchiveRequest(int serial, SHORT* length, LPCSTR name, int kind);
int MakeBackupArchiveRequests(int serial, CPtrArray& packets, CShortArray& lengths, int loginType);
// The 292-byte request of one external DLL (0x0708); null for an empty name.
BYTE* MakeExternDllRequest(LPCSTR name, int serial, SHORT* length, int kind, DWORD requester);
int MakeExternDllRequests(CPtrArray& packets, CShortArray& lengths, int loginType, int kind, int serial,
                          DWORD requester);
// The stamp kept in a downloaded DLL of "ExternDll\"; 0 when it cannot be read.
DWORD GetExternDllStamp(LPCSTR name);
// Both batches for a login answer type; the number of packets in the first batch. Program code
// (the external DLLs and their archive) is not among them. Mode 0 sends
// stamps, any other value sends the configuration files without them, 2 also the tables.
int MakeLoginRequests(CQvChildFrame* frame, int serial, CPtrArray& firstPackets, CShortArray& firstLengths,
                      CPtrArray& packets, CShortArray& lengths, int mode, int loginType);
