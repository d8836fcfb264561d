#pragma once
// What the main frame needs of the windows built beside it: the page frames, the page-tab manager
// and the tool-bar dialogs, one table per role. The main frame finds page frames by their run-time
// class name and reaches their operations only through these entries, which the program fills in
// at start-up; an empty entry is a service that is not there (the caller's "none" path).
#include "mfc/Afx.h"

class CFrameWnd;
class CMainFrame;
class CWnd;
class CWinApp;

// ---- page registry: page frame classes, templates and definitions
struct PageTemplateLink {
  // Page frame and view classes by name, for the page templates; without it the announced classes.
  CRuntimeClass* (*findClass)(LPCSTR name) = nullptr;
  // The page frame class; without it the class announced under the name "CQvChildFrame".
  CRuntimeClass* pageFrameClass = nullptr;
  // The document manager's page opening by template id; the page frame or null.
  CFrameWnd* (*activatePageOfTemplate)(short templateId, int create, void* parameter, int a, int b) = nullptr;
  // Registers the page templates with the application (its document manager made when missing);
  // how many. Without it the templates are made from the class names below.
  int (*registerPageTemplates)(CWinApp* app, class CDocTemplate** quoteTemplate) = nullptr;
  // The page-template map of the page model: template id -> template.
  void (*registerPageTemplate)(short templateId, class CDocTemplate* tmpl) = nullptr;
  // Opens a page by name; the new page frame or null.
  CFrameWnd* (*openPageByName)(LPCSTR name, int mode) = nullptr;
  // Page definitions: whether one has the name; the pages shown in the main menu with their hot
  // keys and their positions among all definitions.
  BOOL (*pageDefinitionExists)(LPCSTR name) = nullptr;
  void (*listMenuPages)(CStringArray& names, CStringArray& hotKeys, CUIntArray& positions) = nullptr;
  // The page properties dialog on a copy of the page's definition; on OK the definition is
  // written or renamed (refused names with their own message) and copied back into the page.
  // TRUE when it was, with the names before and after.
  BOOL (*editPageProperties)(CFrameWnd* page, CString& oldName, CString& newName) = nullptr;
  // Renames a page definition (names the registry refuses are refused with its own message);
  // FALSE when not renamed.
  BOOL (*renamePageDefinition)(LPCSTR from, LPCSTR to) = nullptr;
};

// ---- page registry: the open page frames, their captions and their closing
struct OpenPageLink {
  void (*togglePageEditMode)(CFrameWnd* page) = nullptr;
  // The page's own tool bar when the page shows no live chart view (main tool-bar presses then go
  // there); null otherwise.
  HWND (*pageButtonTarget)(CFrameWnd* page) = nullptr;
  // The page's caption title ("%s-%s" of name and view title) and page name, for the caption.
  CString (*getCaptionTitle)(CFrameWnd* page) = nullptr;
  CString (*getPageName)(CFrameWnd* page) = nullptr;
  void (*setCaptionTitle)(CFrameWnd* page, LPCSTR title) = nullptr;
  // Shows the current stock on a new quote window (a technical-analysis page made without one).
  void (*showCurrentStock)(CFrameWnd* page) = nullptr;
  // The market class of the active page (0x1000 when no page says otherwise).
  WORD (*getPageMarketClass)() = nullptr;
  // The open pages are saved at close and opened again after the start page.
  BOOL (*saveOpenPages)() = nullptr;  // FALSE when the list could not be written
  void (*restoreOpenPages)() = nullptr;
  // The page-name map of the open pages (name -> window), walked when no frame list is known.
  void (*forEachOpenPage)(void (*visit)(HWND page, void* data), void* data) = nullptr;
  // Process-wide page state that closing touches.
  BOOL (*isClosingAllPages)(CFrameWnd* page) = nullptr;
  void (*hideFloatingWindow)() = nullptr;
  void (*clearPageNameMap)() = nullptr;
  void (*shutdownModules)() = nullptr;
};

// ---- data: a page frame's requests and answers
struct PageDataLink {
  void (*dispatchAnswers)(CFrameWnd* page) = nullptr;
  void (*resetComm)(CFrameWnd* page) = nullptr;
  int (*makeRequests)(CFrameWnd* page, WPARAM a, LPARAM b, WORD* count, LPARAM d, LPARAM e, LPARAM f,
                      LPARAM g) = nullptr;
  int (*collectViewRequests)(CFrameWnd* page, LPARAM a, LPARAM b, LPARAM c, LPARAM d) = nullptr;
  void (*refreshRequests)(CFrameWnd* page) = nullptr;
};

// ---- tab strips: the page-tab manager of the MDI client and the page tab bar
struct PageTabLink {
  // Makes the manager over the main window's MDI client when the window style shows the bar.
  void (*attachTabManager)(CMainFrame* frame) = nullptr;
  // Null when no manager is attached.
  void* (*getTabManager)() = nullptr;
  void (*detachTabManager)(void* manager) = nullptr;  // detaches and deletes it
  void (*suspendTabRefresh)() = nullptr;
  void (*resumeTabRefresh)() = nullptr;
  BOOL (*openWorkspace)(LPCSTR name, int mode) = nullptr;
  // The tab strip's items, by index or (byPointer) by item pointer: the page name and the data
  // value (the page frame's window, 0 while it has none, or the markers 0x1000 and 0x2000).
  BOOL (*getTabItem)(WPARAM item, BOOL byPointer, CString& name, DWORD& data) = nullptr;
  BOOL (*setTabData)(WPARAM item, DWORD data) = nullptr;
  void (*deleteTab)(WPARAM item) = nullptr;
  // The strip's menu of all tabs at the cursor: the chosen tab index, -1 when none.
  int (*chooseTabByMenu)() = nullptr;
  // A page tab of the page tab bar: its page name and frame window; FALSE for no such tab.
  BOOL (*getPageTab)(int index, CString& name, HWND& frame) = nullptr;
  // Marks the tab as in the current workspace (clears bit 0 of its flags) or out of it (flags 1).
  void (*markPageTab)(int index, BOOL inWorkspace) = nullptr;
  void (*renamePageTab)(int index, LPCSTR name) = nullptr;
  // Saves a hidden tab's page under its page name and closes it once no longer modified.
  void (*savePageOnTabClose)(CFrameWnd* page) = nullptr;
};

// ---- bars: the tool-bar dialogs of the main frame's bar table, made by their factory when missing
struct ToolBarDialogLink {
  CWnd* (*createToolBarDialog)(CMainFrame* frame, WORD barId) = nullptr;
  void (*releaseToolBarDialog)(CWnd* bar) = nullptr;
};

// ---- status strip: the status bar's connection indicator
struct StatusStripLink {
  void (*setConnectionProgress)(float value) = nullptr;
};

// Each role's table, filled by the program at start-up.
PageTemplateLink& GetPageTemplateLink();
OpenPageLink& GetOpenPageLink();
PageDataLink& GetPageDataLink();
PageTabLink& GetPageTabLink();
ToolBarDialogLink& GetToolBarDialogLink();
StatusStripLink& GetStatusStripLink();

// The page frame most recently constructed: set by its constructor, cleared by its destructor.
void SetLastCreatedPageFrame(CFrameWnd* page);
CFrameWnd* GetLastCreatedPageFrame();

// TRUE when the window is a page frame (its class derives from "CQvChildFrame").
BOOL IsPageFrame(const CWnd* wnd);
