/*
 * Opens, finds and activates page windows through a registry that maps a page id to its document
 * template. CreatePageTemplates fills the document manager and the registry together, and a page
 * can open by id only once its template is in there. A named page goes from OpenPageOrDefault
 * through the page settings either to OpenPage and OpenPageFile or to a template page, depending
 * on the kind the settings report. Frames are reached from a document through its first view, and
 * a frame's page identity sits in its page link, which several paths fill in only after the frame
 * exists.
 */
#include "pages/QvDocManager.h"

#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "mfc/FileDialog.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "pages/ViewCutPage.h"

IMPLEMENT_DYNAMIC(CQvMultiDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(CQvDocManager, CDocManager)

namespace {

// The framework string of the open dialog's title.

CMapWordToPtr& TemplateMap() {
  // Built on first use, so registration works however early it runs. The keys are WORDs: the id -1
  // is stored as 65535, which is why registering and looking up both cast in the same way.
  static CMapWordToPtr map;
  return map;
}

CQvDocManager* g_docManager = nullptr;

// Page frames in creation order, newest last (frames come and go with their documents).
CFrameWnd* FrameOfDocument(CDocument* doc) {
  // Only the first view is asked; a document without views has no frame and gives null.
  POSITION pos = doc->GetFirstViewPosition();
  CView* view = pos ? doc->GetNextView(pos) : nullptr;
  return view ? view->GetParentFrame() : nullptr;
}

template <typename Visit>
void ForEachPageFrame(Visit visit) {
  // Walks template by template, then document by document within each. A visitor that returns
  // false ends both loops at once.
  CQvDocManager* manager = GetPageDocManager();
  if (!manager) return;
  for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
    CDocTemplate* pTemplate = manager->GetNextDocTemplate(t);
    for (POSITION d = pTemplate->GetFirstDocPosition(); d;) {
      CFrameWnd* frame = FrameOfDocument(pTemplate->GetNextDoc(d));
      if (frame && ::IsWindow(frame->m_hWnd) && !visit(frame)) return;
    }
  }
}

// A one-word page target.
struct OneWordTarget {
  // Handed to SetPageTarget as an untyped pointer, so the compiler does not check its layout. The
  // instances are static so that the pointer stays valid after the call.
  int category;
};

}  // namespace

void RegisterPageTemplate(SHORT pageId, CQvMultiDocTemplate* pTemplate) {
  if (pTemplate) TemplateMap().SetAt((WORD)pageId, pTemplate);
}

CQvMultiDocTemplate* LookupPageTemplate(SHORT pageId) {
  void* found = nullptr;
  return TemplateMap().Lookup((WORD)pageId, found) ? static_cast<CQvMultiDocTemplate*>(found) : nullptr;
}

// Drops only the map's pointers; the templates themselves belong to the manager they were added
// to.
void ClearPageTemplates() { TemplateMap().RemoveAll(); }

CQvDocManager* GetPageDocManager() {
  // The application's manager wins whenever it is a CQvDocManager; with no application, or one
  // holding another manager class, the one given to SetPageDocManager serves.
  if (CWinApp* app = AfxGetApp())
    if (CQvDocManager* manager = DYNAMIC_DOWNCAST(CQvDocManager, app->m_pDocManager)) return manager;
  return g_docManager;
}

void SetPageDocManager(CQvDocManager* manager) { g_docManager = manager; }

CFrameWnd* FindPageFrameByName(LPCSTR name) {
  CFrameWnd* found = nullptr;
  if (!name || !*name) return nullptr;
  ForEachPageFrame([&](CFrameWnd* frame) {
    CPageFrameLink* link = GetPageFrameLink(frame);
    const PageSetting* page = link ? link->GetPageSetting() : nullptr;
    // Names match without regard to case, and the first match ends the walk. Frames with no link
    // or no page are passed over.
    if (page && page->m_strName.CompareNoCase(name) == 0) found = frame;
    return found == nullptr;
  });
  return found;
}

