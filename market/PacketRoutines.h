#pragma once
// Small functions that tie a packet to a connection class, and the bounded walks over bundled
// and compressed answers.
#include <vector>

#include "market/Packets.h"

// Class that serves a code by the category nibble of its market: -1 for null or other markets.
int GetConnectionClassOfCode(const CodeInfo* code);
// Class of a packet: its class bits, else the code at 8, else (market word 0) the first unit.
int GetConnectionClassOfRequest(const void* packet, unsigned length);
// Puts the class of the login answer type into bits 2-4 of byte 3 (packets of 28 bytes or more).
void SetRequestClassBits(void* packet, unsigned length, int loginType);
// 258 -> 1, 264 -> 2, 267 -> 3, 265 -> 4, 263 -> 5, 266 -> 6, others 0; and back.
int GetClassOfLoginType(int loginType);
int GetLoginTypeOfClass(int commClass);

// One part of a bundle answer, inside the bundle's bytes.
struct AnswerPart {
  BYTE* pData;
  int nLength;
};
// The parts of a bundle (0x8FFE) that lie wholly within its received bytes, in table order. A
// table or part that runs past the end ends the walk: what lies beyond is not trusted.
std::vector<AnswerPart> SplitBundleAnswer(BYTE* data, int received);

// Unpacks a compressed answer (0x8001) into out. False, with out empty, when the lengths are
// not positive, the stream lies past the received bytes, the stream is broken or it unpacks to
// another size than announced.
bool UnpackCompressedAnswer(const BYTE* data, int received, std::vector<BYTE>& out);
// Largest unpacked answer accepted; a bigger announced size is taken for a broken answer.
constexpr int MAX_UNPACKED_ANSWER = 64 << 20;
