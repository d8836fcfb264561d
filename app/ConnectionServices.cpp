#include "app/ConnectionServices.h"

#include <cstring>

#include "app/PageFrameLink.h"
#include "market/Packets.h"

void SetConnectionIndicator(float value) {
  if (GetStatusStripLink().setConnectionProgress) GetStatusStripLink().setConnectionProgress(value);
}

int CountEnabledMarketClasses(const SiteCommonRecord* site) {
  if (!site) return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(site) + 776;
  int sum = 0;
  for (int i = 0; i < 6; ++i) sum += bytes[i];
  return sum;
}

BYTE* BuildTextRequest(LPCSTR text, BYTE serial, WORD* size, DWORD value) {
  const size_t length = text ? strlen(text) : 0;
  const size_t units = (length + 9 + 7) / 8;
  const size_t total = 20 + 8 * units;
  // The size travels in 16 bits: a text that does not fit is not sent at all.
  if (units > 0x7FFF || total > 0xFFFF) {
    if (size) *size = 0;
    return nullptr;
  }
  BYTE* packet = new BYTE[total]();
  const WORD type = PACKET_TEXT_REQUEST;
  const WORD count = (WORD)units;
  const DWORD textLength = (DWORD)length;
  memcpy(packet, &type, 2);
  packet[2] = serial;
  memcpy(packet + 16, &count, 2);
  memcpy(packet + 20, &value, 4);
  memcpy(packet + 24, &textLength, 4);
  if (length) memcpy(packet + 28, text, length);
  if (size) *size = (WORD)total;
  return packet;
}
