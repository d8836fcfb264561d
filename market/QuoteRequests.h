#pragma once
// The real-time quote request (0x0201) for a list of stocks: the pages that show single stocks
// (K-line, order bar, screening results) ask for their quotes with it, and the server answers
// with a record per stock, then keeps pushing them (0x0A01) while the requester is around.
#include "market/Records.h"
#include "mfc/Collections.h"

// Largest list the request carries: its length must fit the 16-bit length field.
constexpr int MAX_REALTIME_REQUEST_STOCKS = (0x7FFF - 20) / 8;

// Packet of 20 + 8n bytes (caller frees with delete[]) for the n entries of `stocks` (CStockInfo*):
// type 0x0201, the serial, the requester, the code of the only stock at 8 when n is 1, n at 16,
// then each stock's code in list order (a null entry leaves its slot zero). Every listed stock goes
// to stocksOut. Null with length 0 for an empty or missing list, or one longer than the request holds.
BYTE* BuildRealtimeRequest(const CPtrArray* stocks, int serial, SHORT* length, DWORD requester, CPtrArray* stocksOut);