CFrameWnd* FindNewestPageFrame() {
  CFrameWnd* newest = nullptr;
  ForEachPageFrame([&](CFrameWnd* frame) {
    // The visitor never stops the walk, so the last linked frame wins: the last such document of
    // the last template that has one.
    if (GetPageFrameLink(frame)) newest = frame;
    return true;
  });
  return newest;
}

// ---- CQvMultiDocTemplate

CQvMultiDocTemplate::CQvMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                         CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CQvMultiDocTemplate::~CQvMultiDocTemplate() = default;

// The number is one above the count of new pages so far: a name of "Page" with a count of 2 gives
// "Page3". OpenPageFile raises the count only after OnNewDocument succeeds, so a failed attempt
// uses up no number. CQvDoc overrides SetTitle with an empty body and drops the text.
void CQvMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  GetDocString(name, docName);
  CString title;
  if (name.IsEmpty())
    title = "无标题";
  else
    title.Format("%s%d", (LPCSTR)name, m_nUntitledCount + 1);
  pDocument->SetTitle(title);
}

CFrameWnd* CQvMultiDocTemplate::CreatePageFrame(CDocument* doc, CFrameWnd* other, const PageSetting* page) {
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, object);
  if (!frame) {
    // Frees an object whose class is not a frame; when nothing was created this deletes null,
    // which does nothing.
    delete object;
    return nullptr;
  }
  // The frame's creation already sees its page.
  if (page)
    if (CPageFrameLink* link = GetPageFrameLink(frame)) link->SetPageDescriptor(page, 0);
  // After a failed load the frame is not deleted here, because an MFC frame window frees itself in
  // PostNcDestroy.
  if (!frame->LoadFrame(m_nIDResource, 0x00CF8000, nullptr, &context)) return nullptr;
  return frame;
}

CDocument* CQvMultiDocTemplate::OpenPageFile(LPCSTR path, BOOL visible, const PageSetting* page) {
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    AfxMessageBox("建立空文档失败。", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  if (!path) {
    // Auto-delete is off while the frame is built. If creation fails, its dying views would
    // otherwise take the document with them, and the delete below would free it a second time. The
    // flag is restored before the result is tested.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreatePageFrame(doc, nullptr, page);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      AfxMessageBox("建立空文档失败。", MB_OK | MB_ICONEXCLAMATION);
      delete doc;
      return nullptr;
    }
    SetDefaultTitle(doc);
    if (!visible) doc->m_bEmbedded = TRUE;
    if (!doc->OnNewDocument()) {
      // No delete here: auto-delete is on again, so the document goes when the frame's last view
      // does.
      frame->DestroyWindow();
      return nullptr;
    }
    m_nUntitledCount++;
    InitialUpdateFrame(frame, doc, visible);
    if (CPageFrameLink* link = GetPageFrameLink(frame)) link->RecalcLayoutOnce();
    return doc;
  }
  // A missing file is caught before any frame is built, so only the document has to be freed, and
  // no message is shown.
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
    delete doc;
    return nullptr;
  }
  const BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreatePageFrame(doc, nullptr, page);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete doc;
    return nullptr;
  }
  if (!doc->OnOpenDocument(path)) {
    // The frame lets go of its active view before it is destroyed. As with a failed new page, the
    // document then goes with the last view.
    frame->SetActiveView(nullptr, FALSE);
    frame->DestroyWindow();
    return nullptr;
  }
  // Reached only after a successful read, so a refused file never enters the recent file list.
  doc->SetPathName(path, TRUE);
  InitialUpdateFrame(frame, doc, visible);
  if (CPageFrameLink* link = GetPageFrameLink(frame)) link->RecalcLayoutOnce();
  return doc;
}

