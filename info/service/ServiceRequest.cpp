/*
 * Builds service requests from the inside out and takes answers apart from the outside in. A text
 * gets the service head, then a zeroed envelope, then the outer request head, and the result goes
 * out on the active page frame's link. For an answer, ServiceAnswerPayload matches type and asker
 * first; LocateServiceHead then takes that pointer and length and checks the envelope. Both return
 * pointers into the caller's buffer, which must outlive them.
 */
#include "info/service/ServiceRequest.h"

#include <cstring>

#include "pageframe/QvChildFrame.h"

int BuildServiceRequest(const CString& text, WORD function, DWORD requester, std::vector<BYTE>& out) {
  out.clear();
  if (text.IsEmpty()) return 0;
  BuildServiceTextPacket(function, text, out);
  // Offset 6 is dwRequester in the packed head. The plain builder has put 08 08 08 08 there, so
  // the asker must be written after it.
  memcpy(&out[6], &requester, 4);
  return (int)out.size();
}

int WrapServiceEnvelope(const std::vector<BYTE>& packet, std::vector<BYTE>& out) {
  out.clear();
  if (packet.empty()) return 0;
  out.assign(packet.size() + SERVICE_ENVELOPE_SIZE, 0);
  memcpy(&out[SERVICE_ENVELOPE_SIZE], packet.data(), packet.size());
  const DWORD check = ServiceCheckWord(0, 0);
  memcpy(&out[12], &check, 4);
  return (int)out.size();
}

int BuildEnvelopedServiceRequest(const CString& text, WORD function, DWORD requester, std::vector<BYTE>& out) {
  out.clear();
  std::vector<BYTE> packet, enveloped;
  if (BuildServiceRequest(text, function, requester, packet) == 0) return 0;
  if (WrapServiceEnvelope(packet, enveloped) == 0) return 0;
  return WrapServiceRequest(enveloped, out, requester);
}

BOOL SendServiceRequest(const std::vector<BYTE>& packet, DWORD requester) {
  std::vector<BYTE> enveloped, request;
  if (WrapServiceEnvelope(packet, enveloped) == 0 || WrapServiceRequest(enveloped, request, requester) == 0)
    return FALSE;
  CQvChildFrame* frame = GetActivePageFrame();
  const int sent = frame ? frame->SendRequestOnLink(request.data(), (int)request.size(), 1, 1) : 0;
  ::Sleep(40);
  return sent > 0;
}

const BYTE* ServiceAnswerPayload(const BYTE* answer, int received, DWORD requester, int* length) {
  if (length) *length = 0;
  if (!answer || received < 20) return nullptr;
  WORD type;
  DWORD asker;
  int declared;
  memcpy(&type, answer, 2);
  memcpy(&asker, answer + 4, 4);
  memcpy(&declared, answer + 16, 4);
  if (type != PACKET_SERVICE || asker != requester || declared < 0) return nullptr;
  // With 50 bytes received and 5000 declared, the length becomes 30, so readers stay inside the
  // buffer.
  if (length) *length = declared > received - 20 ? received - 20 : declared;
  return answer + 20;
}

const BYTE* LocateServiceHead(const BYTE* payload, int length, int* headAndText, CString& error) {
  if (headAndText) *headAndText = 0;
  if (!payload || length < 0) return nullptr;
  if (length >= 4 && memcmp(payload, "2003", 4) == 0) {
    if (length < 8) return nullptr;
    int tagged;
    memcpy(&tagged, payload + 4, 4);
    // The tag's count covers what follows its own 8 bytes: a payload of 100 bytes must say 92.
    if (tagged != length - 8) {
      error = "Worning!!!!";
      return nullptr;
    }
    payload += 8;
    length -= 8;
  }
  if (length < SERVICE_ENVELOPE_SIZE) {
    error = "数据Tcp头长度错误";
    return nullptr;
  }
  DWORD w1, w2, w3;
  memcpy(&w1, payload + 4, 4);
  memcpy(&w2, payload + 8, 4);
  memcpy(&w3, payload + 12, 4);
  if (w3 != ServiceCheckWord(w1, w2)) {
    error = "数据头校验错误";
    return nullptr;
  }
  // w1 travels big-endian: the bytes 00 00 00 13 load as 0x13000000 and swap to 19, the smallest
  // count accepted.
  const DWORD big = (w1 >> 24) | ((w1 >> 8) & 0xFF00) | ((w1 << 8) & 0xFF0000) | (w1 << 24);
  if (big < SERVICE_HEAD_SIZE || length < SERVICE_ENVELOPE_SIZE + SERVICE_HEAD_SIZE) {
    error = "数据包Packet数据长度错误";
    return nullptr;
  }
  // The size reported comes from the bytes at hand, not from the count in w1.
  if (headAndText) *headAndText = length - SERVICE_ENVELOPE_SIZE;
  return payload + SERVICE_ENVELOPE_SIZE;
}

void CenterWindowOnScreen(CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return;
  CRect rect;
  window->GetWindowRect(&rect);
  const int width = ::GetSystemMetrics(SM_CXFULLSCREEN), height = ::GetSystemMetrics(SM_CYFULLSCREEN);
  window->MoveWindow((width - rect.Width()) / 2, (height - rect.Height()) / 2, rect.Width(), rect.Height());
}
