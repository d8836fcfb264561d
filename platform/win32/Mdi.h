#pragma once
// Multiple-document windows: the "MDIClient" class that holds a frame's child windows, and the
// default procedures of MDI frames and children.
#include "win32/WinDef.h"
#include "win32/WinUser.h"

struct CLIENTCREATESTRUCT {
  HANDLE hWindowMenu;
  UINT idFirstChild;
};
typedef CLIENTCREATESTRUCT* LPCLIENTCREATESTRUCT;

struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x, y, cx, cy;
  DWORD style;
  LPARAM lParam;
};
typedef MDICREATESTRUCT* LPMDICREATESTRUCT;

#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

namespace platform {
// CreateWindowEx finds "MDIClient" once this has run (the standard controls do it too).
void RegisterMdiClientClass();
}

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active child, Ctrl+F6 (Ctrl+Tab) moves to the next, with Shift the previous.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND client,
                     HINSTANCE inst, LPARAM lParam);
#define DefFrameProcA DefFrameProc
#define DefMDIChildProcA DefMDIChildProc
