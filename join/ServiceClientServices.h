#pragma once
// The broker information service as the terminal reaches it: the prompt list of the status bar,
// the service login the title bar fills its addresses with, the research-report window of the
// page frame's service, and the screening and reservation windows of the page commands.
#include "mfc/Afx.h"

class CQvChildFrame;

namespace terminal {

void BindServiceClient();
// Pushed items of the service show in the information pop-up.
void BindPushedItemPopup();
// The page frame's research-report service (a search for the stocks of the request): the
// information site host hands it here.
void ShowServiceResearchReport(const void* request);
// Whether the build has the command's service window, and running it for the page.
BOOL HasServiceDialogCommand(UINT id);
BOOL RunServiceDialogCommand(UINT id, CQvChildFrame* frame);

}  // namespace terminal
