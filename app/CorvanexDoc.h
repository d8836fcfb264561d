#pragma once
// The document class of every page template: a page document that keeps the page frames' own
// titles and the main window's menu.
#include "mfc/Afx.h"
#include "mfc/Document.h"

class CCorvanexDoc : public CDocument {
  DECLARE_DYNCREATE(CCorvanexDoc)
public:
  CCorvanexDoc() = default;
  void Serialize(CArchive& ar) override;
  void SetTitle(LPCSTR) override {}
  BOOL OnNewDocument() override;
  void OnCloseDocument() override;
  BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
  // No menu of its own: the main window's menu stays when a page becomes active.
  HMENU GetDefaultMenu() { return nullptr; }
};

// Whether a page's chart view may be saved: set by the page model (a page frame without stored
// placement saves only chart pages of kinds 4 and 5). Null: every page may be saved.
extern BOOL (*g_pfnMaySavePage)(CDocument* doc);
