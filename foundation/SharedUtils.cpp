/*
 * Gathers mostly stateless helpers for quotes, packed records, comparisons, memory blocks and
 * window geometry. The mask routines share one layout rule, fields packed in ascending bit order,
 * and the two that size fields must agree on the width of bit 6. The minimum and maximum overloads
 * all run through PickOfValues. FollowSnappedWindow takes the same side codes that
 * SnapWindowToSide returns, so a caller keeps that result to move the follower later.
 */
#include "foundation/SharedUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/GdiTable.h"
#include "foundation/ProgramPaths.h"

// The first band whose upper bound is not below the price wins, so the bands must stay in
// ascending order. A price of 3 passes over 0.25, 0.5 and 2 and takes 0.025 from the band up to 5;
// exactly 2 still takes 0.01.
float GetPriceStep(float price, WORD stockType) {
  if ((stockType & 0xF) == 3) return 0.05f;
  static const struct {
    float upTo, step;
  } bands[] = {{0.25f, 0.001f}, {0.5f, 0.005f}, {2, 0.01f},   {5, 0.025f},   {30, 0.05f},
               {50, 0.1f},      {100, 0.25f},   {200, 0.5f},  {1000, 1.0f},  {9995, 2.5f}};
  for (const auto& b : bands)
    if (price <= b.upTo) return b.step;
  return 0.001f;
}

CString GetPositionChangeText(int v, int d, BOOL buyerInitiated) {
  // Any two ints of a station: the sum in 64 bits.
  if ((long long)v + d == 0) return "双平仓";
  if (v == d) return "双开仓";
  if (d == 0) return "换手";
  if (d < 0) return buyerInitiated ? "空平仓" : "多平仓";
  return buyerInitiated ? "多开仓" : "空开仓";
}

int GetQuoteFieldSlot(int id) {
  switch (id) {
    case 10048: return 0;
    case 10053: return 1;
    case 10054: return 2;
    case 10049: return 3;
    case 10051: return 4;
    case 10067: return 5;
    case 10055: case 10061: case 10102: return 6;
    case 10062: case 10103: return 7;
    case 10056: case 10063: case 10112: return 16;
    case 10064: case 10113: return 17;
    case 10126: case 10127: return 27;
  }
  // Two runs of eight ids map in step: 10104..10111 to 8..15 and 10114..10121 to 18..25, leaving
  // 16 and 17 to the cases above.
  if (id >= 10104 && id <= 10111) return 8 + (id - 10104);
  if (id >= 10114 && id <= 10121) return 18 + (id - 10114);
  return -1;
}

// Values are packed without gaps, but each lands at the index of its bit; entries of clear bits
// are left untouched, so callers preset them. With mainMask 0x5 and extraMask 0x2, offset 8 goes
// to mainValues[0], 12 to mainValues[2], 16 to extraValues[1], and the result is record + 20. The
// record must hold 8 bytes plus 4 per bit used, and the arrays 28 and 6 ints.
const BYTE* UnpackMaskedValues(const BYTE* record, DWORD mainMask, DWORD extraMask, int* mainValues,
                               int* extraValues, int* head) {
  if (!record || !mainValues || !extraValues) return nullptr;
  const BYTE* p = record;
  if (head) std::memcpy(head, p, 8);
  // The 8 head bytes are stepped over even when the caller does not want them.
  p += 8;
  for (int bit = 0; bit < 28; ++bit)
    if (mainMask & (1u << bit)) {
      std::memcpy(&mainValues[bit], p, 4);
      p += 4;
    }
  for (int bit = 0; bit < 6; ++bit)
    if (extraMask & (1u << bit)) {
      std::memcpy(&extraValues[bit], p, 4);
      p += 4;
    }
  return p;
}

// Mask 0x41 has bits 0 and 6 set and gives 4 + 8 = 12.
int SumFieldMaskSize(DWORD mask) {
  int size = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) size += bit == 6 ? 8 : 4;
  return size;
}

// The mask array must end with 0 or 0xFFFFFFFF, since nothing else stops the loop. Masks {0x41,
// 0x1, 0} from offset 10 give key 0 at 10, key 6 at 14 and, after its 8 bytes, key 32 at 22. The
// result argument is only handed back, to tell success from the 0 of an empty list.
int BuildFieldOffsetMap(CMap<WORD, WORD, int, int>& offsets, int startOffset, int result,
                        const DWORD* masks) {
  offsets.RemoveAll();
  if (!masks || masks[0] == 0 || masks[0] == 0xFFFFFFFFu) return 0;
  int offset = startOffset;
  for (int m = 0; masks[m] != 0 && masks[m] != 0xFFFFFFFFu; ++m)
    for (int bit = 0; bit < 32; ++bit)
      if (masks[m] & (1u << bit)) {
        offsets.SetAt((WORD)(m * 32 + bit), offset);
        offset += bit == 6 ? 8 : 4;
      }
  return result;
}

