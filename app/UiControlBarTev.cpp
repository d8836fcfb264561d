/*
 * Adapts the docking framework's control bar: child layout is routed to one overridable method,
 * background erasing bypasses the framework's bar class, and the fixed size comes from an
 * overridable default. CreateInFrame builds a bar and records it by id, which is how FindInMap
 * gets it back. The market record lookup at the end is independent of the bars.
 */
#include "app/UiControlBarTev.h"

#include "foundation/CodeInfo.h"

IMPLEMENT_DYNCREATE(CUiControlBarTev, CUiControlBar)

BEGIN_MESSAGE_MAP(CUiControlBarTev, CUiControlBar)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CUiControlBarTev::OnCreate(LPCREATESTRUCT cs) { return CUiControlBar::OnCreate(cs) == -1 ? -1 : 0; }

void CUiControlBarTev::RepositionSingleChild(int, int, bool) { RecalcLayout(); }

LRESULT CUiControlBarTev::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return CControlBar::WindowProc(message, wParam, lParam);
  return CUiControlBar::WindowProc(message, wParam, lParam);
}

CSize CUiControlBarTev::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CSize size;
  GetDefaultSize(size);
  // With the default 200 by 200, a stretched horizontal bar asks for 32767 by 200 and a vertical
  // one for 200 by 32767.
  if (stretch) return CSize(horizontal ? 32767 : size.cx, horizontal ? size.cy : 32767);
  return size;
}

CSize CUiControlBarTev::CalcDynamicLayout(int length, DWORD mode) {
  // Outside any dock bar (a floating bar lies in its mini frame's dock bar).
  if (m_pDockBar == nullptr && length < 0 && (mode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
  return CUiControlBar::CalcDynamicLayout(length, mode);
}

BOOL CUiControlBarTev::CreateInFrame(CFrameWnd* frame, CMapWordToPtr* map, WORD id, DWORD style, DWORD dockStyle) {
  if (frame == nullptr || map == nullptr) return FALSE;
  CSize size;
  GetDefaultSize(size);
  // Only the CBRS_ALL bits of the style get through, so other window style bits from the caller
  // have no effect.
  if (!CUiControlBar::Create("", frame, id, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (style & CBRS_ALL))) return FALSE;
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  EnableDocking(dockStyle);
  frame->RemoveControlBar(this);
  map->SetAt(id, this);
  return TRUE;
}

CWnd* CUiControlBarTev::FindInMap(CMapWordToPtr* map, WORD id) {
  void* existing = nullptr;
  if (map && map->Lookup(id, existing) && existing && ::IsWindow(AfxHwndOf((CWnd*)existing))) return (CWnd*)existing;
  return nullptr;
}

BYTE* GetMarketRecordField(const CodeInfo* code, BYTE* base) {
  if (code == nullptr) return nullptr;
  const WORD type = code->wMarketType;
  switch (type & 0xF000) {
    // The top four bits pick the class. Type 0x1100 is an exchange index and gives base + 80;
    // 0x1101 is not and gives base + 112.
    case 0x1000: return base + (IsExchangeIndexType(type) ? 80 : 112);
    case 0x2000: return base + 108;
    case 0x4000:
    case 0x5000: return base + 96;
    case 0x8000: return base + 24;
    default: return nullptr;
  }
}
