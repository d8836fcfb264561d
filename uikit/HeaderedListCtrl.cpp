/*
 * Replaces a report list's header with an object from an installable factory and manages that
 * object's life. AttachHeader needs an existing list window and is not called by OnCreate, so the
 * user of the list has to call it. The factory is shared by all lists, and a change affects only
 * later attachments.
 */
#include "uikit/HeaderedListCtrl.h"

BEGIN_MESSAGE_MAP(CHeaderedListCtrl, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_NOTIFY_REFLECT(HDN_ITEMCHANGEDA, OnHeaderChanged)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// The list deletes the header itself, so a factory must return an object made with new.
CHeaderCtrl* PlainHeader(CWnd*) { return new CHeaderCtrl; }

CHeaderedListCtrl::HeaderFactory g_headerFactory = PlainHeader;

}  // namespace

void CHeaderedListCtrl::SetHeaderFactory(HeaderFactory factory) { g_headerFactory = factory ? factory : PlainHeader; }

CHeaderedListCtrl::CHeaderedListCtrl() : m_pHeader(nullptr) {}

CHeaderedListCtrl::~CHeaderedListCtrl() {
  ReleaseHeader();
  m_imageList.DeleteImageList();
}

BOOL CHeaderedListCtrl::AttachHeader(CWnd* pOwner) {
  if (!m_hWnd) return FALSE;
  HWND hHeader = ::GetDlgItem(m_hWnd, 0);
  if (!hHeader) hHeader = (HWND)SendMessage(LVM_GETHEADER);
  if (!hHeader) return FALSE;
  // The old object must let go of the handle before a new one subclasses it.
  ReleaseHeader();
  m_pHeader = g_headerFactory(pOwner);
  if (m_pHeader && !m_pHeader->SubclassWindow(hHeader)) {
    delete m_pHeader;
    m_pHeader = nullptr;
  }
  return m_pHeader != nullptr;
}

void CHeaderedListCtrl::ReleaseHeader() {
  if (!m_pHeader) return;
  // Detaching first keeps the header window alive when its object is deleted.
  if (m_pHeader->m_hWnd) m_pHeader->UnsubclassWindow();
  delete m_pHeader;
  m_pHeader = nullptr;
}

int CHeaderedListCtrl::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  if (m_imageList.GetSafeHandle() == nullptr || m_imageList.GetImageCount() == 0) {
    SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    SetExtendedStyle(LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  }
  // The window colour, as the dialogs' edits use for their background.
  SetBkColor(::GetSysColor(COLOR_WINDOW));
  return 0;
}

void CHeaderedListCtrl::OnDestroy() {
  Default();
  // The list's children still exist during WM_DESTROY, so the header can be detached properly; the
  // destructor then finds nothing to release.
  ReleaseHeader();
}

// Column resizes stay inside the list: its dialog lays the columns out itself.
void CHeaderedListCtrl::OnHeaderChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CHeaderedListCtrl::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CHeaderedListCtrl::OnMouseMove(UINT, CPoint) { Default(); }
void CHeaderedListCtrl::OnRButtonDown(UINT, CPoint) { Default(); }