// Percentages are signed: price 20 with 10 and -10 gives 22 and 18.
void PriceLimitsFromPercent(double price, double percentA, double percentB, double& limitA,
                            double& limitB) {
  limitA = price * (1 + percentA * 0.01);
  limitB = price * (1 + percentB * 0.01);
}

BOOL WriteBytesToFile(LPCSTR path, const void* data, int count) {
  if (!path || !data || count <= 0) return FALSE;
  return WriteFileWhole(path, data, (size_t)count);
}

// Counts from 0; a negative n yields the head, and an n past the end yields null.
ItemNode* GetNthListItem(ItemNode* head, int n) {
  ItemNode* node = head;
  while (node && n-- > 0) node = node->pNext;
  return node;
}

// The list owns its chains: nodes must come from new, and each chain must end in a null pNext.
CItemList::~CItemList() {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    ItemNode* node = (ItemNode*)m_items[i];
    while (node) {
      ItemNode* next = node->pNext;
      delete node;
      node = next;
    }
  }
  m_items.RemoveAll();
}

ItemNode* CItemList::AddNew() {
  ItemNode* head = new ItemNode;
  ItemNode* tail = head;
  for (int i = 0; i < 3; ++i) tail = tail->pNext = new ItemNode;
  m_items.Add(head);
  return head;
}

void* CGlobalBuffer::Allocate(int size) {
  // The old block goes first, even when size is not positive, so pointers from an earlier call end
  // here. The new block stays locked, which keeps the returned address valid until it is freed.
  FreeGlobalHandle();
  if (size <= 0) return nullptr;
  m_hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
  return m_hGlobal ? GlobalLock(m_hGlobal) : nullptr;
}

void CGlobalBuffer::FreeGlobalHandle() {
  if (!m_hGlobal) return;
  GlobalUnlock(m_hGlobal);
  GlobalFree(m_hGlobal);
  m_hGlobal = NULL;
}

CString GetRegisteredFolderIfHooked(DWORD id) {
  if (!GetGdiTable().m_pHook) return CString();
  return GetRegisteredFolder(id);
}

LRESULT SendNoticeRecord(HWND hWnd, UINT msg, int a, int b, int c) {
  if (!hWnd || !::IsWindow(hWnd)) return 0;
  BYTE record[30] = {};
  const short kind = 3;
  const int values[4] = {0, a, b, c};
  // Packed by hand: kind at 0, a zero at 2, a at 6, b at 10, c at 14, and zeros from 18 on. The
  // record lives on this stack, so it must be sent and not posted, and a receiver must copy what
  // it keeps.
  std::memcpy(record, &kind, 2);
  std::memcpy(record + 2, values, sizeof values);
  return ::SendMessage(hWnd, msg, (WPARAM)msg, (LPARAM)record);
}

namespace {
template <typename T>
bool IsNoDataMarker(T v) {
  // Compared as double so one test serves each type; a short cannot reach either marker.
  return (double)v == 2147483647.0 || (double)v == -2147483648.0;
}

// Walks a null-ended pointer list; 0 for an empty list or at the first no-data marker.
template <typename T, typename Better>
T PickOfValues(const T* const* values, Better better) {
  if (!values || !values[0]) return 0;
  T pick = *values[0];
  // Starts at 0 again so that the first value is also tested for the marker.
  for (int i = 0; values[i]; ++i) {
    if (IsNoDataMarker(*values[i])) return 0;
    if (better(*values[i], pick)) pick = *values[i];
  }
  return pick;
}

// Compares instead of subtracting, which could overflow for ints far apart.
template <typename T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// True when text begins with the field's characters (the field ends at n bytes or its NUL).
bool StartsWithField(LPCSTR text, const BYTE* field, int n) {
  int len = 0;
  while (len < n && field[len]) ++len;
  // An empty field must not match: strncmp over zero characters reports equality.
  return len > 0 && std::strncmp(text, (const char*)field, len) == 0;
}
}  // namespace

double MinOfValues(const double* const* v) { return PickOfValues(v, [](double a, double b) { return a < b; }); }
double MaxOfValues(const double* const* v) { return PickOfValues(v, [](double a, double b) { return a > b; }); }
int MinOfValues(const int* const* v) { return PickOfValues(v, [](int a, int b) { return a < b; }); }
int MaxOfValues(const int* const* v) { return PickOfValues(v, [](int a, int b) { return a > b; }); }
short MinOfValues(const short* const* v) { return PickOfValues(v, [](short a, short b) { return a < b; }); }
short MaxOfValues(const short* const* v) { return PickOfValues(v, [](short a, short b) { return a > b; }); }

int CompareTypedFields(const void* a, const void* b, int kind, int length) {
  // A null sorts before a non-null, and two nulls are equal.
  if (!a || !b) return ThreeWay(a != nullptr, b != nullptr);
  switch (kind) {
    case FIELD_TEXT: {
      int c = std::strncmp((const char*)a, (const char*)b, length > 0 ? (size_t)length : 0);
      return ThreeWay(c, 0);
    }
    case FIELD_REAL: {
      double x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      return ThreeWay(x, y);
    }
    case FIELD_INT16: {
      short x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      return ThreeWay(x, y);
    }
    case FIELD_INT32: {
      int x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      return ThreeWay(x, y);
    }
  }
  return 0;
}

