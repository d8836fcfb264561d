/*
 * Shows a report table bar as the sole content of a plain child window. The constructor registers
 * the window class, so Create can name it right away. WM_CREATE then builds the bar, WM_SIZE
 * stretches it with the window, and WM_DESTROY takes its window down.
 */
#include "settings/TablePreviewWnd.h"

#include "formula/StockItemInfo.h"
#include "tabs/TableBaseWnd.h"

namespace table_preview_detail {

const char kPreviewClass[] = "预览表格";

void RegisterPreviewClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASS wc{};
  HINSTANCE instance = AfxGetInstanceHandle();
  // A class the module already has counts as registered; the static flag spares later windows the
  // lookup.
  if (::GetClassInfo(instance, kPreviewClass, &wc)) {
    registered = true;
    return;
  }
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
  wc.lpszClassName = kPreviewClass;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  registered = true;
}

}  // namespace table_preview_detail
using namespace table_preview_detail;

BEGIN_MESSAGE_MAP(CTablePreviewWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTablePreviewWnd::CTablePreviewWnd() { RegisterPreviewClass(); }

CTablePreviewWnd::~CTablePreviewWnd() { delete m_pBar; }

BOOL CTablePreviewWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  return CWnd::Create(kPreviewClass, "", style, rect, parent, id);
}

int CTablePreviewWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  StockItemInfo item{};
  item.category = 130;
  item.flags = 0x8100;
  m_pBar = new CTableBaseWnd;
  // Without a bar the window still opens, only empty: m_pBar goes back to null, which the size and
  // destroy handlers test for.
  if (!m_pBar->CreateTable(&item, client, this, IDC_TABLE_PREVIEW_BAR)) {
    delete m_pBar;
    m_pBar = nullptr;
    return 0;
  }
  m_pBar->SetOwnerView(this);
  return 0;
}

void CTablePreviewWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_pBar && ::IsWindow(m_pBar->m_hWnd)) m_pBar->MoveWindow(0, 0, cx, cy);
}

void CTablePreviewWnd::OnDestroy() {
  // Only the bar's window ends here; the object lives on until the destructor deletes it.
  if (m_pBar && ::IsWindow(m_pBar->m_hWnd)) m_pBar->DestroyWindow();
  CWnd::OnDestroy();
}
