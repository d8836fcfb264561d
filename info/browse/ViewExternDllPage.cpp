/*
 * Lets a page host a window supplied by an external library. A click on a page without a live
 * hosted window picks the library path, LoadExternDll turns that path into a module handle, and
 * SetHostedWindow takes the window with its close and text entries. Closing goes through
 * CloseHostedWindow, which the close message, the page's destruction and the destructor share.
 */
#include "info/browse/ViewExternDllPage.h"

#include "chartbase/PublicData.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "uikit/TevFileDialogBase.h"

namespace {
// The display settings' dialog background.
constexpr int kDialogBackgroundItem = 57;
constexpr int kExternDllFolder = 23;
}  // namespace

IMPLEMENT_DYNCREATE(CViewExternDllPage, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewExternDllPage, CViewCutPage)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgDllNotify, OnDllNotify)
  ON_MESSAGE(WM_EXTERN_CLOSE_HOSTED, OnCloseHosted)
END_MESSAGE_MAP()

CViewExternDllPage::CViewExternDllPage() = default;

CViewExternDllPage::~CViewExternDllPage() { CloseHostedWindow(); }

void CViewExternDllPage::OnInitialUpdate() {
  // The page belongs to no document of its own: only its scroll sizes are set.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
}

BOOL CViewExternDllPage::HasLiveHostedWindow() const {
  return m_pHosted && m_pHosted->m_hWnd && ::IsWindow(m_pHosted->m_hWnd);
}

BOOL CViewExternDllPage::ChooseLibrary(CString& path) {
  CTevFileDialogBase dialog(TRUE, "dll", nullptr, 0, "动态库文件 (*.dll)|*.dll||", this);
  // lpstrInitialDir stores only a pointer, so this string must stay alive until DoModal returns.
  const CString folder = GetSpecialPath(kExternDllFolder);
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return FALSE;
  path = dialog.GetPathName();
  return TRUE;
}

void CViewExternDllPage::OnLButtonDown(UINT flags, CPoint point) {
  if (HasLiveHostedWindow()) {
    CViewCutPage::OnLButtonDown(flags, point);
    return;
  }
  CString path;
  if (!ChooseLibrary(path)) return;
  m_strLibraryPath = path;
  ChangeStock(GetItem(), 1, 1, 0, 0);
  Invalidate(TRUE);
  CViewCutPage::OnSize(1, 1, 1);
}

void CViewExternDllPage::FillBackground(CDC* dc, RECT rect) {
  if (!dc) return;
  // An empty rectangle stands for the whole client area.
  if (::IsRectEmpty(&rect)) GetClientArea(&rect);
  const ColorSetting* item = GetPublicData() ? GetPublicData()->GetColorItem(kDialogBackgroundItem) : nullptr;
  dc->FillSolidRect(&rect, item ? item->color : ::GetSysColor(COLOR_BTNFACE));
}

void CViewExternDllPage::RedrawObject(CQvBase*) {
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

SHORT CViewExternDllPage::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  // The click handler passes the page's own item, for which the copy is skipped; null leaves the
  // item as it was.
  if (item && item != GetItem()) *GetItem() = *item;
  return 0;
}

BYTE* CViewExternDllPage::BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  return nullptr;
}

HMODULE CViewExternDllPage::LoadExternDll() {
  // An empty or missing path returns the handle already held, which may be null. An existing file
  // that fails to load gives null, because the old module is freed before LoadLibrary runs.
  if (m_strLibraryPath.IsEmpty() || ::GetFileAttributes(m_strLibraryPath) == INVALID_FILE_ATTRIBUTES) return m_hModule;
  if (m_hModule) {
    ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }
  m_hModule = ::LoadLibrary(m_strLibraryPath);
  return m_hModule;
}

void CViewExternDllPage::SetHostedWindow(CWnd* window, ExternCloseEntry close, ExternTextEntry text) {
  m_pHosted = window;
  m_pfnClose = close;
  m_pfnText = text;
}

void CViewExternDllPage::SendHostedText(LPCSTR text) {
  if (!m_pfnText) return;
  // A buffer of the page's own: the library may keep or change it.
  CString own(text ? text : "");
  m_pfnText(m_pHosted, own.GetBuffer(), own.GetLength());
  own.ReleaseBuffer();
}

int CViewExternDllPage::CloseHostedWindow() {
  if (!m_pfnClose) return 0;
  // The entry is cleared before the call, so a nested or later call returns 0 and the library's
  // close runs at most once for one SetHostedWindow. OnDestroy followed by the destructor relies
  // on this.
  ExternCloseEntry close = m_pfnClose;
  m_pfnClose = nullptr;
  return close(m_pHosted);
}

void CViewExternDllPage::OnDestroy() {
  CloseHostedWindow();
  CViewCutPage::OnDestroy();
}

LRESULT CViewExternDllPage::OnDllNotify(WPARAM wParam, LPARAM) {
  if (wParam == kExternActivateNotice) {
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
  }
  return 0;
}

LRESULT CViewExternDllPage::OnCloseHosted(WPARAM, LPARAM) {
  CloseHostedWindow();
  return 0;
}
