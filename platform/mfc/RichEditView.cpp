#include "mfc/RichEditView.h"

IMPLEMENT_DYNCREATE(CRichEditView, CView)

BEGIN_MESSAGE_MAP(CRichEditView, CView)
  ON_WM_PAINT()
  ON_WM_CONTEXTMENU()
  ON_WM_ERASEBKGND()
  ON_COMMAND(ID_EDIT_PASTE, OnPaste)
END_MESSAGE_MAP()

// One inch of margin on every side of a letter page, as the class library starts out.
CRichEditView::CRichEditView() : m_rectMargin(1800, 1440, 1800, 1440), m_sizePaper(12240, 15840) {}

BOOL CRichEditView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = RICHEDIT_CLASS;
  cs.style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
  return CView::PreCreateWindow(cs);
}

CRichEditView::~CRichEditView() { m_edit.m_hWnd = nullptr; }

HMENU CRichEditView::GetContextMenu(WORD, void*, CHARRANGE*) { return nullptr; }

HRESULT CRichEditView::QueryAcceptData(void*, UINT*, DWORD, BOOL, HGLOBAL) { return S_OK; }

// The control paints itself; the view's drawing through OnDraw is for printing only.
void CRichEditView::OnPaint() { Default(); }

BOOL CRichEditView::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

void CRichEditView::OnContextMenu(CWnd*, CPoint point) {
  CHARRANGE selection{};
  GetRichEditCtrl().GetSel(selection);
  HMENU menu = GetContextMenu(GetRichEditCtrl().GetSelectionType(), nullptr, &selection);
  if (menu == nullptr) return;
  if (point.x == -1 && point.y == -1) ::GetCursorPos(&point);
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

void CRichEditView::OnPaste() {
  UINT format = CF_TEXT;
  if (FAILED(QueryAcceptData(nullptr, &format, 0, TRUE, nullptr))) return;
  GetRichEditCtrl().Paste();
}
