/*
 * Creates documents with their frames and views, and picks the template that opens a given file.
 * CDocManager asks its templates in turn how well they match a path, then hands the path to the
 * best one. That template's OpenDocumentFile creates the document, then the frame, then loads or
 * initializes the contents, and updates the views last. The multi-document template makes a new
 * document each time, while the single one reuses the document it has. Each template tracks its
 * documents through AddDocument and RemoveDocument, which also maintain the document's pointer
 * back to its template.
 */
#include "mfc/DocTemplate.h"

#include "mfc/Document.h"
#include "mfc/FileDialog.h"
#include "mfc/FrameWnd.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_hMenuShared(nullptr), m_hAccelTable(nullptr) {
  // A virtual call made in a constructor runs this class's own version, so an override of
  // LoadTemplate is not reached here. AddDocTemplate calls it again once the object is complete.
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
  if (m_hMenuShared != nullptr) ::DestroyMenu(m_hMenuShared);
}

// May be called repeatedly: strings and menu are loaded only while still missing, so a second call
// neither leaks a menu nor replaces strings already set.
void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) {
    if (const char* s = platform::FindString(m_nIDResource)) m_strDocStrings = s;
  }
  if (m_hMenuShared == nullptr) m_hMenuShared = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nIDResource));
}

// Skips i separators, then takes the text up to the next one or the end. With "Pad\nNote\nPad
// file", docName (1) finds '\n' at 3, starts at 4, ends at 8 and yields "Note". A part that is
// absent or empty gives FALSE and an empty string.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex i) const {
  // The resource string holds the parts separated by '\n'.
  rString.Empty();
  int start = 0;
  for (int n = 0; n < (int)i; ++n) {
    int nl = m_strDocStrings.Find('\n', start);
    if (nl < 0) return FALSE;
    start = nl + 1;
  }
  int end = m_strDocStrings.Find('\n', start);
  rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (m_pDocClass == nullptr) return nullptr;
  CObject* pObject = m_pDocClass->CreateObject();
  // The runtime class is supplied by the program, so the object's kind is checked before the cast;
  // an object of another kind is deleted here.
  if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete pObject;
    return nullptr;
  }
  CDocument* pDocument = static_cast<CDocument*>(pObject);
  // This virtual call lets the derived template record the document in its own list or slot as
  // well.
  AddDocument(pDocument);
  return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context travels through LoadFrame to the code that creates the view, telling it which view
  // class to make and which document to attach.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (m_pFrameClass == nullptr) return nullptr;
  CObject* pObject = m_pFrameClass->CreateObject();
  if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete pObject;
    return nullptr;
  }
  CFrameWnd* pFrame = static_cast<CFrameWnd*>(pObject);
  // A failed frame deletes itself when its window goes.
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first document whose SaveModified refuses, so the caller can abandon closing;
// documents asked earlier may already have been saved.
BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos != nullptr) {
    CDocument* pDoc = GetNextDoc(pos);
    if (!pDoc->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos != nullptr) {
    // The position moves on before the document is closed, since closing can remove the document
    // from the list being walked.
    CDocument* pDoc = GetNextDoc(pos);
    pDoc->OnCloseDocument();
  }
}

// Rates how well this template suits the path. An open document with the same path, ignoring case,
// ranks highest, then a matching extension. Anything else still gets yesAttemptForeign, so a
// template without a filter extension can open files too.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  POSITION pos = GetFirstDocPosition();
  while (pos != nullptr) {
    CDocument* pDoc = GetNextDoc(pos);
    if (pDoc->GetPathName().CompareNoCase(lpszPathName) == 0) {
      rpDocMatch = pDoc;
      return yesAlreadyOpen;
    }
  }
  CString strFilterExt;
  if (GetDocString(strFilterExt, filterExt) && !strFilterExt.IsEmpty()) {
    CString path = lpszPathName;
    int dot = path.ReverseFind('.');
    // The dot is part of the comparison: for "notes.TXT" the tail is ".TXT", which matches a
    // filter extension of ".txt" but not one written "txt".
    if (dot >= 0 && path.Mid(dot).CompareNoCase(strFilterExt) == 0) return yesAttemptNative;
  }
  return yesAttemptForeign;
}

// ---- multi-document

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_nUntitledCount(0) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open forget their template.
  POSITION pos = m_docList.GetHeadPosition();
  while (pos != nullptr) ((CDocument*)m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // The search makes removing a document that is not in the list harmless.
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  if (!GetDocString(strDocName, docName) || strDocName.IsEmpty()) strDocName = "无标题";
  CString title;
  // Uses the next number without claiming it. The count goes up only after OnNewDocument succeeds,
  // so a failed attempt leaves its number for the next one: with a count of 2 and the name "Note",
  // the title is "Note3" until a document is actually made.
  title.Format("%s%d", (LPCSTR)strDocName, m_nUntitledCount + 1);
  pDocument->SetTitle(title);
}

