#pragma once
// The page document: one per open page. It reads and writes the page file "SelfDir\<name>.qte"
// (a four-byte head, one record per view, the frame's placement), saves a page under its page
// definition, and closes pages. A damaged page file is refused and logged, never removed.
#include "mfc/Afx.h"

class PageSetting;

// Format of the page file being read or written (the shared format value of the chart records).
SHORT GetPageFileVersion();

// Modes of CQvDoc::SavePageAs.
enum : SHORT { SAVEPAGE_SAVE = 1, SAVEPAGE_SAVE_NAMED = 2, SAVEPAGE_SAVE_CLOSE = 4 };

// Page files above this size are not ours: every record is a few kilobytes at most.
constexpr ULONGLONG PAGE_FILE_SIZE_LIMIT = 16u * 1024 * 1024;

class CQvDoc : public CDocument {
  DECLARE_DYNCREATE(CQvDoc)
 public:
  CQvDoc();
  ~CQvDoc() override;

  void Serialize(CArchive& ar) override;
  void SetTitle(LPCSTR) override {}
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  // Writes the whole file beside the old one and renames it over, so a failed save keeps the old.
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  void OnCloseDocument() override;
  int SavePageAs(const PageSetting* page, SHORT mode, INT_PTR unused = 0);

  BOOL m_bViewCountMatches;

  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void LoadViews(CArchive& ar);
  // A page opened by its template writes its page file at close but never read it: before the
  // close replaces that file, its bytes go through the reader (into the closing views), and a
  // damaged one is set aside whole.
  void SetAsideUnreadDamagedFile(LPCSTR path);
  BOOL m_bSavingAtClose = FALSE;
  BOOL m_bCheckingOnly = FALSE;
  void RememberLastOpenDoc();
  CFrameWnd* NewestPageFrame();
};
