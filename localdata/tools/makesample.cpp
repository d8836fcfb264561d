// makesample [--if-missing] [--stocks N] <program folder>: writes the sample data tree the terminal
// starts on without a server; with --if-missing a folder that already has its code lists is left as
// it is, unless an earlier run was stopped part way. --stocks gives the stocks of each market
// (1 to 20,000). The folder's "sample.mark" says "writing" while the tree is written and
// "complete" once every file is there.
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "win32/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kMostStocks = 20000;

int Usage() {
  std::fprintf(stderr, "usage: makesample [--if-missing] [--stocks N] [--domestic-only] <program folder>  (N from 1 to %d)\n",
               kMostStocks);
  return 2;
}

void Mark(const std::filesystem::path& folder, const std::string& text) {
  std::ofstream(folder / "sample.mark", std::ios::trunc) << text << "\n";
}

bool MarkedWriting(const std::filesystem::path& folder) {
  std::ifstream in(folder / "sample.mark");
  std::string word;
  return in >> word && word == "writing";
}

}  // namespace

int main(int argc, char** argv) {
  bool ifMissing = false;
  SampleDataSpec spec;
  spec.hongKongAndFutures = true;
  const char* target = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--if-missing") == 0) {
      ifMissing = true;
    } else if (std::strcmp(argv[i], "--stocks") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != 0 || n < 1 || n > kMostStocks) return Usage();
      spec.stocksPerMarket = (int)n;
    } else if (std::strcmp(argv[i], "--domestic-only") == 0) {
      spec.hongKongAndFutures = false;
    } else if (argv[i][0] != '-' && target == nullptr) {
      target = argv[i];
    } else {
      return Usage();
    }
  }
  if (target == nullptr) return Usage();
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(target, error).lexically_normal();
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "makesample: cannot make %s\n", target);
    return 1;
  }
  const std::string windows = platform::WindowsPathFromLinux(folder.string());
  platform::SetModuleFileName(windows + "\\Merowlind.exe");
  ResetProgramDirCaches();
  InstallStockLookup();
  // A tree whose writing was stopped is written again, even with --if-missing.
  if (ifMissing && !MarkedWriting(folder) && HasCodeListFiles()) return 0;
  Mark(folder, "writing");
  if (!MakeSampleData(spec)) {
    std::fprintf(stderr, "makesample: some files could not be written\n");
    return 1;
  }
  Mark(folder, "complete " + std::to_string(spec.stocksPerMarket) + " stocks a market");
  if (!ifMissing) std::printf("sample data written below %s (%d stocks a market)\n", folder.string().c_str(), spec.stocksPerMarket);
  return 0;
}
