#pragma once
// What the request batching hands to the link: each bundle's bytes, flags and class.
#include "chartbase/RequestBatch.h"
#include "market/Records.h"

#include <cstring>
#include <vector>

struct SentBundle {
  std::vector<BYTE> bytes;
  int flags;
  int commClass;

  WORD Word(size_t at) const {
    WORD w;
    memcpy(&w, bytes.data() + at, 2);
    return w;
  }
  SHORT Parts() const { return (SHORT)Word(16); }
  // The part's bytes (its envelope included in the wrapped form).
  std::vector<BYTE> Part(int index) const {
    size_t at = 18 + 2 * Parts();
    for (int i = 0; i < index; ++i) at += (SHORT)Word(18 + 2 * i);
    size_t len = (SHORT)Word(18 + 2 * index);
    return std::vector<BYTE>(bytes.begin() + at, bytes.begin() + at + len);
  }
};

class BatchCapture {
 public:
  BatchCapture() {
    SetRequestLinkSender([this](const BYTE* b, int size, int flags, int commClass) {
      sent.push_back({std::vector<BYTE>(b, b + size), flags, commClass});
      return 1;
    });
  }
  ~BatchCapture() { SetRequestLinkSender(nullptr); }
  std::vector<SentBundle> sent;
};

// A stock record of a code, for code lists.
inline CStockInfo MakeStock(WORD market, const char* code) {
  CStockInfo s;
  s.m_code.wMarketType = market;
  memcpy(s.m_code.szCode, code, 6);
  return s;
}

// A 28-byte request of a code with the given flags byte.
inline BYTE* MakeRequest(WORD type, WORD market, const char* code, BYTE flags, SHORT* length) {
  BYTE* p = new BYTE[28]();
  memcpy(p, &type, 2);
  p[3] = flags;
  memcpy(p + 8, &market, 2);
  memcpy(p + 10, code, 6);
  *length = 28;
  return p;
}
