#pragma once
// The market intraday files seen from the rest of the store: opening a market's file, writing
// received quotes, ticks and minute points into it, and the quote snapshot of one code.
#include "localdata/MassDataFile.h"

// Opens every market's file once when the data layer starts; a market whose code table the server
// rebuilt opens its file again with rebuild set, which starts it empty.
BOOL OpenMarketMassFile(CStockList* list, BOOL rebuild);
void OpenAllMassFiles();
// The file of the code's market, made and attached on first use; FALSE for an unknown market.
BOOL OpenMarketIntradayFile(const CodeInfo* code, CMassDataFile** file);

// Bytes into the code's stored quote (payload offset 0: trade block, 24: market part).
BOOL WriteQuotePart(const CodeInfo* code, const void* data, SHORT offset, SHORT length);
// The code's data block: the tick ring, then the day's points; a new block reserves `capacity`.
BOOL WriteCodeData(const CodeInfo* code, const void* block, int length, int capacity);

// Minute points a day of the code's stock type holds (241 at least, 1441 at most), and the block
// size that reserves a whole day.
int IntradayDayPoints(const CodeInfo* code);
inline int IntradayBlockCapacity(int dayPoints) { return TICK_RING_SIZE + (int)sizeof(TrendPoint) * dayPoints; }
inline int TrendPointCount(int dataLength) { return (dataLength - TICK_RING_SIZE) / (int)sizeof(TrendPoint); }

// The code's data block and, when asked, its record; the points after the tick ring and their
// count. Null when the market, its file or the code's block is missing; a block cut short or
// shorter than the ring is refused with a run-log line. The caller frees `data`.
const TrendPoint* ReadTrendPoints(const CodeInfo* code, CDataBuffer* data, int* count,
                                  CodeIndexRecord* record = nullptr);

// Where the minute answers (0x0301 .. 0x0303, 0x060B, 0x0702 .. 0x0706) carry their quote part and
// points, and which bytes of a stored point each item holds. Serving and saving read the same table.
struct TrendItemLayout {
  WORD wType;
  int nCountAt;        // int16 item count
  int nItemsAt;
  int nItemSize;
  int nQuoteAt;        // the market part (0: none)
  int nQuoteSize;
  int nTradeAt;        // the trade block (0: none)
  struct Field {
    BYTE byPoint;      // offset in the TrendPoint
    BYTE byItem;       // offset in the item
    BYTE bySize;
  } fields[5];
};
// Null for other types.
const TrendItemLayout* FindTrendItemLayout(WORD type);

// The quote parts when given (the trade block only with the market part), then either the ticks
// (the last 18 go into the ring; the stored points stay) or the points (at most a day's; the
// stored ring stays). TRUE when the block was written.
BOOL StoreCodeIntraday(const CodeInfo* code, const void* quotePart, const void* tradeBlock, const TickItem* ticks,
                       int tickCount, const TrendPoint* points, int pointCount);
// The items of a field-mask quote answer (masks at 16 and 20, data length at 24, items from 28)
// over the stored quotes of domestic stocks; fields an item does not carry keep their values.
// FALSE when there is no data; an item cut by the answer's end ends the walk.
BOOL ApplyMaskedQuotes(const void* answer, int length);

// The process-wide snapshot of the stock's stored quote, finance values and day length; null
// when the stock is null or its quote cannot be read. Valid until the next call.
StockQuoteRecord* FillStockQuoteRecord(const CStockInfo* stock);
// The stock of the packet's code; null for market type 0 or a code no market holds (answers
// about such codes are not stored). A missing packet is logged.
CStockInfo* FindStockOrLog(const RequestHead* packet);

// Forwarders other subsystems reach the market tables' finance and ex-rights data through.
CurrentFinance* FindFinanceRecordOfCode(const CodeInfo* code, int ignored = -1);
int GetExRightsFwd(const CodeInfo* code, CTypedPtrArray<CPtrArray, ExRightsItem*>& items);
// The store's own code table (empty until a user fills it) and a lookup in it.
class CCodeHashTable& GetStoreCodeTable();
int* FindStoreCodeIndex(const CodeInfo* code);
