#pragma once
// The information browser's commands and bindings in the terminal.
#include "mfc/Afx.h"

class CQvChildFrame;

// 资讯检索 opens the search, 资讯收藏夹 the favourites in the browser; FALSE for other commands.
BOOL RunInfoBrowseCommand(UINT id, CQvChildFrame* frame);
BOOL HasInfoBrowseCommand(UINT id);
void BindInfoBrowse();
