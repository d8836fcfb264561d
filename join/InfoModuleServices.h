#pragma once
// The information browsing library's windows in the terminal: the advanced information module's
// page template, the information manager of the favourites file, the indicator combinations of the job host.
#include "mfc/Afx.h"

class CQvChildFrame;
struct StockScope;

void BindInfoModule();
// The module's page template beside the terminal's own; the number made.
int RegisterInfoModuleTemplates(CWinApp* app);
// The information commands this library runs (the module, the favourites manager).
BOOL HasInfoModuleCommand(UINT id);
BOOL RunInfoModuleCommand(UINT id, CQvChildFrame* frame);
// The indicator combination a scope names; its pane count.
int ReadScopeIndicatorGroups(const StockScope* scope, CPtrArray& groups);
void FreeScopeIndicatorGroups(CPtrArray& groups);
