#pragma once
// The pages open at exit, kept in "Setting\OpenPages.ini" and opened again at the next start: each
// page's name, template, stock and K-line period, and which page was active. The file is written
// whole; a damaged one is refused with a run-log line and left on disk.
#include <vector>

#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"

struct OpenPageEntry {
  CString name;
  int templateId = 0;
  CodeInfo code{};  // market type 0: no stock
  int period = 0;
  // A report page: the sort column's id (-1: none) and direction, the list row of the row bar
  // (-1: none) and its stock.
  int sortId = -1;
  int ascending = 0;
  int listRow = -1;
  CodeInfo focus{};
  // What the page showed, when the page is opened by a command rather than by its name alone (a
  // stock's detail, the sector report): its target's category (0: none) and kind word; its code is
  // `code`.
  int item = 0;
  DWORD itemFlags = 0;
  // The page window shown at its normal size (not maximised), with that rectangle.
  int normal = 0;
  CRect place{0, 0, 0, 0};
};

struct OpenPageList {
  std::vector<OpenPageEntry> pages;
  int active = -1;
};

// At most this many pages are kept.
constexpr int kMaxOpenPages = 32;

CString GetOpenPagesPath();
// TRUE when the list was written whole.
BOOL WriteOpenPages(LPCSTR path, const OpenPageList& list);
// FALSE (with a run-log line) when the file is missing or damaged; the list is then empty.
BOOL ReadOpenPages(LPCSTR path, OpenPageList& list);

// The open page frames of the main window, in their window order, and the active one.
OpenPageList CollectOpenPages();
BOOL SaveOpenPages();
// Opens the saved pages and activates the one that was active; the number opened.
int RestoreOpenPages();
