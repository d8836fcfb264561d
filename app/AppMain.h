#pragma once
// The program's entry routine: the application's start-up, message loop and end.
class CCorvanexApp;

namespace app {
// The start of the terminal without its message loop: the start-up objects (once per process),
// the resources and the application's InitInstance. The application, or null when it did not
// start (its main window is then gone).
CCorvanexApp* StartTerminal(const char* commandLine);
// Runs the terminal with the command line; the process exit code.
int RunTerminal(const char* commandLine);
}
