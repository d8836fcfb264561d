#pragma once
// Request serials and request batching. Every pane, grid and panel that asks the servers for data
// hands its packets to SendRequestBatch: the packets are sorted by the connection class that
// serves them, the page's code-list requests are added, and each class's packets travel as one
// bundle (0x8FFE), sent at once or after a 150 ms pause in which a newer batch replaces the older
// one. Answers are kept only when they carry the current serial (IsCurrentAnswer). UI thread only.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

#include <functional>

struct CodeInfo;

// Packet lengths parallel to a CPtrArray of packets (new BYTE[], freed with delete[]).
using CShortArray = CArray<SHORT, SHORT>;

// Flags of the link sender (SendRequestOnLink); the whole flags word of a batch goes on to it, and
// it reads only these bits.
enum : int {
  LINK_ALSO_LOCAL = 0x01,      // sent on the network and served by the local store as well
  LINK_LOCAL_ONLY = 0x08,      // served by the local store only
  LINK_OWN_CLASS_SITE = 0x400,  // a connected site of another class does not carry it
};

// Flags of SendRequestBatch.
enum : int {
  BATCH_NO_CODE_LISTS = 0x100,   // groups get no code-list requests
  BATCH_PRIORITY_ONE = 0x200,    // bundles carry priority 1, not the packets' ORed priority
  BATCH_NO_IMMEDIATE = 0x800,    // no immediate phase, no code-list requests at all
  BATCH_SEND_NOW = 0x1000,       // send the groups now instead of on the timer
  BATCH_KEEP_SAME_SERIAL = 0x2000,  // a pending batch with this serial wins over the new one
};

enum : WORD {
  REQUEST_CODE_LIST = 0x0A01,
  REQUEST_MARKET_CODE_LIST = 0x0209,
  REQUEST_BUNDLE = 0x8FFE,
  REQUEST_BUNDLE_ENVELOPE = 0x0904,
};

// Delay of a queued batch, milliseconds.
constexpr UINT REQUEST_BATCH_DELAY = 150;
// Most codes one code-list request can name: its length 28 + 8n must fit in 16 signed bits.
constexpr int MAX_CODE_LIST_CODES = (32767 - 28) / 8;

// Adds step to the process-wide request serial (8-bit wrap) and returns the new value; 0 reads it.
char NextRequestSerial(int step);
// 1 when a complete answer is for the current requests: types 0x0A00-0x0AFF always are.
int IsCurrentAnswer(const void* packet);
// Type 0 tests for 0x0A01, any other for that type.
int IsAnswerType(const void* packet, int type);
int IsAnswerType0A06(const void* packet);
// Same market type and the same six code characters, ignoring case.
int IsSameCode(const CodeInfo* a, const CodeInfo* b);
// The six code characters alike, ignoring case (multi-byte aware).
int IsSameCodeText(const char* a, const char* b);

// Sends the packets (taken over: each accepted entry becomes null / 0) and the code-list
// requests of `codes` (CStockInfo pointers). `page` names the page the batch comes from: a queued
// batch is replaced only by a newer one of the same page (or of no page, like it); one of another
// page is sent at once rather than dropped. Always 1.
int SendRequestBatch(int serial, CPtrArray* packets, CShortArray* lengths, CPtrArray* codes, int flags,
                     const void* page = nullptr);

// A bundle kept instead of sent; the caller owns the buffer (delete[]).
struct BundleBuffer {
  BYTE* pData = nullptr;
  int nSize = 0;
};
// Packs the packets (and, with addCodeRequests, the code-list requests) into one bundle and sends
// it to the class's link, or hands it out. The packets are freed and both arrays emptied. 0 when
// there was nothing to send.
int BuildAndSendBundle(int serial, CPtrArray* packets, CShortArray* lengths, CPtrArray* codes, int addCodeRequests,
                       int flags, int commClass, int priority, BundleBuffer* out);
// Code-list requests (0x0A01, and 0x0209 for the markets that need it) of the distinct codes;
// null when there is nothing to ask or no room. The caller owns the packet.
BYTE* BuildCodeListRequest(CPtrArray* codes, int serial, SHORT* length, int commClass);
BYTE* BuildMarketCodeListRequest(CPtrArray* codes, int serial, SHORT* length, int commClass);

// The link option word the quotes transport is given as option 5; while its low byte is set,
// bundles are built in the enveloped form.
DWORD* GetLinkOptionBuffer();

// What carries a bundle to the connection of its class: the page frame installs its link sender.
// Without one, bundles are dropped. The buffer stays the caller's.
using RequestLinkSender = std::function<int(const BYTE* buffer, int size, int flags, int commClass)>;
void SetRequestLinkSender(RequestLinkSender sender);
int SendRequestOnLink(const BYTE* buffer, int size, int flags, int commClass);

// The pending batch's timer, 0 when none waits (tests look at it).
UINT_PTR GetPendingRequestBatch();
// At shutdown: every waiting batch is dropped and the timer window destroyed (made again on need).
void DestroyRequestTimerWindow();
