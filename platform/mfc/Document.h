/*
 * Keeps a document's title, path, modified flag and list of views, and declares the steps for
 * creating, opening, saving and closing it. Views are walked through a POSITION cursor, not by
 * index. Most operations are virtual, so a derived document can replace one step while the others
 * still call it. The data members are public, so code outside the class can change them without
 * going through the setters.
 */
#pragma once
// CDocument: the data a template opens, shown by one or more views. A document with no views left
// closes itself when m_bAutoDelete is set.
#include "mfc/CmdTarget.h"
#include "mfc/Collections.h"
#include "mfc/String.h"

class CView;
class CDocTemplate;
class CFrameWnd;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // Start of a view walk: pass the result to GetNextView until the position becomes null. An empty
  // list gives null at once.
  virtual POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  // Returns the view at rPosition and moves rPosition on to the next. The list stores untyped
  // pointers, so the cast holds only while nothing but CView pointers are put in it.
  virtual CView* GetNextView(POSITION& rPosition) const { return (CView*)m_viewList.GetNext(rPosition); }
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
  virtual void OnCloseDocument();
  // Empty hook: a derived document overrides it to drop its own data.
  virtual void DeleteContents() {}
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual void PreCloseFrame(CFrameWnd*) {}
  virtual void OnChangedViewList();
  // Numbers the frames of a document (":1", ":2") when it has more than one.
  virtual void UpdateFrameCounts();
  virtual BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE);
  virtual BOOL DoFileSave();
  virtual void ReportSaveLoadException(LPCSTR lpszPathName, class CException* e, BOOL bSaving, UINT nIDPDefault);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate;
  CPtrList m_viewList;
  BOOL m_bModified;
  BOOL m_bAutoDelete;
  BOOL m_bEmbedded;

  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();

protected:
  DECLARE_MESSAGE_MAP()
  friend class CDocTemplate;
};
