/*
 * Fills one read-only edit box with the stored questions and answers. Creation, BuildRequests and
 * operate code 3 lead to Reload, which replaces the whole text from
 * CExpertQuestion::LoadHistoryText, while code 1 appends to what the box shows. The box pointer is
 * the shared state: OnCreate makes it, OnDestroy clears it, and the methods that can run outside
 * that span check pointer and window first.
 */
#include "info/web/ViewExportOnline.h"

#include "globals/Messages.h"
#include "info/browse/InfoModule.h"
#include "info/web/ExportOnlineFile.h"

#include <memory>

namespace {
constexpr UINT kExpertTextId = 256;
}  // namespace

IMPLEMENT_DYNCREATE(CViewExportOnline, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewExportOnline, CViewCutPage)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_nMsgInfoModuleOperate, OnInfoModuleOperate)
END_MESSAGE_MAP()

CViewExportOnline::CViewExportOnline() = default;

CViewExportOnline::~CViewExportOnline() { delete m_pText; }

int CViewExportOnline::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  m_pText = new CEdit;
  m_pText->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, CRect(0, 0, 0, 0), this, kExpertTextId);
  RefreshContent(0, 0);
  Reload(-1);
  return 0;
}

void CViewExportOnline::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  if (m_pText && ::IsWindow(m_pText->m_hWnd)) {
    CRect r;
    GetClientRect(r);
    m_pText->MoveWindow(r);
  }
}

void CViewExportOnline::OnDestroy() {
  if (m_pText && ::IsWindow(m_pText->m_hWnd)) m_pText->DestroyWindow();
  delete m_pText;
  // Null here makes the destructor's delete harmless and turns a late Reload into a no-op.
  m_pText = nullptr;
  CViewCutPage::OnDestroy();
}

BYTE* CViewExportOnline::BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  Reload(-1);
  return nullptr;
}

void CViewExportOnline::RefreshContent(int a, int b) { CViewCutPage::RefreshContent(a, b); }

void CViewExportOnline::Reload(int date) {
  if (!m_pText || !::IsWindow(m_pText->m_hWnd)) return;
  int length = 0, fileDate = 0;
  std::unique_ptr<char[]> text(CExpertQuestion::LoadHistoryText(&length, &fileDate));
  // -1 accepts a file of whatever date; another date must equal the file's own, or the box is
  // emptied.
  m_pText->SetWindowText(text && (date == -1 || date == fileDate) ? text.get() : "");
  Invalidate();
  m_pText->Invalidate();
}

CString CViewExportOnline::GetShownText() const {
  CString text;
  if (m_pText && ::IsWindow(m_pText->m_hWnd)) m_pText->GetWindowText(text);
  return text;
}

LRESULT CViewExportOnline::OnInfoModuleOperate(WPARAM wParam, LPARAM lParam) {
  if (!m_pText || !::IsWindow(m_pText->m_hWnd)) return -1;
  switch (wParam) {
    case 3:
      Reload((int)lParam);
      return 0;
    case 1: {
      const char* more = reinterpret_cast<const char*>(lParam);
      if (!more) return -1;
      // The addition lives only in the box, so the next Reload replaces it with the file's text.
      m_pText->SetWindowText(GetShownText() + "\r\n" + more);
      return 0;
    }
    default:
      return 0;
  }
}

int CViewExportOnline::ExportPage(LPCSTR path, CWnd* parent) {
  (void)parent;
  // FALSE lets the copy overwrite an existing file at the target path.
  if (!path || !CopyFile(CExpertQuestion::QuestionFilePath(), path, FALSE)) {
    MessageBox("导出文件失败!", "提示", MB_OK | MB_ICONWARNING);
    return -1;
  }
  return 0;
}
