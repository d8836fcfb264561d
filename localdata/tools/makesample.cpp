// makesample [--if-missing] <program folder>: writes the sample data tree the terminal starts on
// without a server; with --if-missing a folder that already has its code lists is left as it is.
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "win32/Paths.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const bool ifMissing = argc == 3 && std::string(argv[1]) == "--if-missing";
  if (argc != 2 && !ifMissing) {
    std::fprintf(stderr, "usage: makesample [--if-missing] <program folder>\n");
    return 2;
  }
  const char* target = argv[argc - 1];
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(target, error);
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "makesample: cannot make %s\n", target);
    return 1;
  }
  const std::string windows = platform::WindowsPathFromLinux(folder.lexically_normal().string());
  platform::SetModuleFileName(windows + "\\Merowlind.exe");
  ResetProgramDirCaches();
  InstallStockLookup();
  if (ifMissing) {
    if (!MakeSampleDataIfMissing()) {
      std::fprintf(stderr, "makesample: some files could not be written\n");
      return 1;
    }
    return 0;
  }
  if (!MakeSampleData()) {
    std::fprintf(stderr, "makesample: some files could not be written\n");
    return 1;
  }
  std::printf("sample data written below %s\n", folder.string().c_str());
  return 0;
}
