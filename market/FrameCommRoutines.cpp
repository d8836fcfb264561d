/*
 * Offers independent helpers that share no state: queuing a site-information packet, storing
 * integers high byte first, hexadecimal digits and a class search.
 */
#include "market/FrameCommRoutines.h"

#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "market/CommSiteSettings.h"
#include "market/PacketRoutines.h"

int SendSiteInfoRequest(BYTE serial, CPtrArray& requests, CWordArray& lengths, int loginType) {
  WORD length = 0;
  BYTE* packet = BuildSiteInfoRequest(GetCommunicationIniPath(), serial, &length, 4, 0x0405, FALSE);
  if (!packet) return 0;
  // An empty packet is not queued, so no list takes it over and it has to be freed here.
  if (length == 0) {
    delete[] packet;
    return 0;
  }
  SetRequestClassBits(packet, length, loginType);
  // The lists run in parallel: a packet and its length must be added together to keep the same
  // index.
  requests.Add(packet);
  lengths.Add(length);
  return 1;
}

int SwapNetValue(void* destination, DWORD value, int size) {
  auto* out = static_cast<BYTE*>(destination);
  if (size == 4) {
    out[0] = (BYTE)(value >> 24);
    out[1] = (BYTE)(value >> 16);
    out[2] = (BYTE)(value >> 8);
    out[3] = (BYTE)value;
  } else {
    // Only the low half is stored: 0x12345678 becomes 56 78.
    out[0] = (BYTE)(value >> 8);
    out[1] = (BYTE)value;
  }
  return size;
}

char HexDigitChar(int value) { return value >= 0 && value < 16 ? "0123456789ABCDEF"[value] : '0'; }

CObject* FindObjectOfClass(const CObArray& objects, const CRuntimeClass* runtimeClass) {
  for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
    CObject* object = objects[i];
    if (object && object->IsKindOf(runtimeClass)) return object;
  }
  return nullptr;
}
