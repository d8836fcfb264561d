#pragma once
// The enveloped form of a service request: the 19-byte service head carrying the asker, a
// 16-byte envelope in front, the 0x0C0A request head around both, sent on the quote connection.
// The plain form, the answer checks and the map parser are the page frame's (market/ServicePacket.h).
#include "market/ServicePacket.h"

#include <vector>

#pragma pack(push, 1)
// The envelope in front of a service packet: w1 (big-endian) counts what follows it, w3 checks w1
// and w2; all zero in requests.
struct ServiceEnvelope {
  DWORD w0, w1, w2, w3;
};
// The head of a service packet, alike in requests and answers.
struct ServiceRequestHead {
  BYTE byOne;
  BYTE byZero;
  WORD wOne;
  SHORT nFunction;     // SERVICE_VERIFY_FUNCTION marks a verification block behind the head
  DWORD dwRequester;   // 08 08 08 08 in the plain form
  BYTE byZero2;
  DWORD dwTextLength;
  int nError;          // non-zero in an error answer
};
// The verification block of a -30000 answer; the client skips it.
struct ServiceVerifyBlock {
  BYTE data[528];
};
#pragma pack(pop)
static_assert(sizeof(ServiceEnvelope) == SERVICE_ENVELOPE_SIZE);
static_assert(sizeof(ServiceRequestHead) == SERVICE_HEAD_SIZE);
static_assert(SERVICE_ENVELOPE_SIZE + SERVICE_HEAD_SIZE + sizeof(ServiceVerifyBlock) == SERVICE_VERIFY_TEXT_AT);
// The table text of a request or answer: field count, row count, names, values, each ended by 0x01.
using ServiceTableText = CString;

// The service head with the requester in its requester field and the text behind it; the length
// (19 + text), 0 for an empty text.
int BuildServiceRequest(const CString& text, WORD function, DWORD requester, std::vector<BYTE>& out);
// A zeroed envelope (its check word over the zero words is zero) in front of the packet; the
// length (packet + 16), 0 for an empty packet.
int WrapServiceEnvelope(const std::vector<BYTE>& packet, std::vector<BYTE>& out);
// The plain form's name for the 0x0C0A wrapping.
inline int WrapServiceText(const std::vector<BYTE>& payload, std::vector<BYTE>& out, DWORD requester) {
  return WrapServiceRequest(payload, out, requester);
}
// Envelopes and wraps the packet and sends it on the active page frame's quote link; the 40 ms
// pause after it spaces out bursts of service requests. FALSE when nothing could be sent.
BOOL SendServiceRequest(const std::vector<BYTE>& packet, DWORD requester);
// The whole request (head, envelope, service head, text) as SendServiceRequest sends it.
int BuildEnvelopedServiceRequest(const CString& text, WORD function, DWORD requester, std::vector<BYTE>& out);

// The payload of a complete 0x0C0A answer for `requester`: pointer and length (the declared
// length bounded by what came). Null for another type or requester, or a short answer.
const BYTE* ServiceAnswerPayload(const BYTE* answer, int received, DWORD requester, int* length);
// The 19-byte service head inside a payload (after the optional "2003" tag and the envelope),
// checked as CheckServicePacket checks it; null with the error text otherwise. `headAndText`
// receives the bytes available from the head on.
const BYTE* LocateServiceHead(const BYTE* payload, int length, int* headAndText, CString& error);

// Keeps the window's size and centres it on the full-screen work area.
void CenterWindowOnScreen(CWnd* window);
