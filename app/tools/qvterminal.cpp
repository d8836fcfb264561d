// The terminal: sets the program folder (the data tree, $QV_HOME or the "terminal" folder beside the
// build), shows the desktop (QV_DISPLAY=sdl: a real window, QV_SCREEN=WxH its size) and runs the
// application.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "join/TerminalJoin.h"
#include "display/Desktop.h"
#include "win32/Paths.h"
#include "win32/SessionEnd.h"
#include "win32/TextCodec.h"

namespace {

std::filesystem::path DataTree(const char* argv0) {
  if (const char* home = std::getenv("QV_HOME"); home && *home) return home;
  std::error_code error;
  const auto exe = std::filesystem::canonical("/proc/self/exe", error);
  const auto beside = (error ? std::filesystem::path(argv0).parent_path() : exe.parent_path()) / ".." / "terminal";
  return beside;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  const std::filesystem::path home = std::filesystem::weakly_canonical(DataTree(argv[0]), error);
  std::filesystem::create_directories(home, error);
  platform::SetModuleFileName(platform::WindowsPathFromLinux(home.string()) + "\\Merowlind.exe");
  // QV_SCREEN=1280x800 fits the desktop to a smaller display than the default 1920x1080.
  int width = 0, height = 0;
  if (const char* screen = std::getenv("QV_SCREEN"); screen && std::sscanf(screen, "%dx%d", &width, &height) == 2 &&
                                                     width >= 640 && height >= 480 && width <= 8192 && height <= 8192)
    platform::desktop::SetScreenSize(width, height);
  // SIGTERM, SIGHUP or SIGINT: the terminal closes as on 退出 and writes its files. Installed before
  // the display starts, so a request that comes during the start never reaches another road.
  platform::EndSessionOnTermination();
  if (!platform::desktop::StartFromEnvironment()) {
    if (std::getenv("QV_DISPLAY")) std::fprintf(stderr, "qvterminal: no display window; running on the off-screen desktop\n");
    // Nobody could see or answer a message box there: a second start on the folder says so here.
    g_pfnTellAlreadyRunning = [] { std::fprintf(stderr, "qvterminal: %s\n", platform::GbkToUtf8(g_szAlreadyRunning).c_str()); };
    g_pfnTellFolderUnwritable = [] { std::fprintf(stderr, "qvterminal: %s\n", platform::GbkToUtf8(g_szFolderUnwritable).c_str()); };
    g_pfnTellExitSaveFailed = [] { std::fprintf(stderr, "qvterminal: %s\n", platform::GbkToUtf8(g_szExitSaveFailed).c_str()); };
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  terminal::BindTerminalModules();
  const int code = app::RunTerminal(commandLine.c_str());
  platform::desktop::StopSdl();
  return code;
}
