#pragma once
// 另存为 of the page menu: the active page saved under a new name, opened again under it and
// entered in the current workspace.
#include "mfc/Afx.h"

class CQvChildFrame;
class PageSetting;

namespace terminal {

// Asks for the name (the page's own proposed) and saves; FALSE when nothing was saved.
BOOL RunPageSaveAs(CQvChildFrame* frame);
// The save with the name given: the frame of the page opened under it, or null when refused.
// With an edited definition its fields (hot key, description, options) go with the new name.
CQvChildFrame* SavePageUnderName(CQvChildFrame* frame, const CString& name, const PageSetting* edited = nullptr);

}  // namespace terminal
