// The chart host's stock list, period stepping, background and information request.
#include <cstring>

#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/QvViewObjData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "foundation/InfoRequests.h"
#include "market/Records.h"
#include "mfc/DC.h"
#include "mfc/WinApp.h"
#include "win32/Mbstring.h"

namespace {
// One set for all hosts. FillBackground takes any non-zero solid as a plain fill, so the initial
// -1 means no gradient until SetBackgroundGradient stores 0.
struct BackgroundSettings {
  int direction = 1;
  float start = 0.0f;
  float end = 220.0f;
  int solid = -1;
};
BackgroundSettings g_background;

// Last match wins, as the list is scanned whole.
SHORT FindItemInStockList(CPtrArray* list, INT_PTR count, const StockItemInfo* item, SHORT position) {
  // Bounded by the list as well as by count, as a collected count may differ from the list's size.
  // Without a match the position passed in comes back.
  for (INT_PTR i = 0; i < count && i < list->GetSize(); ++i) {
    const CStockInfo* s = static_cast<const CStockInfo*>(list->GetAt(i));
    if (s && IsSameCodeText(s->m_code.szCode, item->code.szCode))
      position = (SHORT)i;
  }
  return position;
}
}  // namespace

// Creates the list on first use and empties it while no position is set. The host keeps ownership
// of the returned list.
CPtrArray* CQvViewObj::GetStockList() {
  if (!m_pStockList) m_pStockList = new CPtrArray;
  if (m_nStockPos == -1) m_pStockList->RemoveAll();
  return m_pStockList;
}

int CQvViewObj::SetStockList(const StockItemInfo* item, CPtrArray* source, SHORT position) {
  if (m_pStockList) {
    // Passing the host's own list changes nothing, not even the position; clearing it first would
    // destroy the source.
    if (m_pStockList == source) return m_nStockPos;
    m_pStockList->RemoveAll();
  } else {
    m_pStockList = new CPtrArray;
  }
  m_nStockPos = position;
  if (!item) return 0;
  if (source && source->GetSize() > 0) {
    m_pStockList->Copy(*source);
    // A position given with a source list is taken as it is; -1 asks for a search by code.
    if (m_nStockPos != -1) return m_nStockPos;
    m_nStockPos = FindItemInStockList(m_pStockList, m_pStockList->GetSize(), item, m_nStockPos);
    return m_nStockPos;
  }
  StockItemInfo copy = *item;
  // Set on a copy, so the caller's flags survive the query.
  copy.flags = 0x100;
  int count = DataCollectScope(GetDataObject(), &copy, m_pStockList);
  if (count < 1) return m_nStockPos;
  // Here the search runs even with a position given, which serves only as the fallback: position 3
  // becomes 7 if the code is found at 7, and else stays 3.
  m_nStockPos = FindItemInStockList(m_pStockList, count, item, m_nStockPos);
  return m_nStockPos;
}

CStockInfo* CQvViewObj::StepStock(CStockInfo* stock, BYTE forward) {
  if (m_pStockList && m_nStockPos != -1 && m_pStockList->GetSize() > 0) {
    int n = (int)m_pStockList->GetSize();
    int pos = m_nStockPos;
    // Brings a position past the end back into the list before stepping. With five stocks, 9
    // becomes 4, and a forward step then wraps to 0; a backward step from 0 goes to 4.
    if (pos >= n) pos = n - 1;
    pos = forward ? (pos + 1 >= n ? 0 : pos + 1) : (pos - 1 < 0 ? n - 1 : pos - 1);
    m_nStockPos = (SHORT)pos;
    return static_cast<CStockInfo*>(m_pStockList->GetAt(pos));
  }
  if (!stock) return nullptr;
  CString code(stock->m_code.szCode, 6);
  return DataStepStock(GetDataObject(), code, stock->m_code.wMarketType, forward);
}

int CQvViewObj::AppendCurrentStock(CPtrArray* array, INT_PTR) {
  if (!array) return 0;
  if (CStockInfo* stock = GetStock()) array->Add(stock);
  return (int)array->GetSize();
}

void CQvViewObj::FreeStockList() {
  delete m_pStockList;
  m_pStockList = nullptr;
}

