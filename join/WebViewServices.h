#pragma once
// The web views, the memo book, the HTML dialog and the provider settings joined to the terminal.
#include "mfc/Afx.h"

class CQvChildFrame;

// The HTML dialog (page command 29811); FALSE for other commands.
BOOL HasWebViewCommand(UINT id);
BOOL RunWebViewCommand(UINT id, CQvChildFrame* frame);
void BindWebViews();
// A bar's HTML view takes a text: an address is opened, anything else is shown as HTML.
void SetBarInfoViewText(CWnd* view, LPCSTR text);
