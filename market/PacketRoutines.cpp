/*
 * Maps codes, packets and login types to connection classes, and takes bundled and compressed
 * answers apart within their received length. SetRequestClassBits stamps a class into a request's
 * flag byte, and GetConnectionClassOfRequest reads that byte before it falls back to the market of
 * a code. The parts from SplitBundleAnswer point into the caller's buffer, while
 * UnpackCompressedAnswer fills a vector of its own.
 */
#include "market/PacketRoutines.h"

#include "companions/Zlib/ZlibStream.h"
#include "foundation/RunLog.h"

int GetConnectionClassOfCode(const CodeInfo* code) {
  if (!code) return -1;
  switch (code->wMarketType & 0xF000) {
    case 0x1000: return COMM_CLASS_QUOTES;
    case 0x4000: return COMM_CLASS_FUTURES;
    case 0x8000: return COMM_CLASS_FOREX;
    case 0x2000: return COMM_CLASS_HONGKONG;
    case 0x5000: return COMM_CLASS_OUTER;
    default: return -1;
  }
}

int GetConnectionClassOfRequest(const void* packet, unsigned length) {
  if (!packet || length < sizeof(RequestHead)) return -1;
  const auto* bytes = static_cast<const BYTE*>(packet);
  const auto* head = static_cast<const RequestHead*>(packet);
  // Bits 2 and up hold the class: 0x0C >> 2 = 3, the information class. Zero means no class was
  // set, and the code decides.
  if (head->byFlags & 0xFC) return head->byFlags >> 2;
  if (head->wType == PACKET_BUNDLE || length < 28) return -1;
  if (head->code.wMarketType != 0) return GetConnectionClassOfCode(&head->code);
  CodeInfo first;
  // Copied out rather than cast, as the unit at offset 20 need not be aligned; the length test of
  // 28 above covers its 8 bytes.
  memcpy(&first, bytes + 20, sizeof first);
  return GetConnectionClassOfCode(&first);
}

int GetClassOfLoginType(int loginType) {
  switch (loginType) {
    case LOGIN_QUOTES: return COMM_CLASS_QUOTES;
    case LOGIN_FUTURES: return COMM_CLASS_FUTURES;
    case LOGIN_INFO: return COMM_CLASS_INFO;
    case LOGIN_FOREX: return COMM_CLASS_FOREX;
    case LOGIN_HONGKONG: return COMM_CLASS_HONGKONG;
    case LOGIN_OUTER: return COMM_CLASS_OUTER;
    default: return 0;
  }
}

int GetLoginTypeOfClass(int commClass) {
  // Indexed by class, so the order must follow CommClass; slot 0 is a filler, and class 7 has no
  // login type here.
  static const int types[] = {0, LOGIN_QUOTES, LOGIN_FUTURES, LOGIN_INFO, LOGIN_FOREX, LOGIN_HONGKONG, LOGIN_OUTER};
  return commClass >= 1 && commClass <= 6 ? types[commClass] : 0;
}

void SetRequestClassBits(void* packet, unsigned length, int loginType) {
  if (!packet || length < 28) return;
  auto* head = static_cast<RequestHead*>(packet);
  // 0xE3 clears bits 2-4 and keeps the others. An unknown login type gives class 0, which leaves
  // the three bits clear.
  head->byFlags = (BYTE)((head->byFlags & 0xE3) | ((GetClassOfLoginType(loginType) & 7) << 2));
}

std::vector<AnswerPart> SplitBundleAnswer(BYTE* data, int received) {
  std::vector<AnswerPart> parts;
  if (!data || received < (int)sizeof(BundleHead)) return parts;
  SHORT n;
  memcpy(&n, data + 16, 2);
  if (n <= 0) return parts;
  // The part count sits at 16, the 2-byte lengths start at 18 and the parts follow them. With n =
  // 2 the parts begin at 22; lengths 30 and 10 put them at 22 and 52, so 62 bytes must have
  // arrived.
  int offset = 18 + 2 * n;
  if (offset > received) {
    WriteRunLog("bundle answer: length table runs past the answer");
    return parts;
  }
  for (int i = 0; i < n; ++i) {
    SHORT length;
    memcpy(&length, data + 18 + 2 * i, 2);
    // Parts already collected are kept; only this one and those after it are dropped, since each
    // offset depends on the lengths before it.
    if (length < 0 || offset + length > received) {
      WriteRunLog("bundle answer: a part runs past the answer");
      break;
    }
    parts.push_back({data + offset, length});
    offset += length;
  }
  return parts;
}

bool UnpackCompressedAnswer(const BYTE* data, int received, std::vector<BYTE>& out) {
  out.clear();
  if (!data || received < (int)sizeof(CompressedAnswerHead)) return false;
  CompressedAnswerHead head;
  memcpy(&head, data, sizeof head);
  if (head.nCompressed <= 0 || head.nUnpacked <= 0) return false;
  // Subtracting the head from received, rather than adding it to nCompressed, cannot overflow on a
  // huge announced length. The cap on nUnpacked limits the allocation below.
  if (head.nCompressed > received - (int)sizeof head || head.nUnpacked > MAX_UNPACKED_ANSWER) {
    WriteRunLog("compressed answer: lengths do not fit the answer");
    return false;
  }
  out.resize(head.nUnpacked);
  // Goes in as the room in out and is compared afterwards with the announced size, so a short
  // result also counts as a failure.
  unsigned long size = (unsigned long)head.nUnpacked;
  const int rc = companions::UncompressStream(out.data(), &size, data + sizeof head, (unsigned long)head.nCompressed);
  if (rc != 0 || size != (unsigned long)head.nUnpacked) {
    out.clear();
    return false;
  }
  return true;
}
