/*
 * Ties a document's data to the views and frames that show it, and loads and saves it through an
 * archive. Save commands pass through DoSave to OnSaveDocument, and a close first asks
 * SaveModified and then takes down the frames. Views that leave the list bring about new frame
 * numbers or, for an auto-deleting document, its own end. After a call to RemoveView or
 * OnCloseDocument the object may therefore be gone, and callers must not touch it again.
 */
#include "mfc/Document.h"

#include "mfc/Archive.h"
#include "mfc/DocTemplate.h"
#include "mfc/Exceptions.h"
#include "mfc/File.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"
#include "win32/ErrorApi.h"
#include "win32/Paths.h"
#include "win32/WholeFile.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() : m_pDocTemplate(nullptr), m_bModified(FALSE), m_bAutoDelete(TRUE), m_bEmbedded(FALSE) {}

CDocument::~CDocument() {
  // Views still attached lose their document rather than point at a dead one.
  POSITION pos = GetFirstViewPosition();
  while (pos != nullptr) GetNextView(pos)->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL) {
  m_strPathName = lpszPathName;
  // The title is the file's name without its folder.
  CString name = m_strPathName;
  // Either separator may come last: in C:\work/notes.txt the slash at 7 beats the backslash at 2,
  // leaving notes.txt. With neither, both searches give -1 and the whole name is the title.
  int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (slash >= 0) name = name.Mid(slash + 1);
  SetTitle(name);
}

void CDocument::AddView(CView* pView) {
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  // A view that is not attached is ignored, so removing it twice cannot close the document a
  // second time.
  if (pos == nullptr) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // OnCloseDocument switches auto-delete off while it destroys the frames, so the last view
  // leaving does not start another close from here.
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
  // Count the distinct frames of the views, then number them when there is more than one.
  CPtrList frames;
  POSITION pos = GetFirstViewPosition();
  while (pos != nullptr) {
    CView* pView = GetNextView(pos);
    CFrameWnd* pFrame = pView->m_hWnd ? pView->GetParentFrame() : nullptr;
    // Several views in one frame, as in a splitter, count as one window.
    if (pFrame != nullptr && frames.Find(pFrame) == nullptr) frames.AddTail(pFrame);
  }
  int n = (int)frames.GetCount();
  int i = 1;
  for (POSITION p = frames.GetHeadPosition(); p != nullptr;) {
    CFrameWnd* pFrame = (CFrameWnd*)frames.GetNext(p);
    // Two frames get 1 and 2; a single frame gets -1, so its title carries no number.
    pFrame->m_nWindow = n > 1 ? i++ : -1;
    pFrame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos != nullptr) {
    // The position moves on before OnUpdate runs, so the loop does not depend on the current view
    // staying in the list.
    CView* pView = GetNextView(pos);
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFile file;
  CFileException fe;
  // A file that cannot be opened leaves the current contents alone, because they are deleted only
  // after this succeeds.
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while loading
  try {
    CArchive loadArchive(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    loadArchive.m_pDocument = this;
    // An empty file opens as an empty document; Serialize would otherwise hit the end of the file
    // on its first read.
    if (file.GetLength() != 0) Serialize(loadArchive);
    loadArchive.Close();
    file.Close();
  } catch (CException* e) {
    // Abort closes the file without throwing, which matters while another exception is being
    // handled.
    file.Abort();
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, 0);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  // Stored into memory and written whole: a save that fails or is killed leaves the old file.
  CMemFile memory;
  try {
    CArchive saveArchive(&memory, CArchive::store | CArchive::bNoFlushOnDelete);
    saveArchive.m_pDocument = this;
    Serialize(saveArchive);
    saveArchive.Close();
  } catch (CException* e) {
    ReportSaveLoadException(lpszPathName, e, TRUE, 0);
    e->Delete();
    return FALSE;
  }
  // The length is read before Detach, which empties the memory file and hands its buffer over to
  // be freed here.
  const size_t length = (size_t)memory.GetLength();
  BYTE* stored = memory.Detach();
  const std::string bytes(reinterpret_cast<const char*>(stored), length);
  free(stored);
  platform::ResolvedPath target;
  DWORD error = 0;
  if (lpszPathName == nullptr || !platform::ResolvePath(lpszPathName, target, error) ||
      !platform::ReplaceWholeFile(target.linuxPath, bytes)) {
    // An error from ResolvePath is already in the variable; if it is still 0, the thread's last
    // error is used, read before another call can change it.
    if (error == 0) error = GetLastError();
    CFileException fe(CFileException::OsErrorToException((LONG)error), (LONG)error, lpszPathName);
    ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
    return FALSE;
  }
  // Reached only once the file has been replaced, so a failed save keeps the document marked as
  // modified.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::ReportSaveLoadException(LPCSTR, CException* e, BOOL, UINT) {
  if (e != nullptr) e->ReportError();
}

void CDocument::OnCloseDocument() {
  // Frames go first; the document must live through them, so auto-delete waits.
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    CView* pView = (CView*)m_viewList.GetHead();
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr) {
      PreCloseFrame(pFrame);
      pFrame->DestroyWindow();
    } else {
      pView->DestroyWindow();
    }
    // The view may have been destroyed by now, so its pointer is only compared until the list
    // shows it is still attached. Removing it ensures that each pass shortens the list and the
    // loop ends.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);  // a view that would not go
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  // This comes last because no member may be used after it.
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on. No gives TRUE and drops the changes, Cancel gives FALSE, and
// Yes gives the result of the save, so a failed save also stops the close.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  CString prompt;
  prompt.Format("是否保存对 %s 的修改?", (LPCSTR)name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
  // Only the last frame showing the document asks to save it.
  POSITION pos = GetFirstViewPosition();
  while (pos != nullptr) {
    CView* pView = GetNextView(pos);
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr && pFrame != pFrameArg) return TRUE;
  }
  return SaveModified();
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName ? lpszPathName : (LPCSTR)m_strPathName;
  // For a document that has no path yet, answering Yes in SaveModified therefore fails and keeps
  // it open.
  if (newName.IsEmpty()) return FALSE;  // no file dialog here: a path must be known
  if (!OnSaveDocument(newName)) return FALSE;
  // The path changes only after a successful save, and the title and frame captions follow it.
  if (bReplace) SetPathName(newName);
  return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : (LPCSTR)m_strPathName); }

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The document's own handlers come first; the template sees only commands they leave unhandled.
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
