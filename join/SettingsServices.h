#pragma once
// The settings sheet and its pages as the terminal reaches them: the settings host of the page
// commands, the services of the settings list, the flat indicator buttons' services and the
// templates loaded at start.

namespace terminal {

void BindSettingsServices();

}  // namespace terminal
