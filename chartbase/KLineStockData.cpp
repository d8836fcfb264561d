/*
 * Holds one stock's bars in two memory blocks, the shown bars and an optional base copy, and packs
 * times into integer stamps. SetBars, RestoreBase, AlignToDates and an append build the new block
 * before they release the old one; the other edits write in place. Aligning and inverting
 * overwrite the shown bars, so SaveBase has to run before them if RestoreBase is to bring the
 * originals back.
 */
#include "chartbase/KLineStockData.h"

#include <cmath>
#include <cstring>

#include "foundation/RecordSort.h"
#include "mfc/Time.h"
#include "mfc/Wnd.h"

// The handle is not kept: FreeGlobalBlock finds it again from the locked pointer, so pass that
// pointer back unshifted.
KLineRecord* AllocBarBlock(int n) {
  if (n <= 0) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)n * sizeof(KLineRecord));
  if (!h) return nullptr;
  KLineRecord* p = static_cast<KLineRecord*>(GlobalLock(h));
  if (!p) GlobalFree(h);
  return p;
}

void FreeGlobalBlock(void* locked) {
  if (!locked) return;
  HGLOBAL h = GlobalHandle(locked);
  GlobalUnlock(h);
  GlobalFree(h);
}

void CKLineStockData::Free() {
  FreeGlobalBlock(m_pBars);
  FreeGlobalBlock(m_pBase);
  m_pBars = m_pBase = nullptr;
  m_nCount = m_nBaseCount = 0;
}

// The code, page and figure links stay; only bars and stamps go, and the figure is told
// afterwards.
void CKLineStockData::Reset() {
  Free();
  m_nStamp1 = m_nStamp2 = m_nAfterCode = 0;
  if (m_pFigure) m_pFigure->ResetData(0, 0);
}

// A count of 0 or less empties the bars and succeeds; a failed allocation returns FALSE with the
// old bars untouched.
BOOL CKLineStockData::SetBars(const KLineRecord* bars, int n) {
  KLineRecord* block = AllocBarBlock(n);
  if (n > 0 && !block) return FALSE;
  if (block) memcpy(block, bars, (size_t)n * sizeof(KLineRecord));
  FreeGlobalBlock(m_pBars);
  m_pBars = block;
  m_nCount = block ? n : 0;
  return TRUE;
}

// With no bars, or no memory for the copy, an earlier base stays in place.
void CKLineStockData::SaveBase() {
  if (m_nCount <= 0 || !m_pBars) return;
  KLineRecord* copy = AllocBarBlock(m_nCount);
  if (!copy) return;
  memcpy(copy, m_pBars, (size_t)m_nCount * sizeof(KLineRecord));
  FreeGlobalBlock(m_pBase);
  m_pBase = copy;
  m_nBaseCount = m_nCount;
}

// The base is copied, not moved, so it can be restored again and GetBarData goes on returning it.
void CKLineStockData::RestoreBase() {
  if (!m_pBase) return;
  KLineRecord* copy = AllocBarBlock(m_nBaseCount);
  if (copy) memcpy(copy, m_pBase, (size_t)m_nBaseCount * sizeof(KLineRecord));
  FreeGlobalBlock(m_pBars);
  m_pBars = copy;
  m_nCount = copy ? m_nBaseCount : 0;
}

// The count never changes here. With 5 bars held, 3 given ones land in slots 2 to 4 after two zero
// bars, and of 8 given ones the last 5 are taken. The source must lie outside the shown block,
// which is zeroed first.
void CKLineStockData::FillRightAligned(const KLineRecord* bars, int n) {
  if (!m_pBars || m_nCount <= 0) return;
  memset(m_pBars, 0, (size_t)m_nCount * sizeof(KLineRecord));
  if (!bars || n <= 0) return;
  if (n >= m_nCount)
    memcpy(m_pBars, bars + (n - m_nCount), (size_t)m_nCount * sizeof(KLineRecord));
  else
    memcpy(m_pBars + (m_nCount - n), bars, (size_t)n * sizeof(KLineRecord));
}

