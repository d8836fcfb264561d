/*
 * Builds a realtime quote request as one heap block: a 20-byte head, then 8 bytes per stock, so
 * three stocks take 44. The caller owns the block and frees it with delete[].
 */
#include "market/QuoteRequests.h"

#include <cstring>

BYTE* BuildRealtimeRequest(const CPtrArray* stocks, int serial, SHORT* length, DWORD requester, CPtrArray* stocksOut) {
  if (length) *length = 0;
  const INT_PTR n = stocks ? stocks->GetSize() : 0;
  if (n < 1 || n > MAX_REALTIME_REQUEST_STOCKS) return nullptr;
  const int size = 20 + 8 * (int)n;
  BYTE* packet = new BYTE[size]();
  RequestHeader* head = reinterpret_cast<RequestHeader*>(packet);
  head->head.wType = 0x0201;
  head->head.bySerial = (BYTE)serial;
  head->head.dwRequester = requester;
  head->nCount = (SHORT)n;
  for (INT_PTR i = 0; i < n; ++i) {
    auto* stock = static_cast<CStockInfo*>(stocks->GetAt(i));
    // A null entry keeps its zeroed slot and still counts in nCount, but is not added to
    // stocksOut.
    if (!stock) continue;
    memcpy(packet + 20 + 8 * i, &stock->m_code, sizeof(CodeInfo));
    // With several stocks the head's code stays zero, and GetConnectionClassOfRequest then reads
    // the first unit instead.
    if (n == 1) head->head.code = stock->m_code;
    if (stocksOut) stocksOut->Add(stock);
  }
  if (length) *length = (SHORT)size;
  return packet;
}
