#include "pages/QvDoc.h"

#include "chartbase/SettingsFiles.h"
#include "formula/StockItemInfo.h"
#include "foundation/DamagedFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/RunLog.h"
#include "pages/PageFrameLink.h"
#include "pages/PageRecords.h"
#include "pages/PageSettings.h"
#include "pages/QvBaseView.h"
#include "pages/ViewCutPage.h"

IMPLEMENT_DYNCREATE(CQvDoc, CDocument)

BEGIN_MESSAGE_MAP(CQvDoc, CDocument)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

void LogRefusedPage(LPCSTR path, LPCSTR why) {
  CString text;
  text.Format("页面文件无法读取: %s (%s)", path, why);
  WriteErrorReport("Corvanex", "QvDoc", __LINE__, text);
}

// Pumping stays forbidden for the whole read and comes back on every way out.
class PumpGuard {
 public:
  PumpGuard() : m_saved(IsPumpAllowed()) { SetPumpAllowed(FALSE); }
  ~PumpGuard() { SetPumpAllowed(m_saved); }
  PumpGuard(const PumpGuard&) = delete;
  PumpGuard& operator=(const PumpGuard&) = delete;

 private:
  BOOL m_saved;
};

class WaitCursor {
 public:
  WaitCursor() : m_old(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_old;
};

}  // namespace

SHORT GetPageFileVersion() { return (SHORT)GetPageFileFormat(); }

CQvDoc::CQvDoc() : m_bViewCountMatches(TRUE) {}
CQvDoc::~CQvDoc() = default;

void CQvDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (WORD)m_viewList.GetCount();
    SetPageFileFormat(PAGE_FILE_VERSION);
    ar << (WORD)PAGE_FILE_VERSION;
    CFrameWnd* frame = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
      CView* view = GetNextView(pos);
      if (!frame) frame = view->GetParentFrame();
      view->Serialize(ar);
    }
    if (CPageFrameLink* link = GetPageFrameLink(frame)) link->SerializeFrame(ar);
    return;
  }
  LoadViews(ar);
}

CFrameWnd* CQvDoc::NewestPageFrame() {
  if (CFrameWnd* frame = GetActivePageFrameWnd()) return frame;
  // Without the application's frame list: the frame of this page.
  POSITION pos = GetFirstViewPosition();
  CView* view = pos ? GetNextView(pos) : nullptr;
  return view ? view->GetParentFrame() : nullptr;
}

void CQvDoc::LoadViews(CArchive& ar) {
  SHORT count = 0;
  WORD version = 0;
  ar >> count >> version;
  SetPageFileFormat(version);
  if (count != (SHORT)m_viewList.GetCount()) {
    m_bViewCountMatches = FALSE;
    return;
  }
  const BOOL embedded = m_pDocTemplate && m_pDocTemplate->IsKindOf(RUNTIME_CLASS(CSingleDocTemplate));
  CFrameWnd* frame = nullptr;
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* view = GetNextView(pos);
    CViewCutPage* pageView = DYNAMIC_DOWNCAST(CViewCutPage, view);
    if (embedded && pageView) pageView->ResetFigures();
    if (!frame) {
      frame = view->GetParentFrame();
      // A check at close reads into the views only: the page is not made current again.
      if (!m_bCheckingOnly) {
        if (CPageFrameLink* link = GetPageFrameLink(frame)) link->SetMainView(nullptr);
        if (frame) frame->SetActiveView(view, TRUE);
      }
    }
    // Every view record expects its view initialised before it is read.
    view->OnInitialUpdate();
    view->Serialize(ar);
    if (m_bCheckingOnly) continue;
    CPageFrameLink* link = GetPageFrameLink(frame);
    if (pageView && link) pageView->AfterPageLoaded(link->GetPageViews());
    // While the file is read pumping is off and the frame holds its requests back.
    if (link && IsPumpAllowed()) link->RefreshRequests();
  }
  if (CPageFrameLink* link = GetPageFrameLink(frame)) link->SerializeFrame(ar);
}

