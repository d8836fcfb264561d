#pragma once
// Named sets of the display settings kept in ini files of the settings folder: colours and
// display options ("ColorTempl.cfg"), fonts ("FontTempl.cfg") and report field lists
// ("TableColGroup.cfg"), one section per set. The profile's section "system" names the set in
// use of each file (key = the file's name).
#include <vector>

#include "mfc/Afx.h"

class CListBox;
struct COptionItem;

// Kind bits; one call names one kind (the colour page's 9 is colours with options).
enum : int {
  TEMPLATE_COLORS = 1,
  TEMPLATE_FONTS = 2,
  TEMPLATE_FIELDS = 4,
  TEMPLATE_OPTIONS = 8,
  TEMPLATE_EXTERNAL = 0x80,
  TEMPLATE_HOTKEYS = 0x100,  // keyboard templates: files of "Keyboard\", only their name is kept here
};

typedef std::vector<std::vector<CString>> TemplateEntries;

CString GetTemplateFileName(int kind);
// The file in the settings folder, created empty when missing.
CString GetTemplateFilePath(int kind);
// Section names of the kind's file, in file order, appended.
int GetTemplateNameList(CStringArray& names, int kind);
// Every value of the set split at ";", in file order; values longer than 1023 are cut.
int ReadTemplate(LPCSTR name, TemplateEntries& entries, int kind);
// The set of the kind's file the profile names as in use ("" when none), and naming one.
CString GetCurrentTemplateName(int kind);
void SetCurrentTemplateName(int kind, LPCSTR name);
// The set the window style names for colours (1), fonts (2) or hot keys (0x100); without a window
// style (or a name in it) the one the profile names. Recording writes both, so the choice holds
// with and without a style.
CString GetStyleTemplateName(int kind);
void RecordStyleTemplateName(int kind, LPCSTR name);
// Writes key=value into the set in use of the kind's file; FALSE when none is named.
BOOL WriteTemplateValue(LPCSTR key, LPCSTR value, int kind);
// A value option takes the text; the option's entry goes into the colour set in use.
void SaveOptionItem(COptionItem* option, int writerKind, LPCSTR value);
// The lines of a settings list (or, kind 4, a list whose item data are column ids) as the set.
void SaveTemplate(LPCSTR name, CListBox* list, int kind);
// Applies the sets; -1 when no colour set is named or found in the profile. Kind 4 with an array
// reads the field list into it instead and returns its count.
int ApplyColorFontTemplate(LPCSTR colorName, LPCSTR fontName, int kind, CDWordArray* fields);
int ApplyTemplate(LPCSTR name, int kind, CDWordArray* fields);
// Removes the set's section from the kind's file.
BOOL DeleteTemplate(LPCSTR name, int kind);

// The entry texts, as the files keep them.
CString FormatColorEntry(short id);
CString FormatFontEntry(short id);
CString FormatOptionEntry(const COptionItem* option, int writerKind);
CString TemplateEntryKey(LPCSTR name, int id);
