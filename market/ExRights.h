#pragma once
// Ex-rights events per code ("default.PWR", or a downloaded "exright.dat" that replaces it), and
// the forward and backward adjustment of K-line records on them.
#include "market/Records.h"

typedef CTypedPtrArray<CPtrArray, ExRightsItem*> CExRightsList;

// Loads a file (the default when empty; another file also replaces the default) and gives the
// number of codes; naming the default file writes the map to it instead (0).
int LoadExRights(LPCSTR path = "");
// The code's list, created empty for a code without events; null for a null code or no map.
CExRightsList* GetExRightsList(const CodeInfo* code);
// Copies the item pointers (still owned by the map) into the list; the item count.
int GetExRights(const CodeInfo* code, CExRightsList& out);
int FreeExRightsMap(BOOL deleteMap);
// A new event of the file kind, its factor and cash term worked out from the four values.
ExRightsItem* NewExRightsItem(int day, float bonus, float rights, float price, float cash);

enum : int { EXRIGHTS_FORWARD = 0x20000, EXRIGHTS_BACKWARD = 0x40000 };

// Keeps the event of a marked K-line record; the record's item chain belongs to the local store.
class CExRightsMarker {
 public:
  virtual ~CExRightsMarker() = default;
  virtual void SetEvent(int* record, ExRightsItem* item) = 0;
  virtual void ClearEvent(int* record) = 0;
};

// A K-line record is ten 32-bit slots: day or minute stamp, open, high, low, close, amount,
// volume, a further price, flags, the event chain.
constexpr int KLINE_SLOTS = 10;
int ApplyExRightsToKLines(int* record, const CExRightsList* items, int mode, int priceUnit, CExRightsMarker* marker);
// Over count consecutive records; -1 for no records, no code, mode 0 or no list.
int ApplyExRightsToRecords(int* records, int count, const CodeInfo* code, int mode);
