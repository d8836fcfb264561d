// makesample <program folder>: writes the sample data tree the terminal starts on without a server.
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "win32/Paths.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makesample <program folder>\n");
    return 2;
  }
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "makesample: cannot make %s\n", argv[1]);
    return 1;
  }
  const std::string windows = platform::WindowsPathFromLinux(folder.lexically_normal().string());
  platform::SetModuleFileName(windows + "\\Merowlind.exe");
  ResetProgramDirCaches();
  InstallStockLookup();
  if (!MakeSampleData()) {
    std::fprintf(stderr, "makesample: some files could not be written\n");
    return 1;
  }
  std::printf("sample data written below %s\n", folder.string().c_str());
  return 0;
}
