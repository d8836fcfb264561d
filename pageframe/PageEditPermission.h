#pragma once
// The page edit permissions of the profile (section "拆分许可" of "Setting\Merowlind.ini"): a page
// view's right-button menu gets the window operations and the insertable contents of a split
// page unless the profile forbids page editing.
#include "mfc/Afx.h"

class CMenu;
class CView;

// Menu resource of the window operations.
enum : UINT { IDR_WINDOW_OPERATIONS_MENU = 26012 };

// 0 when page editing is forbidden ("不许可" non-zero) or the menu is not a live menu; else 1.
// Without force the menu grows only for a view whose chart host is a split part (host style bit 2
// without 0x1000000); with force (a view inside a split view) always: a separator, "窗口操作"
// (menu 26012 when the program has it) and "插入内容" (the split views' content menu); nothing at
// all when neither popup exists.
int GetPageEditPermission(CMenu* menu, CView* view, BOOL force);

// Appends copies of the source's items (popups copied whole) to the target.
void CopyPopupMenu(CMenu* target, CMenu* source);
