#pragma once
// Help texts of windows and pages, kept in "HelpID.cfg" after bracketed keys. A key not in the
// file yet is appended to it, so the file collects every key still waiting for a text.
#include "mfc/Afx.h"

// Shown when there is no text for a key.
#define HELP_TEXT_MISSING "这是什么?"

// The text after the key up to the next occurrence of the key's first character, leading line
// ends removed; never empty.
CString LookupHelpId(CString filePath, CString key);
void LookupHelpId(CString& out, CString filePath, CString key);
