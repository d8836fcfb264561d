#pragma once
// Services of the page frame's module for its commands and other folders: package installations
// on a worker thread and the windows of the running jobs.
#include "mfc/Afx.h"

struct InstallJob;

// Starts the installation on a worker of its own with a copy of the request; the window thread
// does not wait for it. While one runs the user is asked whether to stop it instead. 1 when a
// worker was started.
int StartPackageInstall(CWnd* frame, const InstallJob* request);
// Returns when every installation worker has ended (shutdown and tests).
void WaitForPackageInstall();
// The alarm list window of the "Compile Data" services (null when it is not a window).
HWND GetAlarmListWindow();
void SetAlarmListWindow(HWND window);
