// The formula library's windows for a person to look at (QV_DISPLAY=sdl shows them in a real
// window): a frame over the sample market, the keyboard wizard below it after "600" is typed, the
// formula tree in the frame and the editor showing MACD with a misspelt parameter tested. With an argument the screen is saved as a
// PNG after the first paints and the demo ends.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formulastore/RuziZev.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "formula/SharedRecords.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "mfc/Afx.h"
#include "win32/LibLoader.h"
#include "win32/Paths.h"

int main(int argc, char** argv) {
  namespace desk = platform::desktop;
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "ruzizev-demo";
  std::filesystem::create_directories(home);
  platform::SetModuleFileName(platform::WindowsPathFromLinux(home.string()) + "\\Merowlind.exe");
  ResetProgramDirCaches();
  InitLocalDataRoots();
  desk::SetScreenSize(1000, 640);
  if (!desk::StartFromEnvironment())
    std::fprintf(stderr, "wizarddemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  SampleDataSpec spec;
  spec.stocksPerMarket = 40;
  MakeSampleDataIfMissing(spec);
  LoadCodeListFiles();
  RegisterRuziZevDll();
  HMODULE library = ::LoadLibrary("RuziZev.dll");
  auto openCompile = reinterpret_cast<int (*)(HWND, int, int)>(::GetProcAddress(library, "TevOpenCompile"));
  auto openExpress = reinterpret_cast<HWND (*)(int, void*)>(::GetProcAddress(library, "TevOpenExpress"));
  auto showExpression = reinterpret_cast<HWND (*)(LPCSTR)>(::GetProcAddress(library, "QvShowExpression"));

  auto* frame = new CFrameWnd;
  frame->Create(nullptr, "键盘精灵演示", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 300, 400));
  openCompile(frame->m_hWnd, 0, 2);
  struct {
    int flags;
    HWND owner;
  } bar{1024, frame->m_hWnd};
  if (HWND tree = openExpress(0, &bar)) {
    CRect client;
    frame->GetClientRect(&client);
    ::MoveWindow(tree, 0, 0, client.Width(), client.Height(), TRUE);
  }
  if (HWND editor = showExpression("MACD")) {
    ::SetWindowPos(editor, nullptr, 330, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // A misspelt parameter, tested: the compile messages show.
    ::SetDlgItemText(editor, 1005, "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONGX);\r\nDEA:EMA(DIF,MID);");
    ::SendMessage(editor, WM_COMMAND, 1008, 0);
  }

  #pragma pack(push, 1)
  struct {
    RECT rect;
    WORD flags;
    BYTE reserved[26];
  } placement{};
  #pragma pack(pop)
  frame->GetWindowRect(&placement.rect);
  placement.flags = 0x0C;
  FormulaSelectInfo info;
  info.first = const_cast<char*>("6");
  info.second = &placement;
  info.requestCode = 0x600;
  info.fourth = frame->m_hWnd;
  openExpress(5, &info);
  desk::Pump();
  desk::TypeText("00");

  int paints = 0;
  MSG msg;
  while (::IsWindow(AfxHwndOf(frame))) {
    if (argc > 1) {
      desk::Pump();
      if (++paints == 3) {
        desk::SaveScreenPng(argv[1]);
        break;
      }
      continue;
    }
    if (!::GetMessage(&msg, nullptr, 0, 0)) break;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return 0;
}