CFrameWnd* CQvMultiDocTemplate::OpenPage(const PageSetting* page) {
  if (!page) return nullptr;
  if (CFrameWnd* found = FindOpenPageFrame(page->m_strName)) {
    CFrameWnd* active = GetActivePageFrameWnd();
    CPageFrameLink* activeLink = GetPageFrameLink(active);
    // The mark on the page being left and the pump ban bracket the switch. Both are undone before
    // the return, so an early exit added in between must undo them too.
    if (activeLink) activeLink->SetStateBit(2, TRUE);
    SetPumpAllowed(FALSE);
    if (found != AfxGetMainWnd())
      if (CPageFrameLink* link = GetPageFrameLink(found)) link->ActivatePage(-1);
    if (activeLink) activeLink->SetStateBit(2, FALSE);
    SetPumpAllowed(TRUE);
    return found;
  }
  if (!OpenPageFile(page->GetFilePath(".qte"), TRUE, page)) return nullptr;
  // OpenPageFile returns a document, so the frame is taken from the active page; this relies on
  // the visible open having just activated it.
  return GetActivePageFrameWnd();
}

CFrameWnd* CQvMultiDocTemplate::OpenNewPage(CDocument** out) {
  CDocument* doc = OpenPageFile(nullptr, TRUE, nullptr);
  // Success shows in out, which gets null when the open failed; the return value is the active
  // page frame in either case.
  if (out) *out = doc;
  return GetActivePageFrameWnd();
}

// ---- CQvDocManager

CQvDocManager::CQvDocManager() = default;
CQvDocManager::~CQvDocManager() {
  // Clears the fallback only if it is this object, so destroying one manager does not unhook
  // another.
  if (g_docManager == this) g_docManager = nullptr;
}

namespace {

// A page opened by its template alone carries the template's own page name: the caption and the
// 窗口 menu show it, and the next open of the template finds the page again. A caller with a page
// of its own names it afterwards.
void NameTemplateFrame(CFrameWnd* frame, int pageId) {
  CPageFrameLink* link = frame ? GetPageFrameLink(frame) : nullptr;
  const CString name = GetSystemPageName(pageId);
  // A frame that already has a page name keeps it, and an id without a system page name leaves the
  // frame unnamed.
  if (!link || name.IsEmpty() || (link->GetPageSetting() && !link->GetPageSetting()->m_strName.IsEmpty())) return;
  PageSetting page;
  page.m_strName = name;
  page.m_nPageId = pageId;
  link->SetPageDescriptor(&page, 1);
}

}  // namespace

// With no document open, a new page is made if open is set. Otherwise the first frame showing a
// system page is reused, and user pages of the same template are passed over. Documents that have
// no frame at all give null, which ActivatePageOfTemplate answers with a fresh open.
CFrameWnd* CQvDocManager::FindFrameOfTemplate(CQvMultiDocTemplate* pTemplate, int pageId, int open, INT_PTR extra,
                                              const void* target) {
  if (!pTemplate) return nullptr;
  if (!pTemplate->GetFirstDocPosition()) {
    if (!open) return nullptr;
    pTemplate->OpenDocumentFile(nullptr, TRUE);
    CFrameWnd* frame = GetActivePageFrameWnd();
    NameTemplateFrame(frame, pageId);
    if (pageId == -1 && frame) {
      static const OneWordTarget techTarget{30013};
      // The caller's target comes first, then the built-in one if extra is nonzero, else null.
      // With no target and extra 5, the page gets 30013 along with the 5.
      const void* given = target ? target : (extra ? &techTarget : nullptr);
      if (CPageFrameLink* link = GetPageFrameLink(frame)) {
        link->SetPageTarget(given, 0, 0, extra);
        link->ActivatePage(-1);
        link->UpdatePageTitle();
      }
    }
    return frame;
  }
  BOOL anyFrame = FALSE;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
    CFrameWnd* frame = FrameOfDocument(pTemplate->GetNextDoc(pos));
    if (!frame) continue;
    anyFrame = TRUE;
    CPageFrameLink* link = GetPageFrameLink(frame);
    if (!link || !IsSystemPage(link->GetPageSetting())) continue;
    CMDIFrameWnd* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    // A frame that is already the active MDI child is not activated again.
    if (open && (!main || main->MDIGetActive() != frame)) link->ActivatePage(-1);
    return frame;
  }
  if (!anyFrame) return nullptr;
  // Only user pages of this template are open: a built-in page gets a frame of its own.
  pTemplate->OpenDocumentFile(nullptr, TRUE);
  CFrameWnd* frame = GetActivePageFrameWnd();
  NameTemplateFrame(frame, pageId);
  return frame;
}

