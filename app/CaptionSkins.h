#pragma once
// The program's own caption, drawn inside the menu bar by hooks the main frame gives the bar: a
// skin background, a caption strip of bitmaps from the settings folder, the client title with the
// active page's sub-title, the version text; and the caption's mouse behaviour.
#include "mfc/Afx.h"

class CDC;
class CMainFrame;
class CWnd;

// The client title: the status bar fills it from the profile; the product title when empty.
extern CString g_strClientTitle;

// Hands the four hooks to the frame's menu bar before the bar window is made.
void InstallMenuBarHooks(CMainFrame* frame);

int MenuBarPaintHook(CDC* dc, RECT* caption, void* unused, LPCSTR* title, LPCSTR* subTitle);
int MenuBarTopButtonsPaintHook(CDC* dc, RECT* caption);
int MenuBarTopButtonsMouseHook(CWnd* wnd, void* owner, int x, int y, RECT* caption, UINT message);
int MenuBarCaptionMouseHook(CWnd* bar, void* unused, int x, int y, RECT* caption, UINT message);

// Title strip of a page's title bar: flag 0x2000 the maximise image, 0x1000 the restore image.
int DrawChartTitleStrip(CDC* dc, RECT* rect, int flags, LPCSTR title, LPCSTR subTitle);

// The active page's caption title ("page-text"), redrawn in the main window's caption.
void UpdateMainWindowTitle(CString text, int keep);

// The shell's folder browser owned by the main window: the chosen folder's path with "\"
// appended, empty when none was chosen or it has no file-system path.
CString BrowseForFolder(LPCSTR title, UINT flags);

// The caption's sub-title for a page caption title and page name; empty when none is shown.
CString MakeCaptionSubTitle(const CString& captionTitle, const CString& pageName);
