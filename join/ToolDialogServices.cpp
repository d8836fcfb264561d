// The tool dialogs that other folders' controls open through their service slots.
#include "join/TerminalJoin.h"
#include "tools/LineDialogs.h"
#include "uikit/SettingsListBox.h"

namespace terminal {

void BindToolDialogServices() {
  // The colour lists of the settings pages edit a colour item's pen here.
  GetSettingsListServices().editLineStyle = [](WORD id) -> BOOL { return EditColorLineStyle(id, AfxGetMainWnd()); };
}

}  // namespace terminal
