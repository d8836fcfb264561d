#pragma once
// What the settings pages take from dialogs that live beside them (the public input box, the
// hot-key entry, the pages of other parts of the sheet). Each hook left empty makes its button
// grayed or its page absent, and says so once in the run log.
#include "mfc/Afx.h"

class CPropertyPage;
class CQvChildFrame;
struct HotKeyAction;

struct SettingsPageHooks {
  // One line of text: empty when cancelled; refuses an empty text and any of the used names.
  CString (*inputBox)(LPCSTR caption, LPCSTR prompt, LPCSTR defaultText, const CStringArray* used) = nullptr;
  // The hot-key entry dialog for one chart action; TRUE after the record took the new key.
  BOOL (*editHotKey)(CWnd* parent, LPCSTR title, HotKeyAction* action) = nullptr;
  // The page of the sheet that another part provides: the real-time commentary settings (given
  // the page frame).
  CPropertyPage* (*createRealTimeInfoPage)(CQvChildFrame* frame) = nullptr;
  // Hands the dialog colours to the formula plug-in after the colours changed.
  void (*updatePluginColors)() = nullptr;
};
SettingsPageHooks& GetSettingsPageHooks();
