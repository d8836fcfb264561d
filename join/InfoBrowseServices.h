#pragma once
// The information browsing library's windows in the terminal: the advanced information module's
// page template, the information manager behind 资讯收藏夹, the indicator combinations of the job host.
#include "mfc/Afx.h"

class CQvChildFrame;
struct StockScope;

void BindInfoBrowse();
// The module's page template beside the terminal's own; the number made.
int RegisterInfoBrowseTemplates(CWinApp* app);
// The information commands this library runs (the module, the favourites manager).
BOOL HasInfoBrowseCommand(UINT id);
BOOL RunInfoBrowseCommand(UINT id, CQvChildFrame* frame);
// The indicator combination a scope names; its pane count.
int ReadScopeIndicatorGroups(const StockScope* scope, CPtrArray& groups);
void FreeScopeIndicatorGroups(CPtrArray& groups);
