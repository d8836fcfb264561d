// The folder chooser for a person to try (QV_DISPLAY=sdl shows it in a real window): the shell
// folder tree from the desktop down and the path of the folder chosen. An argument names a Linux
// folder to stand as the home folder, whose "Desktop" and "Documents" the tree shows.
#include <cstdio>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "uikit/TevFileDialogBase.h"

int main(int argc, char** argv) {
  platform::desktop::SetScreenSize(480, 400);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "folderdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  if (argc > 1) platform::SetHomeFolder(argv[1]);
  resources::RegisterProgramResources();
  CString chosen;
  CTevFileDialogHook dlg(&chosen);
  INT_PTR result = dlg.DoModal();
  std::printf("result=%d path=%s\n", (int)result, (const char*)chosen);
  platform::desktop::StopSdl();
  return 0;
}
