#pragma once
// The user's favourites: ".url" shortcut files in a folder of the user's, shown as a menu of
// subfolder popups and shortcuts, each level sorted by name.
#include "mfc/Afx.h"

// Favourite trees deeper than this (or folders that loop through links) are not walked further.
constexpr int kFavoritesMaxDepth = 8;
// Entries of one menu beyond this are left out: the menu must stay usable.
constexpr int kFavoritesMaxEntries = 1000;

// The shell's favourites folder when the profile names one, else "Favorites\" of the settings
// folder; ends with a backslash.
CString GetFavoritesFolder();
// Fills the menu from the folder: the index after the last entry added (ids are index + 1).
int BuildFavoritesMenu(LPCSTR folder, int first, CMenu* menu, CStringArray* addresses, int depth = 0);
// Writes "<title>.url" into the folder (a free name, written whole); TRUE when written.
BOOL WriteFavoriteFile(LPCSTR folder, const CString& title, const CString& address, CString* path = nullptr);
