#include "companions/RecvSend/AnswerFolding.h"

#include <cstring>

#include "companions/RecvSend/PacketTypes.h"

namespace companions {
namespace {

// Answer types whose re-sent state the transport folds (the rest pass one by one): quotes and
// pushes (records of stocks) and sorted pages (the newest is the page).
constexpr size_t kHead = 20;                // request head and count
constexpr size_t kCodeSize = 8;             // every record opens with its market type and code

template <class T>
T Read(const std::vector<uint8_t>& p, size_t at) {
  T v;
  memcpy(&v, p.data() + at, sizeof v);
  return v;
}

bool SameRequest(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Type, serial and requester; the head's other bytes may differ between sends.
  return a.size() >= kHead && b.size() >= kHead && memcmp(a.data(), b.data(), 3) == 0 &&
         memcmp(a.data() + 4, b.data() + 4, 4) == 0;
}

int CountOf(const std::vector<uint8_t>& p, bool wide) { return wide ? Read<int32_t>(p, 16) : Read<int16_t>(p, 16); }

// The length of each record, or 0 when the records do not split the answer evenly.
size_t StrideOf(const std::vector<uint8_t>& p, int count) {
  if (count < 1 || (p.size() - kHead) % (size_t)count != 0) return 0;
  const size_t stride = (p.size() - kHead) / (size_t)count;
  return stride >= kCodeSize ? stride : 0;
}

}  // namespace

bool AnswerCodes(const std::vector<uint8_t>& answer, std::set<std::string>* codes) {
  if (answer.size() < kHead) return false;
  const uint16_t type = Read<uint16_t>(answer, 0);
  if (type != PACKET_QUOTES && type != PACKET_QUOTE_PUSH) return false;
  const int count = CountOf(answer, type == PACKET_QUOTE_PUSH);
  const size_t stride = StrideOf(answer, count);
  if (stride == 0) return false;
  for (int i = 0; i < count; ++i)
    codes->emplace(reinterpret_cast<const char*>(answer.data() + kHead + i * stride), kCodeSize);
  return true;
}

bool IsWholeStateAnswer(const std::vector<uint8_t>& answer) {
  if (answer.size() < kHead) return false;
  const uint16_t type = Read<uint16_t>(answer, 0);
  return type == PACKET_SORTED_PAGE || type == PACKET_INDEX_QUOTES;
}

bool IsSameRequest(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return SameRequest(a, b); }

bool IsQuoteAnswer(const std::vector<uint8_t>& answer) {
  if (answer.size() < kHead) return false;
  const uint16_t type = Read<uint16_t>(answer, 0);
  return type == PACKET_QUOTES || type == PACKET_QUOTE_PUSH;
}

bool IsNewerStateOfSameStocks(const std::vector<uint8_t>& older, const std::vector<uint8_t>& newer) {
  if (!SameRequest(older, newer) || !IsQuoteAnswer(newer)) return false;
  const uint16_t type = Read<uint16_t>(newer, 0);
  // A quote record's length follows its market's layout, so an even split of the bytes proves
  // nothing alone: only an answer as long as the older one, of as many records, with the same
  // stock at the start of every record, is taken for the same stocks in the same places.
  const bool wide = type == PACKET_QUOTE_PUSH;
  const int count = CountOf(newer, wide);
  if (older.size() != newer.size() || CountOf(older, wide) != count) return false;
  const size_t stride = StrideOf(newer, count);
  if (stride == 0) return false;
  for (size_t at = kHead; at + kCodeSize <= newer.size(); at += stride)
    if (memcmp(older.data() + at, newer.data() + at, kCodeSize) != 0) return false;
  return true;
}

bool CanBeAnswer(const uint8_t* data, size_t size) {
  constexpr size_t kRequestHead = 16;
  if (!data || size < kRequestHead) return false;
  uint16_t type;
  memcpy(&type, data, 2);
  return type >= 0x0100 && type <= 0x8FFF;
}

bool FoldAnswer(std::vector<uint8_t>& older, const std::vector<uint8_t>& newer, const std::set<std::string>& between,
                bool anythingBetween) {
  if (!SameRequest(older, newer)) return false;
  switch (Read<uint16_t>(newer, 0)) {
    case PACKET_SORTED_PAGE:
      if (anythingBetween) return false;
      older = newer;
      return true;
    case PACKET_QUOTES:
    case PACKET_QUOTE_PUSH:
      // Merging records by an even split mixed the records of real answers: only the same
      // request's state of the same stocks, with nothing between, takes the older one's place.
      // Pushes of one request carry other stocks each time, whose newest prices must not go with
      // the older push.
      if (anythingBetween || !between.empty() || !IsNewerStateOfSameStocks(older, newer)) return false;
      older = newer;
      return true;
    default:
      return false;
  }
}

}  // namespace companions
