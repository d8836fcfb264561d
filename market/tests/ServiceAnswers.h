#pragma once
// Broker-service answers as the service sends them: envelope, service head and a table text
// written with commas (sent as 0x01), inside a 0x0C0A answer for a requester.
#include "market/ServicePacket.h"

#include <cstring>
#include <string>
#include <vector>

inline std::string ServicePayload(const std::string& table, int errorNumber = 0, SHORT function = 20054) {
  std::string text = table;
  for (char& c : text)
    if (c == ',') c = '\x01';
  std::string p(16 + 19, '\0');
  const DWORD after = 19 + (DWORD)text.size();
  const DWORD w1 = (after >> 24) | ((after >> 8) & 0xFF00) | ((after << 8) & 0xFF0000) | (after << 24);
  const DWORD w2 = 0x5A5A0102;
  const DWORD w3 = ServiceCheckWord(w1, w2);
  memcpy(&p[4], &w1, 4);
  memcpy(&p[8], &w2, 4);
  memcpy(&p[12], &w3, 4);
  p[16] = 1;
  memcpy(&p[16 + 4], &function, 2);
  const DWORD length = (DWORD)text.size();
  memcpy(&p[16 + 11], &length, 4);
  memcpy(&p[16 + 15], &errorNumber, 4);
  return p + text;
}

inline std::vector<BYTE> ServiceAnswer(WORD type, DWORD requester, const std::string& payload) {
  std::vector<BYTE> a(20, 0);
  memcpy(&a[0], &type, 2);
  memcpy(&a[4], &requester, 4);
  const int length = (int)payload.size();
  memcpy(&a[16], &length, 4);
  a.insert(a.end(), payload.begin(), payload.end());
  return a;
}