void CKLineStockData::AppendOrUpdateBar(const KLineRecord* bar) {
  if (!bar) return;
  // Only the last bar is compared: an equal stamp means the same bar grew, any other stamp is
  // appended without an order check.
  if (m_nCount > 0 && m_pBars && (DWORD)m_pBars[m_nCount - 1].nTime == (DWORD)bar->nTime) {
    m_pBars[m_nCount - 1] = *bar;
    return;
  }
  KLineRecord* block = AllocBarBlock(m_nCount + 1);
  if (!block) return;
  if (m_nCount > 0) memcpy(block, m_pBars, (size_t)m_nCount * sizeof(KLineRecord));
  block[m_nCount] = *bar;
  FreeGlobalBlock(m_pBars);
  m_pBars = block;
  ++m_nCount;
}

// The result has one bar for each bar of the other stock. Own bars with stamps the other lacks are
// dropped, and a stamp missing here leaves a zeroed bar marked 0x7FFFFFFF.
void CKLineStockData::AlignToDates(const CKLineStockData* other) {
  if (!other || m_nCount <= 0 || other->m_nCount <= 0 || !m_pBars || !other->m_pBars) return;
  KLineRecord* block = AllocBarBlock(other->m_nCount);
  if (!block) return;
  // Stamps are compared unsigned: minute stamps of 2012 on are above the signed range.
  RecordSortDesc desc{reinterpret_cast<BYTE*>(m_pBars), (SHORT)sizeof(KLineRecord), 0, KEY_UINT32, 0, m_nCount - 1};
  for (int i = 0; i < other->m_nCount; ++i) {
    DWORD key = (DWORD)other->m_pBars[i].nTime;
    int at = SearchFixedRecords(&desc, &key, TRUE);
    if (at >= 0)
      block[i] = m_pBars[at];
    else
      block[i].nTime = 0x7FFFFFFF;
  }
  FreeGlobalBlock(m_pBars);
  m_pBars = block;
  m_nCount = other->m_nCount;
}

void CKLineStockData::InvertPrices(int scale) {
  for (int i = 0; i < m_nCount; ++i) {
    int* prices[] = {&m_pBars[i].nOpen, &m_pBars[i].nHigh, &m_pBars[i].nLow, &m_pBars[i].nClose};
    for (int* p : prices) {
      // This is scale squared over the price, truncated: with scale 100, a price of 800 gives 12.5
      // and is stored as 12.
      double v = (double)scale * (1.0 / ((double)*p / (double)scale));
      // Not finite (a price or scale of 0), or beyond the field: no price.
      *p = std::isfinite(v) && v > -2147483648.0 && v < 2147483648.0 ? (int)v : 0;
    }
  }
}

int CKLineStockData::IsRisingBar(int index) const {
  if (index < 0 || index >= m_nCount || !m_pBars) return 0;
  const KLineRecord& b = m_pBars[index];
  if (b.nClose > b.nOpen) return 1;
  // A bar that closes where it opened is judged by the previous close, and the first bar counts as
  // rising.
  if (b.nClose == b.nOpen) return index == 0 || b.nClose >= m_pBars[index - 1].nClose;
  return 0;
}

void CKLineStockData::RequestBars(INT_PTR a, INT_PTR b, INT_PTR c) {
  if (!m_pPage) return;
  m_pPage->ClearPendingFlag();
  m_pPage->RequestKLines(&m_code, a, b, c, 0, -1);
}

// March 5, 09:07:30 becomes 305090730: the month's leading zero is lost, and the largest value,
// 1231235959, still fits an int.
int PackTimeMMDDhhmmss(const __time64_t* time) {
  if (!time) return 0;
  CTime t(*time);
  CString text;
  text.Format("%02d%02d%02d%02d%02d", t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
  return atoi(text);
}

DWORD PackMinuteStamp(int year, int month, int day, int hour, int minute) {
  if (year <= 0) return 0;
  // The year is counted from 1990: 1995 gives 5 and 2012 gives 22, so 10:30 on March 5, 2012 packs
  // to 2203051030. From 2033 on the number passes 32 bits and the answer is 0.
  int y = year / 100 < 20 ? year % 100 % 10 : year % 100 + 10;
  CString text;
  text.Format("%02d%02d%02d%02d%02d", y, month, day, hour, minute);
  unsigned long long v = strtoull(text, nullptr, 10);
  return v > 0xFFFFFFFFull ? 0 : (DWORD)v;
}

// Undoes the year offset: 2203051030 / 10000 is 220305, plus 19900000 is 20120305.
int MinuteStampToDate(DWORD stamp) { return (int)(stamp / 10000 + 19900000); }
