#pragma once
// Answers as a server sends them, for the connection tests.
#include "companions/Zlib/ZlibStream.h"
#include "market/Packets.h"

#include <cstring>
#include <vector>

using Packet = std::vector<BYTE>;

// type, serial 7, requester, the rest filled.
inline Packet MakeAnswer(WORD type, DWORD requester, size_t size, BYTE fill = 0x11) {
  Packet p(size, fill);
  memcpy(&p[0], &type, 2);
  if (size >= 8) {
    p[2] = 7;
    p[3] = 0;
    memcpy(&p[4], &requester, 4);
  }
  return p;
}

inline Packet MakeCompressed(const Packet& inner, int unpackedField) {
  auto stream = companions::CompressStream(inner.data(), inner.size());
  Packet c(12, 0);
  WORD type = PACKET_COMPRESSED;
  int packed = (int)stream.size();
  memcpy(&c[0], &type, 2);
  memcpy(&c[4], &packed, 4);
  memcpy(&c[8], &unpackedField, 4);
  c.insert(c.end(), stream.begin(), stream.end());
  return c;
}

// The last part's length entry may claim extra bytes that never came.
inline Packet MakeBundle(const std::vector<Packet>& parts, int extraOnLast = 0) {
  Packet b(18 + 2 * parts.size(), 0);
  WORD type = PACKET_BUNDLE;
  memcpy(&b[0], &type, 2);
  SHORT n = (SHORT)parts.size();
  memcpy(&b[16], &n, 2);
  for (size_t i = 0; i < parts.size(); ++i) {
    SHORT length = (SHORT)(parts[i].size() + (i + 1 == parts.size() ? extraOnLast : 0));
    memcpy(&b[18 + 2 * i], &length, 2);
  }
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A complete data notice of a sender; total -1 means all of the answer came.
inline CommNotice DataNotice(Packet& p, int sender, int total = -1) {
  CommNotice n{};
  n.nSize = COMMNOTICE_SIZE;
  n.nSender = sender;
  n.nEvent = COMM_EVENT_DATA;
  n.nStage = COMM_STAGE_COMPLETE;
  n.nTotal = total < 0 ? (int)p.size() : total;
  n.nReceived = (int)p.size();
  n.pData = p.data();
  return n;
}

inline CommNotice EventNotice(int event, int sender, int value = LOGIN_QUOTES, LPCSTR error = nullptr, int stage = 0) {
  CommNotice n{};
  n.nSize = COMMNOTICE_SIZE;
  n.nSender = sender;
  n.nEvent = event;
  n.nValue = value;
  n.nStage = stage;
  n.pszError = error;
  return n;
}
