#pragma once
// Labels, names and small record tables that windows of many parts display or compare against.
// Built once at start-up and only read afterwards.
#include "mfc/String.h"

// Star texts of information levels 1 to 5, each 10 bytes so that a column of stars lines up.
extern const CString g_InfoLevelStars[5];

// A data category of the single-day download page.
struct DownloadCategoryItem {
  DownloadCategoryItem(WORD kind, LPCSTR name) : kind(kind), name(name) {}
  WORD kind;
  CString name;
};
extern const DownloadCategoryItem g_DownloadCategories[6];

// Names of the finance items 1 to 39: item n is g_FinanceItemNames[n - 1].
extern const CString g_FinanceItemNames[39];

// Font faces that the HTML editor offers, matched byte for byte.
extern const CString g_EditorFontNames[8];

// A menu resource of the shortcut-key page and the name it is shown by.
struct MenuNameItem {
  MenuNameItem(int menuId, LPCSTR name) : menuId(menuId), name(name) {}
  int menuId;
  CString name;
};
extern const MenuNameItem g_ShortcutMenuNames[9];

extern const CString g_ChooseIndicatorPrompt;
extern const CString g_ProfileFileName;

// Icon markup of an attachment by type number 0 to 4.
extern const CString g_AttachmentIcons[5];
// The icon of an attachment type given as decimal text; types outside 0 to 4 show the PDF icon.
const CString& GetAttachmentIcon(LPCSTR typeText);

// Market categories 0x1000, 0x2000, 0x4000, 0x5000 and 0x8000, in this order.
extern const CString g_MarketCategoryNames[5];
extern const WORD g_MarketCategoryWords[5];

// Shown in place of an empty or invalid number: a blank and the full-width hyphen-minus.
extern const CString g_InvalidValueText;
extern const CString g_NoLoginHelpText;

// Faces of the shared GDI object table's interface fonts.
extern const CString g_GuiFaceName;
extern const CString g_FallbackFaceName;
extern const CString g_VerticalFaceName;

// Full-width characters the formula scanner accepts for their ASCII forms; in the first four every
// character is two bytes, so a character's position is its byte offset / 2.
extern const char g_FullWidthPunctuation[];
extern const char g_FullWidthOperators[];
extern const char g_FullWidthDigits[];
extern const char g_FullWidthLetters[];
// One-byte symbols that the text splitter takes as characters of their own.
extern const char g_AsciiSymbols[];

// Position of a two-byte character in one of the full-width tables, -1 when absent. Only whole
// characters match, never a trail byte followed by the next lead byte.
int FindFullWidthChar(const char* table, const char* ch);
