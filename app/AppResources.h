#pragma once
// The main window's resources: its menus (one per market class), title and version strings.
namespace app {
void RegisterAppResources();
}
