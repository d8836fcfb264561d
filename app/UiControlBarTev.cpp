#include "app/UiControlBarTev.h"

#include "foundation/CodeInfo.h"

IMPLEMENT_DYNCREATE(CUiControlBarTev, CControlBar)

BEGIN_MESSAGE_MAP(CUiControlBarTev, CControlBar)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

int CUiControlBarTev::OnCreate(LPCREATESTRUCT cs) { return CControlBar::OnCreate(cs) == -1 ? -1 : 0; }

void CUiControlBarTev::OnSize(UINT, int, int) {
  Default();
  RecalcLayout();
}

CSize CUiControlBarTev::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CSize size;
  GetDefaultSize(size);
  if (stretch) return CSize(horizontal ? 32767 : size.cx, horizontal ? size.cy : 32767);
  return size;
}

BOOL CUiControlBarTev::CreateInFrame(CFrameWnd* frame, CMapWordToPtr* map, WORD id, DWORD style, DWORD dockStyle) {
  if (frame == nullptr || map == nullptr) return FALSE;
  AfxRegisterControlBarClass();
  m_dwStyle = style & CBRS_ALL;
  CSize size;
  GetDefaultSize(size);
  if (!CreateEx(0, AFX_WNDCONTROLBAR, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(CPoint(0, 0), size), frame, id))
    return FALSE;
  EnableDocking(dockStyle);
  frame->RemoveControlBar(this);
  map->SetAt(id, this);
  return TRUE;
}

CWnd* CUiControlBarTev::FindInMap(CMapWordToPtr* map, WORD id) {
  void* existing = nullptr;
  if (map && map->Lookup(id, existing) && existing && ::IsWindow(((CWnd*)existing)->GetSafeHwnd())) return (CWnd*)existing;
  return nullptr;
}

BYTE* GetMarketRecordField(const CodeInfo* code, BYTE* base) {
  if (code == nullptr) return nullptr;
  const WORD type = code->wMarketType;
  switch (type & 0xF000) {
    case 0x1000: return base + (IsExchangeIndexType(type) ? 80 : 112);
    case 0x2000: return base + 108;
    case 0x4000:
    case 0x5000: return base + 96;
    case 0x8000: return base + 24;
    default: return nullptr;
  }
}
