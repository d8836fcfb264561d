#pragma once
// The enveloped form of a service request: the 19-byte service head carrying the asker, a
// 16-byte envelope in front, the 0x0C0A request head around both, sent on the quote connection.
// The plain form, the answer checks and the map parser are the page frame's (market/ServicePacket.h).
#include "market/ServicePacket.h"

#include <vector>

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