// The record must span 18 bytes: fields of 6, 8 and 4 at offsets 0, 6 and 14. Text may run on past
// a field, so "600000.SH" matches a field "600000".
BOOL MatchCodeFields(LPCSTR text, const BYTE* record) {
  if (!text || !record) return FALSE;
  return StartsWithField(text, record, 6) || StartsWithField(text, record + 6, 8) ||
         StartsWithField(text, record + 14, 4);
}

BOOL StockTextEquals(LPCSTR a, LPCSTR b) {
  if (!a || !b) return a == b;
  return _stricmp(a, b) == 0;
}

// A side counts only if the rectangles overlap along it; INT_MAX rules out the others. On equal
// gaps the earlier candidate wins, as the comparison is strict. With rc.right at 95 and
// anchor.left at 100 the gap is 5, and snapping left shifts rc by +5.
int SnapWindowToSide(CRect& rc, const CRect& anchor) {
  const bool overlapsVertically = rc.top < anchor.bottom && rc.bottom > anchor.top;
  const bool overlapsHorizontally = rc.left < anchor.right && rc.right > anchor.left;
  struct Candidate {
    int side, gap;
  } candidates[] = {
      {SNAP_LEFT, overlapsVertically ? abs(rc.right - anchor.left) : INT_MAX},
      {SNAP_RIGHT, overlapsVertically ? abs(rc.left - anchor.right) : INT_MAX},
      {SNAP_TOP, overlapsHorizontally ? abs(rc.bottom - anchor.top) : INT_MAX},
      {SNAP_BOTTOM, overlapsHorizontally ? abs(rc.top - anchor.bottom) : INT_MAX},
  };
  const Candidate* best = nullptr;
  for (const Candidate& c : candidates)
    if (c.gap <= SNAP_DISTANCE && (!best || c.gap < best->gap)) best = &c;
  if (!best) return SNAP_NONE;
  switch (best->side) {
    case SNAP_LEFT: rc.OffsetRect(anchor.left - rc.right, 0); break;
    case SNAP_RIGHT: rc.OffsetRect(anchor.right - rc.left, 0); break;
    case SNAP_TOP: rc.OffsetRect(0, anchor.top - rc.bottom); break;
    case SNAP_BOTTOM: rc.OffsetRect(0, anchor.bottom - rc.top); break;
  }
  return best->side;
}

// Across the snapped side the follower is placed against the anchor's new edge, so it still
// touches after a resize; along the side it shifts with the anchor's corner. Snapped right, an
// anchor growing from right edge 300 to 350 moves the follower by 50 although its corner stayed.
void FollowSnappedWindow(CRect& follower, const CRect& oldAnchor, const CRect& anchor, int side) {
  switch (side) {
    case SNAP_LEFT:
      follower.OffsetRect(anchor.left - follower.right, anchor.top - oldAnchor.top);
      break;
    case SNAP_RIGHT:
      follower.OffsetRect(anchor.right - follower.left, anchor.top - oldAnchor.top);
      break;
    case SNAP_TOP:
      follower.OffsetRect(anchor.left - oldAnchor.left, anchor.top - follower.bottom);
      break;
    case SNAP_BOTTOM:
      follower.OffsetRect(anchor.left - oldAnchor.left, anchor.bottom - follower.top);
      break;
  }
}

void DrawArrowTriangle(CDC* pDC, const CRect& rc, int direction, COLORREF color) {
  if (!pDC || rc.IsRectEmpty()) return;
  // A 20 by 12 rectangle gives half = 6: a base of 12 and a depth of 6 around the centre.
  const int half = std::min(rc.Width(), rc.Height()) / 2;
  const CPoint c = rc.CenterPoint();
  POINT pts[3];
  switch (direction) {
    case 0: pts[0] = {c.x - half / 2, c.y}; pts[1] = {c.x + half / 2, c.y - half}; pts[2] = {c.x + half / 2, c.y + half}; break;
    case 1: pts[0] = {c.x + half / 2, c.y}; pts[1] = {c.x - half / 2, c.y - half}; pts[2] = {c.x - half / 2, c.y + half}; break;
    case 2: pts[0] = {c.x, c.y - half / 2}; pts[1] = {c.x - half, c.y + half / 2}; pts[2] = {c.x + half, c.y + half / 2}; break;
    default: pts[0] = {c.x, c.y + half / 2}; pts[1] = {c.x - half, c.y - half / 2}; pts[2] = {c.x + half, c.y - half / 2}; break;
  }
  CBrush brush(color);
  CPen pen(PS_SOLID, 1, color);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  CPen* oldPen = pDC->SelectObject(&pen);
  pDC->Polygon(pts, 3);
  // The old objects go back before brush and pen are destroyed, as a GDI object must not be
  // deleted while selected.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}

BOOL ReadFileStatusRecord(LPCSTR path, CFileStatus& status) {
  return path && *path && CFile::GetStatus(path, status);
}
