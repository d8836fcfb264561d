/*
 * Declares the templates that build document, frame and view together, and the manager that
 * chooses among them. The base class holds the resources and the common creation steps, while
 * derived classes decide how documents are stored and how opening works. Code that walks documents
 * uses GetFirstDocPosition and GetNextDoc, so it need not know whether there is a list or a single
 * slot.
 */
#pragma once
// Document templates join a document class, a frame class and a view class under one resource
// id; the document manager keeps the application's templates.
#include "mfc/CmdTarget.h"
#include "mfc/Collections.h"
#include "mfc/String.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
public:
  // The values are the zero-based positions of the parts in the resource string, so their order
  // must match that string.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  // Ordered from worst to best; the manager compares the values with >, so inserting or moving one
  // changes which template wins.
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

  ~CDocTemplate() override;
  virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
  virtual void LoadTemplate();
  // A null position means the walk is over. GetNextDoc returns the document at rPos and advances
  // rPos, which must not be null on entry.
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  // Overrides call the base version too, since that is what sets or clears the document's template
  // pointer.
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual Confidence MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch);

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  // The raw string with its parts separated by '\n'; GetDocString cuts them out on request.
  CString m_strDocStrings;
  // Owned by the template and destroyed with it, so frames using this menu must not destroy it.
  HMENU m_hMenuShared;
  HACCEL m_hAccelTable;

protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;
  POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
  CDocument* GetNextDoc(POSITION& rPos) const override { return (CDocument*)m_docList.GetNext(rPos); }
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;
  // Open documents in the order they were added. The list does not own them: the destructor only
  // clears their template pointers.
  CPtrList m_docList;
  // Number of new documents successfully made, not of those still open, so closing one does not
  // free its number.
  UINT m_nUntitledCount;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;
  // Any non-null value would do as the marker, but GetNextDoc recognizes exactly this one.
  POSITION GetFirstDocPosition() const override { return m_pOnlyDoc ? (POSITION)1 : nullptr; }
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;
  // Null until a document is created and again after it is removed; OpenDocumentFile tests it to
  // choose between reuse and creation.
  CDocument* m_pOnlyDoc;
};

class CDocManager : public CObject {
  DECLARE_DYNAMIC(CDocManager)
public:
  CDocManager() = default;
  ~CDocManager() override;
  virtual void AddDocTemplate(CDocTemplate* pTemplate);
  virtual POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const { return (CDocTemplate*)m_templateList.GetNext(pos); }
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual int GetOpenDocumentCount();
  virtual void OnFileNew();
  // The open command: asks for a file (titled "打开") and opens it through the application.
  virtual void OnFileOpen();
  // The file dialog of the open and save commands; TRUE with the chosen path on OK.
  virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate);
  // Holds CDocTemplate pointers, deleted by the destructor, so templates must be allocated with
  // new and added once. Their order settles ties between equal matches and makes the first one
  // serve OnFileNew.
  CPtrList m_templateList;
};