BOOL CQvDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CQvDoc::OnOpenDocument(LPCSTR lpszPathName) {
  BOOL result = FALSE;
  {
    PumpGuard pump;
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
      if (!QuietOpenFlag) AfxMessageBox("打开文档失败。", MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    const ULONGLONG length = file.GetLength();
    if (length > PAGE_FILE_SIZE_LIMIT) {
      LogRefusedPage(lpszPathName, "too large");
      if (!QuietOpenFlag) AfxMessageBox("打开文档失败。", MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);
    WaitCursor wait;
    // A page file is written whole by the terminal: one that ends before its last record or has
    // bytes after it is damaged. An empty one opens with the default layout; one of another view
    // count is another page's, refused and left where it is.
    const char* why = nullptr;
    try {
      CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
      ar.m_pDocument = this;
      if (length != 0) Serialize(ar);
      ar.Close();
      if (m_bViewCountMatches && file.GetPosition() != length) why = "bytes after the last record";
      file.Close();
    } catch (CException* e) {
      file.Abort();
      e->Delete();
      why = "does not read whole";
    }
    if (why) {
      // Refused, logged and set aside whole, so that no later save of the page reaches its bytes.
      DeleteContents();
      LogRefusedPage(lpszPathName, why);
      // A page opened by the user says so at once; one restored at start is said with the others.
      if (!QuietOpenFlag) AfxMessageBox("打开文档失败。", MB_OK | MB_ICONEXCLAMATION);
      SetAsideDamagedFile(lpszPathName, CString("page file ") + why, "未打开此页面");
      return FALSE;
    }
    SetModifiedFlag(FALSE);
    if (!m_bViewCountMatches) LogRefusedPage(lpszPathName, "view count");
    CWnd* main = AfxGetMainWnd();
    CFrameWnd* recent = NewestPageFrame();
    if (main && recent) {
      CMDIFrameWnd* mdi = DYNAMIC_DOWNCAST(CMDIFrameWnd, main);
      if (mdi && mdi->m_hWndMDIClient) ::SendMessage(mdi->m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)recent->m_hWnd, 0);
    }
    result = m_bViewCountMatches;
  }
  if (CPageFrameLink* link = GetPageFrameLink(NewestPageFrame())) {
    link->RefreshRequests();
    link->RefreshCurrentView();
  }
  return result;
}

BOOL CQvDoc::OnSaveDocument(LPCSTR lpszPathName) {
  CMemFile memory;
  try {
    CArchive ar(&memory, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    WriteErrorReport("Corvanex", "QvDoc", __LINE__, CString("页面文件保存失败: ") + lpszPathName);
    return FALSE;
  }
  // A file this page read, or wrote, this run is its own: any other is checked first.
  if (m_bSavingAtClose && m_strPathName.CompareNoCase(lpszPathName) != 0) SetAsideUnreadDamagedFile(lpszPathName);
  const int length = (int)memory.GetLength();
  BYTE* bytes = memory.Detach();
  const BOOL written = WriteFileWhole(lpszPathName, bytes, length);
  free(bytes);
  if (!written) {
    WriteErrorReport("Corvanex", "QvDoc", __LINE__, CString("页面文件保存失败: ") + lpszPathName);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CQvDoc::SetAsideUnreadDamagedFile(LPCSTR path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return;
  const ULONGLONG length = file.GetLength();
  // An empty page file opens with the default layout: nothing in it to keep.
  if (length == 0) return;
  const char* why = length > PAGE_FILE_SIZE_LIMIT ? "too large" : nullptr;
  if (!why) {
    PumpGuard pump;
    m_bCheckingOnly = TRUE;
    HoldStockPageSwitchHook(TRUE);
    try {
      CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
      ar.m_pDocument = this;
      Serialize(ar);
      ar.Close();
      if (m_bViewCountMatches && file.GetPosition() != length) why = "bytes after the last record";
    } catch (CException* e) {
      e->Delete();
      why = "does not read whole";
    }
  }
  m_bCheckingOnly = FALSE;
  HoldStockPageSwitchHook(FALSE);
  file.Close();
  // A file of another view count is another page's, not a damaged one: it is replaced as before.
  m_bViewCountMatches = TRUE;
  if (!why) return;
  LogRefusedPage(path, why);
  SetAsideDamagedFile(path, CString("page file ") + why, "页面按关闭时的布局重新保存");
}

int CQvDoc::SavePageAs(const PageSetting* page, SHORT mode, INT_PTR) {
  switch (mode) {
    case SAVEPAGE_SAVE:
      if (!page || page->m_bNotOverwritable) return 0;
      return DoSave(page->GetFilePath(".qte"), TRUE) ? 1 : 0;
    case SAVEPAGE_SAVE_NAMED:
      if (!page) return 0;
      return DoSave(page->GetFilePath(".qte"), TRUE) ? 1 : 0;
    case SAVEPAGE_SAVE_CLOSE:
      // A page whose save failed stays open, so nothing of it is lost.
      if (page && !page->m_bNotOverwritable && !DoSave(page->GetFilePath(".qte"), TRUE)) {
        CString text;
        text.Format("页面保存失败,未关闭: %s", (LPCSTR)page->m_strName);
        WriteErrorReport("Corvanex", "QvDoc", __LINE__, text);
        return 0;
      }
      if (SaveModified()) OnCloseDocument();
      return 1;
    default:
      return 0;
  }
}

void CQvDoc::OnCloseDocument() {
  if (m_viewList.IsEmpty()) {
    // Its frame is gone: no page is left to keep open, and the document would only leak.
    DeleteContents();
    if (m_bAutoDelete) delete this;
    return;
  }
  const PageLayerServices& services = GetPageLayerServices();
  const BOOL closing = services.isAppClosing && services.isAppClosing();
  if (!closing) {
    const BOOL all = services.isClosingAllPages && services.isClosingAllPages();
    const int frames = services.countPageFrames ? services.countPageFrames() : 2;
    // The last page of the program is never closed this way.
    if (!GetActivePageFrameWnd() || (!all && frames <= 1)) return;
  }
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    CView* view = (CView*)m_viewList.GetHead();
    CFrameWnd* frame = view->GetParentFrame();
    if (!frame) {
      RemoveView(view);
      continue;
    }
    CPageFrameLink* link = GetPageFrameLink(frame);
    if (link && !link->IsViewList()) {
      const PageSetting* page = link->GetPageSetting();
      if (page && !page->m_strName.IsEmpty() && !page->m_bNotOverwritable) {
        PageSetting copy(*page);
        GetPageSettings()->WritePage(&copy, FALSE);
        GetPageSettings()->LoadPages(&copy);
        m_bSavingAtClose = TRUE;
        SavePageAs(&copy, SAVEPAGE_SAVE);
        m_bSavingAtClose = FALSE;
      }
    }
    frame->SetActiveView(nullptr, FALSE);
    if (link) link->PreClose();
    PreCloseFrame(frame);
    frame->DestroyWindow();
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CQvDoc::RememberLastOpenDoc() { WriteProfileStringValue("System", "LastOpenDoc", m_strPathName, GetProfileIniPath()); }

void CQvDoc::OnFileClose() {
  if (SaveModified()) OnCloseDocument();
}

void CQvDoc::OnFileSave() {
  DoFileSave();
  RememberLastOpenDoc();
}

void CQvDoc::OnFileSaveAs() {
  DoSave(nullptr);
  RememberLastOpenDoc();
}
