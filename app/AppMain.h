#pragma once
// The program's entry routine: the application's start-up, message loop and end.
namespace app {
// Runs the terminal with the command line; the process exit code.
int RunTerminal(const char* commandLine);
}
