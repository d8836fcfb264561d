#pragma once
// The day K-line request the tests send to the store and to the quote server.
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"

inline KLineRequest DayKLineRequest(const CodeInfo& code, int want, BYTE serial = 9, DWORD requester = 0xBEEF) {
  KLineRequest r{};
  r.head.wType = PACKET_KLINE;
  r.head.bySerial = serial;
  r.head.dwRequester = requester;
  r.head.code = code;
  r.nCount = 3;
  r.block.nMultiplier = 1;
  r.block.wWantCount = (WORD)want;
  r.block.wPeriodCode = PERIOD_DAY;
  r.block.code = code;
  return r;
}
