/*
 * Keeps one factory pointer for the whole program, through which dialogs get their editor pane; a
 * later binding replaces the earlier one.
 */
#include "info/web/InfoEditorPane.h"

#include "foundation/RunLog.h"

namespace {
InfoEditorPaneFactory g_infoEditorPaneFactory = nullptr;
}  // namespace

void BindInfoEditorPaneFactory(InfoEditorPaneFactory factory) { g_infoEditorPaneFactory = factory; }

BOOL IsInfoEditorPaneFactoryBound() { return g_infoEditorPaneFactory != nullptr; }

CInfoEditorPane* CreateInfoEditorPane() {
  if (g_infoEditorPaneFactory) return g_infoEditorPaneFactory();
  // Static, so repeated calls log the message once.
  static bool told = false;
  if (!told) {
    told = true;
    WriteRunLog("No HTML editor is bound: the publishing dialog keeps a plain text box.");
  }
  return nullptr;
}