// A null path makes a new untitled document, any other path loads a file. Returns nullptr on
// failure, with the frame already taken down.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = CreateNewDocument();
  if (pDocument == nullptr) return nullptr;
  BOOL bAutoDelete = pDocument->m_bAutoDelete;
  pDocument->m_bAutoDelete = FALSE;  // a failed frame must not take the document
  CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  if (pFrame == nullptr) {
    // No frame holds the document at this point and automatic deletion was off, so it must be
    // deleted by hand.
    delete pDocument;
    return nullptr;
  }
  if (lpszPathName == nullptr) {
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      // With m_bAutoDelete restored, destroying the frame closes its views and the document goes
      // with the last one, so it is not deleted here.
      pFrame->DestroyWindow();
      return nullptr;
    }
    m_nUntitledCount++;
  } else {
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    // The path is set only after loading succeeds, so MatchDocType does not find a document under
    // a file it failed to read.
    pDocument->SetPathName(lpszPathName);
  }
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---- single document

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc != nullptr) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// Position 1 is a marker for the single document, not a list node. Clearing it ends the caller's
// loop after one step.
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* pDoc = rPos == (POSITION)1 ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // Only the document currently held clears the slot; removing another one leaves it alone.
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  if (!GetDocString(strDocName, docName) || strDocName.IsEmpty()) strDocName = "无标题";
  pDocument->SetTitle(strDocName);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  // The one document is reused: its contents are replaced in the frame it already has.
  CDocument* pDocument = m_pOnlyDoc;
  CFrameWnd* pFrame = nullptr;
  bool created = false;
  if (pDocument != nullptr) {
    // If the user declines at the save prompt, the current document and its contents stay as they
    // are.
    if (!pDocument->SaveModified()) return nullptr;
    POSITION pos = pDocument->GetFirstViewPosition();
    // The frame is reached through the first view; a document without views falls through to the
    // creation of a new frame below.
    if (pos != nullptr) pFrame = pDocument->GetNextView(pos)->GetParentFrame();
  } else {
    pDocument = CreateNewDocument();
    if (pDocument == nullptr) return nullptr;
    created = true;
  }
  if (pFrame == nullptr) {
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    // Same protection as in the multi-document template: a failed frame must not delete the
    // document, which is still used below.
    pDocument->m_bAutoDelete = FALSE;
    pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
      // A document that existed before this call is kept when its frame cannot be made.
      if (created) delete pDocument;
      return nullptr;
    }
  }
  if (lpszPathName == nullptr) {
    SetDefaultTitle(pDocument);
    if (!pDocument->OnNewDocument()) {
      // A reused document keeps its frame after a failure; only a pair made by this call is torn
      // down.
      if (created) pFrame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (created) pFrame->DestroyWindow();
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  }
  if (created) {
    CWinApp* pApp = AfxGetApp();
    // The first frame becomes the application's main window, but one already chosen by the program
    // is not replaced.
    if (pApp != nullptr && pApp->m_pMainWnd == nullptr) pApp->m_pMainWnd = pFrame;
  }
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---- the document manager

CDocManager::~CDocManager() {
  // The manager owns its templates. Their destructors clear the template pointer in documents that
  // are still open.
  POSITION pos = m_templateList.GetHeadPosition();
  while (pos != nullptr) delete (CDocTemplate*)m_templateList.GetNext(pos);
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

// Picks the highest rating, and on a tie the template added first, because only a strictly better
// match replaces it. With templates for ".txt" and ".csv", "a.csv" rates yesAttemptForeign on the
// first and yesAttemptNative on the second, so the second opens it.
CDocument* CDocManager::OpenDocumentFile(LPCSTR lpszFileName) {
  if (lpszFileName == nullptr || *lpszFileName == '\0') return nullptr;
  CDocTemplate* pBestTemplate = nullptr;
  CDocument* pOpenDocument = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != nullptr) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    CDocument* pOpen = nullptr;
    CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pOpen);
    if (match > bestMatch) {
      bestMatch = match;
      pBestTemplate = pTemplate;
    }
    if (match == CDocTemplate::yesAlreadyOpen) {
      pOpenDocument = pOpen;
      // Nothing ranks above an open document, so the remaining templates need not be asked.
      break;
    }
  }
  if (pOpenDocument != nullptr) {
    // Already open: its first frame comes forward.
    POSITION vpos = pOpenDocument->GetFirstViewPosition();
    if (vpos != nullptr) {
      CView* pView = pOpenDocument->GetNextView(vpos);
      if (CFrameWnd* pFrame = pView->GetParentFrame()) pFrame->ActivateFrame();
    }
    return pOpenDocument;
  }
  if (pBestTemplate == nullptr) return nullptr;
  return pBestTemplate->OpenDocumentFile(lpszFileName);
}

BOOL CDocManager::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != nullptr)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != nullptr) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

// Walks each template's documents through the position interface, so single and multi-document
// templates are counted alike.
int CDocManager::GetOpenDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != nullptr) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    POSITION dpos = pTemplate->GetFirstDocPosition();
    while (dpos != nullptr) {
      pTemplate->GetNextDoc(dpos);
      ++n;
    }
  }
  return n;
}

namespace {

constexpr UINT kOpenTitleId = 61440;  // "打开"

// A prompt's title: the string resource, else the open command's own word.
CString PromptTitle(UINT id) {
  CString title;
  if (!title.LoadString(id)) title = "打开";
  return title;
}

}  // namespace

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate*) {
  CFileDialog dialog(bOpenFileDialog, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | lFlags,
                     "所有文件 (*.*)|*.*||", AfxGetMainWnd());
  // The dialog structure keeps only a pointer to this text, so the string must stay alive until
  // DoModal returns.
  const CString title = PromptTitle(nIDSTitle);
  dialog.m_ofn.lpstrTitle = title;
  // On cancel fileName is left untouched.
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

void CDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, kOpenTitleId, OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  OpenDocumentFile(name);
}

void CDocManager::OnFileNew() {
  // With several templates the first one serves; the program picks others by their own commands.
  POSITION pos = GetFirstDocTemplatePosition();
  if (pos == nullptr) return;
  // A null path asks the template for a new document rather than a file.
  GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}
