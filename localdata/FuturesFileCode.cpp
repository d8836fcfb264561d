/*
 * Holds one process-wide function that maps a futures contract to the code of its files, and
 * applies it for callers. The atomics let binding and lookup happen on different threads.
 */
#include "localdata/FuturesFileCode.h"

#include <atomic>

#include "foundation/RunLog.h"

namespace {

std::atomic<FuturesFileCodeMap> g_futuresFileCodeMap{nullptr};
std::atomic<bool> g_unboundLogged{false};

}  // namespace

void SetFuturesFileCodeMap(FuturesFileCodeMap map) { g_futuresFileCodeMap = map; }
FuturesFileCodeMap GetFuturesFileCodeMap() { return g_futuresFileCodeMap; }

bool MapFuturesFileCode(const CodeInfo& code, CodeInfo* fileCode) {
  if ((code.wMarketType & 0xF000) != 0x4000 || fileCode == nullptr) return false;
  // Read once, so the null test and the call use the same pointer.
  const FuturesFileCodeMap map = g_futuresFileCodeMap;
  if (map == nullptr) {
    // Said once: contracts then read and write the files of their own codes.
    if (!g_unboundLogged.exchange(true)) WriteRunLog("期货文件代码:未绑定,合约使用自身代码");
    return false;
  }
  // Filled apart, so a refused mapping leaves fileCode untouched.
  CodeInfo mapped{};
  if (!map(code, &mapped)) return false;
  *fileCode = mapped;
  return true;
}
