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

// The library's own helpers, kept for callers outside the program.

// Folder registered under id, or an empty string while the shared GDI table carries no hook.
CString GetRegisteredFolderIfHooked(DWORD id);
// Sends msg (also as wParam) with a 30-byte notice record: int16 3, int32 0, a, b, c, zeros.
// The window's result; 0 for no window.
LRESULT SendNoticeRecord(HWND hWnd, UINT msg, int a, int b, int c);

// Smallest or largest of the values a null-ended pointer list points at; 0 as soon as one is a
// no-data marker of the quote records (0x7FFFFFFF, 0x80000000), or for an empty list.
double MinOfValues(const double* const* values);
double MaxOfValues(const double* const* values);
int MinOfValues(const int* const* values);
int MaxOfValues(const int* const* values);
short MinOfValues(const short* const* values);
short MaxOfValues(const short* const* values);

enum TypedFieldKind { FIELD_TEXT = 0, FIELD_REAL = 1, FIELD_INT16 = 2, FIELD_INT32 = 3 };
// Three-way comparison (-1, 0, 1) of two fields of one kind; texts up to length bytes.
int CompareTypedFields(const void* a, const void* b, int kind, int length);
// True when text starts with the record's first 6 bytes, its next 8 or its next 4 (NUL ends a field).
BOOL MatchCodeFields(LPCSTR text, const BYTE* record);
// Equality of two texts ignoring case; two nulls are equal.
BOOL StockTextEquals(LPCSTR a, LPCSTR b);

// Sides a window can be snapped to, of the other window.
enum SnapSide { SNAP_NONE = 0, SNAP_LEFT, SNAP_RIGHT, SNAP_TOP, SNAP_BOTTOM };
constexpr int SNAP_DISTANCE = 15;
// Moves rc flush against the nearest side of anchor when within SNAP_DISTANCE of it and the two
// overlap along that side; the side snapped to, or SNAP_NONE.
int SnapWindowToSide(CRect& rc, const CRect& anchor);
// Keeps follower flush against side of anchor after the anchor moved; its offset along the side stays.
void FollowSnappedWindow(CRect& follower, const CRect& oldAnchor, const CRect& anchor, int side);
// A filled triangle pointing left (0), right (1), up (2) or down (3), centred in rc.
void DrawArrowTriangle(CDC* pDC, const CRect& rc, int direction, COLORREF color);
// The file's status (size, times, attributes); FALSE when it cannot be read.
BOOL ReadFileStatusRecord(LPCSTR path, CFileStatus& status);
