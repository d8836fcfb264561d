#pragma once
// The tool dialogs of the page commands: the broker seats, the joint analysis, the option quotes
// and the calculators, and the answers the page frame hands the modeless ones.
#include "mfc/Afx.h"

class CQvChildFrame;
struct CommNotice;

namespace terminal {

BOOL HasToolDialogCommand(UINT id);
BOOL RunToolDialogCommand(UINT id, CQvChildFrame* frame);
// The figure requests these dialogs serve (the Gann parameters, the large-order window): TRUE with
// the answer when the request is one of them.
BOOL RunToolFigureDialog(UINT id, void* object, CView* view, INT_PTR* answer);
// A broker seat picked in a panel (4 characters): 1 with the broker dialog shown, -1 when no
// broker has the seat.
int ShowBrokerSeatDialog(CWnd* frame, const char* seat);
// The page frame's answers: the joint analysis and the broker dialog take them while shown.
void DispatchToToolDialogs(CommNotice* notice, WPARAM flag);
// At the main window's close: the kept dialogs go.
void DestroyToolDialogs();

}  // namespace terminal
