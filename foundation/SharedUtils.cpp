#include "foundation/SharedUtils.h"

#include <cstring>

#include "foundation/FileRoutines.h"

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
  if (id >= 10104 && id <= 10111) return 8 + (id - 10104);
  if (id >= 10114 && id <= 10121) return 18 + (id - 10114);
  return -1;
}

const BYTE* UnpackMaskedValues(const BYTE* record, DWORD mainMask, DWORD extraMask, int* mainValues,
                               int* extraValues, int* head) {
  if (!record || !mainValues || !extraValues) return nullptr;
  const BYTE* p = record;
  if (head) std::memcpy(head, p, 8);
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

int SumFieldMaskSize(DWORD mask) {
  int size = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) size += bit == 6 ? 8 : 4;
  return size;
}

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

void PriceLimitsFromPercent(double price, double percentA, double percentB, double& limitA,
                            double& limitB) {
  limitA = price * (1 + percentA * 0.01);
  limitB = price * (1 + percentB * 0.01);
}

BOOL WriteBytesToFile(LPCSTR path, const void* data, int count) {
  if (!path || !data || count <= 0) return FALSE;
  return WriteFileWhole(path, data, (size_t)count);
}

ItemNode* GetNthListItem(ItemNode* head, int n) {
  ItemNode* node = head;
  while (node && n-- > 0) node = node->pNext;
  return node;
}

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