CFrameWnd* CQvDocManager::ActivatePageOfTemplate(int pageId, int open, INT_PTR extra, const void* target, INT_PTR) {
  if (CQvMultiDocTemplate* pTemplate = LookupPageTemplate((SHORT)pageId)) {
    CFrameWnd* frame = FindFrameOfTemplate(pTemplate, pageId, open, extra, target);
    if (!frame && open) {
      pTemplate->OpenDocumentFile(nullptr, TRUE);
      frame = GetActivePageFrameWnd();
      NameTemplateFrame(frame, pageId);
    }
    return frame;
  }
  // An id with no template falls back to the manager's first one, so the order of registration
  // matters. If that is of another class the cast gives null, and so does the search.
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return nullptr;
  return FindFrameOfTemplate(DYNAMIC_DOWNCAST(CQvMultiDocTemplate, GetNextDocTemplate(pos)), pageId, open, extra,
                             target);
}

// Returns 1 with the frame in out, or 0 with out untouched; out may be null. A null or empty name
// means the default page.
int OpenPageOrDefault(LPCSTR name, CFrameWnd** out) {
  CString pageName = (name && *name) ? CString(name) : GetDefaultPageName();
  if (pageName == "动态显示牌") return 0;  // the caller opens the quote board itself
  PageSetting page;
  const int kind = GetPageSettings()->ReadPage(pageName, &page);
  if (kind == 0) return 0;
  CFrameWnd* frame = nullptr;
  if (kind == 1) {
    CQvMultiDocTemplate* pTemplate = LookupPageTemplate((SHORT)page.m_nPageId);
    if (!pTemplate) return 0;
    frame = pTemplate->OpenPage(&page);
    if (!frame) {
      // The page stays registered and its file on disk: the reader has logged why it refused it.
      CString text;
      text.Format("页面打开失败: %s", (LPCSTR)pageName);
      WriteErrorReport("Corvanex", "QvDocManager", __LINE__, text);
      return 0;
    }
  } else {
    page.m_strName = pageName;
    frame = OpenTemplatePageFrame(page.m_nPageId, 1, 0, nullptr);
    if (frame && page.m_nPageId == PAGEID_QUOTE_BOARD)
      if (CPageFrameLink* link = GetPageFrameLink(frame)) {
        static const OneWordTarget boardTarget{26203};
        link->SetPageTarget(&boardTarget, 0, 0, 0);
      }
  }
  if (!frame) return 0;
  if (CPageFrameLink* link = GetPageFrameLink(frame)) {
    // Set again even for a page that OpenPage gave its descriptor, since a template page has at
    // most its system name so far.
    link->SetPageDescriptor(&page, 1);
    link->RecalcLayoutOnce();
  }
  if (out) *out = frame;
  return 1;
}

