#pragma once
// Page templates and the document manager. Every kind of page has one template registered under
// its page id; pages open by definition (OpenPage), by template id (ActivatePageOfTemplate) or by
// name (OpenPageOrDefault), and an open page is activated rather than read again.
#include "mfc/Afx.h"

class PageSetting;

class CQvMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CQvMultiDocTemplate)
 public:
  CQvMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CQvMultiDocTemplate() override;

  void SetDefaultTitle(CDocument* pDocument) override;
  // A page file (null for a new page) into a new document, frame and views.
  virtual CDocument* OpenPageFile(LPCSTR path, BOOL visible, const PageSetting* page);
  CFrameWnd* CreatePageFrame(CDocument* doc, CFrameWnd* other, const PageSetting* page);
  CFrameWnd* OpenPage(const PageSetting* page);
  CFrameWnd* OpenNewPage(CDocument** out);
};

class CQvDocManager : public CDocManager {
  DECLARE_DYNAMIC(CQvDocManager)
 public:
  CQvDocManager();
  ~CQvDocManager() override;

  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
  void OnFileNew() override;
  // Page files (*.qte) first, then every file.
  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                        CDocTemplate* pTemplate) override;
  CFrameWnd* ActivatePageOfTemplate(int pageId, int open, INT_PTR extra, const void* target, INT_PTR unused);
  CFrameWnd* FindFrameOfTemplate(CQvMultiDocTemplate* pTemplate, int pageId, int open, INT_PTR extra,
                                 const void* target);
};

void RegisterPageTemplate(SHORT pageId, CQvMultiDocTemplate* pTemplate);
CQvMultiDocTemplate* LookupPageTemplate(SHORT pageId);
void ClearPageTemplates();
// The document manager that holds the page templates: the application's, else one of the layer's
// own (tests and tools).
CQvDocManager* GetPageDocManager();
void SetPageDocManager(CQvDocManager* manager);
int OpenPageOrDefault(LPCSTR name, CFrameWnd** out);

// The seventeen page templates, in the order the application registers them: each with resource
// 129, the document class, and its frame and view classes (views of other folders by class name).
// A template whose view class is not linked in is left out. Returns how many were registered.
int CreatePageTemplates(CDocManager* manager, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                        CRuntimeClass* splitFrameClass);

// Page frames found through the templates' documents.
CFrameWnd* FindPageFrameByName(LPCSTR name);
CFrameWnd* FindNewestPageFrame();
