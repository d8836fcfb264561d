#pragma once
// The global objects the program finds in place before its entry routine runs (the application,
// the display settings, the GDI table, the local-disk provider, the formula-library binding...).
// Each is entered with its place in the start-up order; they are built in that order, once, and
// destroyed in the reverse order at exit.
#include "win32/WinDef.h"

struct StartupObject {
  int order;          // place in the start-up order; equal places keep the order of entry
  LPCSTR name;
  void (*construct)();
  void (*destroy)();  // null for objects the process keeps to its end
};

void AddStartupObject(const StartupObject& object);
// Builds every entered object not yet built, in order; later entries are built by the next call.
void ConstructStartupObjects();
// Destroys the built objects, last built first.
void DestroyStartupObjects();
// Names in the order they were built (for the run log and tests).
int GetConstructedStartupObjects(LPCSTR* names, int capacity);
// Forgets every entry (tests).
void ClearStartupObjects();
