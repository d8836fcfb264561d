#pragma once
// Short operations several subsystems share: price steps of Hong Kong style quotes, futures
// position texts, quote-field masks, item lists and movable global memory.
#include "mfc/Afx.h"

// Minimum price step at a price: 0.05 for kind 3, else by price band, 0.001 above 9995.
float GetPriceStep(float price, WORD stockType);
// "双平仓", "双开仓", "换手", "空平仓", "多平仓", "多开仓" or "空开仓".
CString GetPositionChangeText(int volume, int openInterestChange, BOOL buyerInitiated);

// Slot of a quote field id among the 28 main quote values; -1 for other ids.
int GetQuoteFieldSlot(int fieldId);
// Reads the two leading values into head (when given), then one 32-bit value per set bit of the
// main mask (bits 0..27) and of the extra mask (bits 0..5). Returns the position after the last
// value read; null when the record or an array is missing.
const BYTE* UnpackMaskedValues(const BYTE* record, DWORD mainMask, DWORD extraMask, int* mainValues,
                               int* extraValues, int* head);
// 4 bytes per selected field, 8 for the field of bit 6.
int SumFieldMaskSize(DWORD mask);

// Gives each set bit of each mask, in order, the running offset under the key
// mask index * 32 + bit; the offset grows by each field's size. masks ends with 0 or 0xFFFFFFFF.
// Returns result, or 0 when the list is empty.
int BuildFieldOffsetMap(CMap<WORD, WORD, int, int>& offsets, int startOffset, int result,
                        const DWORD* masks);

// The two prices p * (1 + a%) and p * (1 + b%).
void PriceLimitsFromPercent(double price, double percentA, double percentB, double& limitA,
                            double& limitB);
// Creates the file and writes the bytes; FALSE for a count of 0 or less or a failed write.
BOOL WriteBytesToFile(LPCSTR path, const void* data, int count);

// Item lists: chains of (payload, next) nodes kept in a pointer array.
struct ItemNode {
  void* pPayload = nullptr;
  ItemNode* pNext = nullptr;
};
// The node n steps down the chain (n = 0: the head itself); null past the end.
ItemNode* GetNthListItem(ItemNode* head, int n);

class CItemList {
public:
  CItemList() = default;
  ~CItemList();
  // A new empty node with a chain of three further empty nodes, appended to the list.
  ItemNode* AddNew();
  int GetSize() const { return (int)m_items.GetSize(); }
  ItemNode* GetAt(int i) const { return (ItemNode*)m_items[i]; }

private:
  CPtrArray m_items;
  CItemList(const CItemList&) = delete;
  CItemList& operator=(const CItemList&) = delete;
};

// Holds one movable global memory block.
class CGlobalBuffer {
public:
  CGlobalBuffer() = default;
  ~CGlobalBuffer() { FreeGlobalHandle(); }
  // Releases the held block, then for a positive size allocates a zeroed block, locked.
  void* Allocate(int size);
  void FreeGlobalHandle();
  HGLOBAL GetHandle() const { return m_hGlobal; }

private:
  HGLOBAL m_hGlobal = NULL;
  CGlobalBuffer(const CGlobalBuffer&) = delete;
  CGlobalBuffer& operator=(const CGlobalBuffer&) = delete;
};