void CQvDocManager::OnFileNew() {
  if (!GetFirstDocTemplatePosition()) {
    AfxMessageBox("建立空文档失败。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The default page comes first; the quote board is opened only when that returns 0.
  if (OpenPageOrDefault("", nullptr)) return;
  CFrameWnd* frame = OpenTemplatePageFrame(PAGEID_QUOTE_BOARD, 1, 0, nullptr);
  CPageFrameLink* link = GetPageFrameLink(frame);
  if (!link) return;
  static const OneWordTarget boardTarget{26203};
  link->SetPageTarget(&boardTarget, 0, 0, 0);
  const CString text = ReadProfileStringCopy("启动首页", "报价类别", "", GetSpecialPath(SF_SETTING) + "FilterMenu.cfg");
  if (!text.IsEmpty()) {
    if (CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView())) {
      StockItemInfo item;
      item.category = 130;
      item.flags = 0x8100;
      // The setting is hexadecimal: "1F" gives 31. Only the low 16 bits are kept, and text that is
      // not a number gives 0.
      item.code.wMarketType = (WORD)strtoul(text, nullptr, 16);
      // A report target goes to the page's table (the chart host's stock change shows charts).
      view->SetItem(&item);
      view->ShowMainReport(0);
      view->RecalcLayout(CRect(0, 0, 0, 0), -1);
    }
  }
  link->RecalcLayoutOnce();
}

CDocument* CQvDocManager::OpenDocumentFile(LPCSTR lpszFileName) {
  // Recorded as received, quotes included, and before the open is tried, so a name that fails to
  // open is stored as well.
  WriteProfileStringValue("System", "LastOpenDoc", lpszFileName, GetProfileIniPath());
  char buffer[260] = {};
  LPCSTR source = lpszFileName ? lpszFileName : "";
  // Takes the path out of a quoted argument: the leading quote is skipped and the text is cut at
  // the last one, so "a.qte" /x becomes a.qte. The buffer holds at most 259 characters.
  if (*source == '"') source++;
  lstrcpyn(buffer, source, sizeof(buffer));
  if (char* quote = strrchr(buffer, '"')) *quote = 0;
  char full[260] = {};
  if (!GetFullPathName(buffer, sizeof(full), full, nullptr)) lstrcpyn(full, buffer, sizeof(full));
  // The split template opens the file whatever its extension; no template is matched against the
  // name.
  CQvMultiDocTemplate* pTemplate = LookupPageTemplate(PAGEID_SPLIT);
  return pTemplate ? pTemplate->OpenDocumentFile(full, TRUE) : nullptr;
}

BOOL CQvDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                     CDocTemplate*) {
  CFileDialog dialog(bOpenFileDialog, "qte", fileName.IsEmpty() ? nullptr : (LPCSTR)fileName,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | lFlags, "页面文件 (*.qte)|*.qte|所有文件 (*.*)|*.*||",
                     AfxGetMainWnd());
  // The dialog structure keeps bare pointers to title and folder, so both strings must live until
  // DoModal returns.
  CString title;
  if (!title.LoadString(nIDSTitle)) title = bOpenFileDialog ? "打开" : "另存为";
  dialog.m_ofn.lpstrTitle = title;
  // Without a name the dialog starts where the program keeps its page files.
  const CString folder = GetSpecialPath(SF_SELFDIR);
  if (fileName.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
  // On cancel fileName keeps the value it came in with.
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

int CreatePageTemplates(CDocManager* manager, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                        CRuntimeClass* splitFrameClass) {
  // One row per id, even where two ids share a view class (28491 and 28691), so each id keeps its
  // own list of documents. In an empty manager, the first row whose class is found becomes the
  // fallback of ActivatePageOfTemplate.
  static const struct {
    SHORT id;
    const char* view;
    bool splitFrame;
  } kTemplates[] = {
      {26043, "CQvSplitViewBase", false}, {28497, "CViewNewSplit", true}, {-1, "CViewQuote", false},
      {29856, "CViewMulti", false},       {26201, "CViewReport", false},  {30121, "CQvHtmlView", false},
      {28491, "CViewInfo", false},        {28691, "CViewInfo", false},    {26040, "CViewSpecial", false},
      {26023, "CViewDetail", false},      {26024, "CViewReportAnalysis", false},
      {26025, "CViewFinanceAnalysis", false}, {26041, "CViewSearch", false}, {28791, "CFLHomeView", false},
      {28496, "CInfoTreeDisp", false},    {30649, "CQvGraphicFinanceView", false}, {29899, "CViewCompare", false},
  };
  if (!manager) return 0;
  int count = 0;
  for (const auto& entry : kTemplates) {
    CRuntimeClass* viewClass = CRuntimeClass::FromName(entry.view);
    if (!viewClass) continue;
    auto* pTemplate = new CQvMultiDocTemplate(129, docClass, entry.splitFrame ? splitFrameClass : frameClass, viewClass);
    // The manager takes ownership of the template; the registry only borrows the pointer.
    manager->AddDocTemplate(pTemplate);
    RegisterPageTemplate(entry.id, pTemplate);
    count++;
  }
  return count;
}