SHORT CQvViewObj::SetPeriod(SHORT period) {
  DWORD old = m_item.flags;
  // The third byte becomes 3, or the whole upper half 1 while the manager is shown. Old flags
  // 0x12340106 with period 5 give 0x12030005, and the method returns 0x0100, the second byte of
  // the old value.
  DWORD upper = IsRightManagerShown() ? 1 : (((old >> 16) & 0xFF00) | 3);
  m_item.flags = upper * 65536 + (WORD)period;
  return (SHORT)(old & 0xFF00);
}

BYTE CQvViewObj::GetPeriod() { return (BYTE)(m_item.flags & 0xFF); }

int CQvViewObj::NextPeriodIndex(SHORT value) {
  // -1 stands for the current period. Values from 1 to 9 step in a ring, so 9 leads to 1; one
  // outside that range gives 6.
  int v = value == -1 ? GetPeriod() : value;
  if (v < 1 || v > 9) return 6;
  return v == 9 ? 1 : v + 1;
}

int CQvViewObj::PrevPeriodIndex(SHORT value) {
  int v = value == -1 ? GetPeriod() : value;
  if (v < 1 || v > 9) return 6;
  return v == 1 ? 9 : v - 1;
}

void CQvViewObj::FillBackground(CDC* dc, RECT rect) {
  if (!dc || dc->IsPrinting()) return;
  // An empty rectangle stands for the whole client area.
  if (IsRectEmpty(&rect)) GetClientArea(&rect);
  if (g_background.solid) {
    HBRUSH brush = CreateSolidBrush(GetBackgroundColor());
    UnrealizeObject(brush);
    ::FillRect(dc->m_hDC, &rect, brush);
    DeleteObject(brush);
    return;
  }
  DrawChartGradient(dc, rect, g_background.direction, g_background.start, (int)g_background.end);
}

// -1 leaves a setting as it is, so solid cannot be set back to -1. Fractions are kept in memory
// but cut in the profile: a start of 12.7 is stored as 12.
void CQvViewObj::SetBackgroundGradient(int direction, float start, float end, int solid) {
  CWinApp* app = AfxGetApp();
  if (direction != -1) {
    g_background.direction = direction;
    if (app) app->WriteProfileInt("ColorJJ", "nWay", direction);
  }
  if (start != -1.0f) {
    g_background.start = start;
    if (app) app->WriteProfileInt("ColorJJ", "StartColor", (int)start);
  }
  if (end != -1.0f) {
    g_background.end = end;
    if (app) app->WriteProfileInt("ColorJJ", "EndColor", (int)end);
  }
  if (solid != -1) {
    g_background.solid = solid;
    if (app) app->WriteProfileInt("ColorJJ", "bBKColor", solid);
  }
}

void CQvViewObj::GetBackgroundGradient(int* direction, float* start, float* end, int* solid) {
  if (direction) *direction = g_background.direction;
  if (start) *start = g_background.start;
  if (end) *end = g_background.end;
  if (solid) *solid = g_background.solid;
}

int CQvViewObj::GetBackgroundSolid() { return g_background.solid; }

COLORREF CQvViewObj::GetBackgroundColor() { return GetChartBackgroundColor(); }

void CQvViewObj::MakeInfoRequest(CStockInfo** holder, INT_PTR, int argument, int category, CPtrArray* packets,
                                 CArray<SHORT, SHORT>* lengths) {
  if (!holder || !*holder || !packets || !lengths) return;
  LPCSTR key = "";
  switch (category) {
    case 105: key = "%s盘后资讯路径"; break;
    case 96: key = "%s分时资讯路径"; break;
    case 80: key = "%sF10资讯路径"; break;
    case 130: key = "%s报表资讯路径"; break;
  }
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(&(*holder)->m_code, (BYTE)argument, &length, 0x502, key, GetRequesterId(this),
                                  nullptr, "", "", "infopath.ini");
  // The length is tested as a signed value, so one above 32767 turns negative and the packet is
  // freed instead of added.
  if (packet && (SHORT)length > 0) {
    // The two arrays are filled together, so a packet and its length have the same index if they
    // started level. The packet is not freed here once added; whoever empties the array has to do
    // it.
    packets->Add(packet);
    lengths->Add((SHORT)length);
  } else {
    delete[] packet;
  }
}
