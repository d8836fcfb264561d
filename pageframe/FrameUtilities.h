#pragma once
// Small routines of the page frame's menus and connection handling: menu items of ini files in
// the settings folder, saving a received buffer, and the server name of a login answer type.
#include "mfc/Afx.h"

// The link text of a menu ini item: items are the keys with non-empty values, numbered over all
// sections in file order; with a wanted key the first key equal to it (any case). Empty when none.
CString FindMenuIniEntry(LPCSTR file, int index, CString* key, CString* section, LPCSTR wantedKey);
// The same within one section.
CString FindSectionEntry(LPCSTR file, int index, CString* key, LPCSTR section, LPCSTR wantedKey);
// Writes the bytes to the path ("temp.txt" of the settings folder when empty); the path written,
// or empty for no data or a file that cannot be opened.
CString SaveBufferToFile(const void* data, int length, LPCSTR path);
// The site name of the connection of a login answer type, or "未知".
CString GetServerNameOfLoginType(int loginType);

struct CodeInfo;
// Decimals a stock's prices are shown with; the silver codes ("AGTD", "AGT+D", "XAGUSD") show none.
SHORT GetDisplayPriceDecimals(const CodeInfo* code);

// A packed month-day-hour-minute stamp MMDDHHMM.
struct MinuteStamp {
  DWORD value = 0;
  void Split(int& month, int& day, int& hour, int& minute) const;
  // "MM-DD HH:MM", every part at least two digits wide.
  CString Format() const;
};
