#include "companions/RecvSend/AnswerFolding.h"

#include <cstring>
#include <set>
#include <string>

namespace companions {
namespace {

// Answer types whose re-sent state the transport folds (the rest pass one by one).
constexpr uint16_t kQuoteAnswer = 0x0201;   // records of stocks, 16-bit count
constexpr uint16_t kSortedAnswer = 0x0203;  // one ranked page: the newest is the page
constexpr uint16_t kPushAnswer = 0x0A01;    // records of stocks, 32-bit count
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

bool MergeRecords(std::vector<uint8_t>& older, const std::vector<uint8_t>& newer, bool wide) {
  const int oldCount = CountOf(older, wide), newCount = CountOf(newer, wide);
  const size_t stride = StrideOf(older, oldCount);
  if (stride == 0 || StrideOf(newer, newCount) != stride) return false;
  std::set<std::string> renewed;
  for (int i = 0; i < newCount; ++i)
    renewed.emplace(reinterpret_cast<const char*>(newer.data() + kHead + i * stride), kCodeSize);
  std::vector<uint8_t> merged(newer.begin(), newer.begin() + kHead);
  long long count = newCount;
  for (int i = 0; i < oldCount; ++i) {
    const uint8_t* record = older.data() + kHead + i * stride;
    if (renewed.count(std::string(reinterpret_cast<const char*>(record), kCodeSize))) continue;
    merged.insert(merged.end(), record, record + stride);
    ++count;
  }
  if (count > (wide ? INT32_MAX : INT16_MAX)) return false;
  merged.insert(merged.end(), newer.begin() + kHead, newer.end());
  if (wide) {
    const int32_t n = (int32_t)count;
    memcpy(merged.data() + 16, &n, 4);
  } else {
    const int16_t n = (int16_t)count;
    memcpy(merged.data() + 16, &n, 2);
  }
  older.swap(merged);
  return true;
}

}  // namespace

bool FoldAnswer(std::vector<uint8_t>& older, const std::vector<uint8_t>& newer) {
  if (!SameRequest(older, newer)) return false;
  switch (Read<uint16_t>(newer, 0)) {
    case kSortedAnswer:
      older = newer;
      return true;
    case kQuoteAnswer:
      return MergeRecords(older, newer, false);
    case kPushAnswer:
      return MergeRecords(older, newer, true);
    default:
      return false;
  }
}

}  // namespace companions
