#pragma once
// The markets the quote server sends at login, and the InitDat code lists that keep them between
// runs: "<market type in decimal>.int" in the InitDat folder.
#include "market/StockList.h"

// Told of each stored record; returning 0 stops the store.
class CMarketProgress {
 public:
  virtual ~CMarketProgress() = default;
  virtual int OnRecord(int index, int count, BOOL first, LPCSTR text) = 0;
};

// Stores one server market block of `size` bytes (its stock types and m stock records). 1 stored,
// 0 rejected (a block that does not fit in its bytes is rejected whole).
int ApplyServerMarketInfo(const BYTE* block, int size, int stockCount, CStockList** listOut,
                          CMarketProgress* progress, BOOL keepVolume);
// Bytes a server market block takes, or -1 when its head or counts do not fit in `size` bytes.
int GetServerMarketBlockSize(const BYTE* block, int size);

int ReadCodeListFile(CStockList* list);
int WriteCodeListFile(CStockList* list);
int WriteCodeListOfType(WORD type);
// Reads every "*.int" of the folder (the InitDat folder when empty). Returns 0.
int LoadCodeListFiles(LPCSTR folder = "");
// "<folder><type>.<extension>" in the InitDat folder, or the FenshiDat folder when asked.
CString GetMarketFileName(const CStockList* list, LPCSTR extension, BOOL fenshi = FALSE);
// Deletes the market's "fen" file when it belongs to another trading date. Always 1.
int DeleteStaleMassFile(const CStockList* list);
