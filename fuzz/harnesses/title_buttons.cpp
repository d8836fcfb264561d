// The title button sets of "TopTitleButton.cfg" and the workspaces of "WindowTab.ini": settings
// files a user or an installer edits, read by the main window's title bars and tab menus.
#include <cstdint>

#include "app/TopTitleBar.h"
#include "app/Workspaces.h"
#include "fuzz/FuzzSupport.h"
#include "win32/Windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  // The settings folder is made by its first use.
  ::CreateDirectory((fuzz::FolderWindows() + "Setting").c_str(), nullptr);
  fuzz::WriteInput("Setting/TopTitleButton.cfg", data, size);
  fuzz::WriteInput("Setting/WindowTab.ini", data, size);
  for (const char* section : {"Left", "Middle", "Right", "Top"}) {
    TitleButtonSet set;
    LoadTitleButtonSet(set, section);
    set.SetArea(0, 0, 400, 30, TRUE);
    set.HitTest(5, 5);
    for (auto& button : set.buttons) FillLoginIntoUrl(button->text2, "user", "p&w");
  }
  CStringArray names, pages;
  ReadWorkspaceNames(names);
  for (int i = 0; i < names.GetSize() && i < 64; ++i) {
    ReadWorkspacePages(names[i], pages);
    IsValidWorkspaceName(names[i]);
  }
  return 0;
}
