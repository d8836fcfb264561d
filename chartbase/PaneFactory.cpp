/*
 * Keeps one slot of function pointers per pane class, and the other calls look a slot up before
 * calling through it. Registration has to come first: with an empty slot creation returns null,
 * and the reuse and set-up calls do nothing.
 */
#include "chartbase/PaneFactory.h"

namespace {
PaneClassEntry g_entries[PANE_CLASS_COUNT];
}

void RegisterPaneClass(PaneClass paneClass, const PaneClassEntry& entry) {
  if (paneClass >= 0 && paneClass < PANE_CLASS_COUNT) g_entries[paneClass] = entry;
}

void UnregisterPaneClass(PaneClass paneClass) { RegisterPaneClass(paneClass, PaneClassEntry{}); }

const PaneClassEntry* FindPaneClass(PaneClass paneClass) {
  if (paneClass < 0 || paneClass >= PANE_CLASS_COUNT) return nullptr;
  // One of the two creation functions is enough to count as registered. An entry holding just
  // reuse or setup gives null here, so neither would run.
  return g_entries[paneClass].create || g_entries[paneClass].createDefault ? &g_entries[paneClass] : nullptr;
}

CCutBase* CreatePaneOfClass(PaneClass paneClass, const PaneCreateArgs& args) {
  const PaneClassEntry* e = FindPaneClass(paneClass);
  return e && e->create ? e->create(args) : nullptr;
}

CCutBase* CreateDefaultPaneOfClass(PaneClass paneClass) {
  const PaneClassEntry* e = FindPaneClass(paneClass);
  return e && e->createDefault ? e->createDefault() : nullptr;
}

void ReusePaneOfClass(PaneClass paneClass, CCutBase* pane, const PaneCreateArgs& args) {
  const PaneClassEntry* e = FindPaneClass(paneClass);
  if (e && e->reuse && pane) e->reuse(pane, args);
}

void SetUpPaneOfClass(PaneClass paneClass, CCutBase* pane, const PaneCreateArgs& args) {
  const PaneClassEntry* e = FindPaneClass(paneClass);
  if (e && e->setup && pane) e->setup(pane, args);
}
