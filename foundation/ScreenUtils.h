#pragma once
// Menu, screen and platform tests the frames and dialogs share.
#include "mfc/Afx.h"

// Deletes the items from a position to the end, last first; how many were deleted.
int DeleteMenuItemsFrom(HMENU menu, int position);
// TRUE when the screen is at most 800 pixels wide.
BOOL IsSmallScreen();
// 0: the NT family; 2: the other family above major version 3; 1: the other family up to 3.
BOOL CheckWindowsVersion(int kind);
// Hooks the display settings call; they do nothing.
void EmptyHandler21();
void EmptyHandler22();
