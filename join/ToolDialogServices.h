#pragma once
// The tool dialogs of the page commands: the broker seats, the joint analysis, the option quotes
// and the calculators, and the answers the page frame hands the modeless ones.
#include "mfc/Afx.h"

class CQvChildFrame;
struct CommNotice;

namespace terminal {

BOOL HasToolDialogCommand(UINT id);
BOOL RunToolDialogCommand(UINT id, CQvChildFrame* frame);
// A broker seat picked in a panel (4 characters): 1 with the broker dialog shown, -1 when no
// broker has the seat.
int ShowBrokerSeatDialog(CWnd* frame, const char* seat);
// The page frame's answers: the joint analysis and the broker dialog take them while shown.
void DispatchToToolDialogs(CommNotice* notice, WPARAM flag);
// At the main window's close: the kept dialogs go.
void DestroyToolDialogs();

}  // namespace terminal
