#pragma once
// The default HTML templates of the left information page and their template files under the
// settings folder: a file overrides its default, ";" or "；" lines are comments, the markers
// DSWHTML_Replace_<Name> are replaced by the page builder's texts (escaped here).
#include "mfc/Afx.h"

extern const char* const g_LeftInfoBodyTemplate;
extern const char* const g_LeftInfoTableTemplate;
extern const char* const g_LeftInfoEntryTemplate;
extern const char* const g_LeftInfoItemLeftTemplate;
extern const char* const g_LeftInfoItemRightTemplate;
extern const char* const g_LeftInfoItemTemplate;

// The file names of the six templates and their defaults, in the order above.
struct LeftInfoTemplateFile {
  const char* fileName;
  const char* const* defaultText;
};
extern const LeftInfoTemplateFile g_LeftInfoTemplateFiles[6];

// The template of a file in the folder (with its trailing backslash): a file that cannot be read
// is created with the default, which is used as it stands; a readable one loses its comment lines
// and its line breaks; nothing left gives the default.
CString LoadLeftInfoTemplate(LPCSTR folder, const LeftInfoTemplateFile& file);

// Text made safe inside HTML markup and attribute values.
CString EscapeHtml(LPCSTR text);
// An item row with its link and text, and a group's heading cell; the texts are escaped.
CString FillLeftInfoItem(const CString& itemTemplate, LPCSTR link, LPCSTR text);
CString FillLeftInfoEntry(const CString& entryTemplate, LPCSTR title);
