#pragma once
// The market intraday cache "FenshiDat\<market type>.fen": per code the last quote in the record
// payload and a block of the latest ticks and the day's minute points.
#include "localdata/CodeIndexFile.h"

class CMassDataFile : public CCodeIndexFile {
 public:
  CMassDataFile() = default;
  // Takes the list's code map and opens the market's file.
  CMassDataFile(CStockList* list, BOOL rebuild);
  ~CMassDataFile() override = default;

  // 1 at once when the list's file object is ready, else opens the market's file.
  int Attach(CStockList* list, BOOL rebuild);
  // Opens the file (when needed) and loads the directory for the list's date and codes.
  int Load(CStockList* list, BOOL rebuild);
  void OnClosed() override {}
  int IsReady(const CodeInfo* code) override;
  int GetMinDataSize() override { return TICK_RING_SIZE + 36; }
};

// The market's cache file object, made and loaded on first use; owned by the list.
CMassDataFile* GetMassDataFile(CStockList* list);
// Deletes the list's cache file object (the stock list does not know its type); with clearMap
// the code map's locators go too, so the next use loads the directory again.
void ReleaseMassDataFile(CStockList* list, BOOL clearMap = FALSE);
