/*
 * Gives the harnesses one temporary folder and a store set up once. The folder is a function-local
 * static, so the first caller creates it and later callers share it. InitStore builds on that
 * folder: it writes sample data, clears what is in memory and loads the code lists again.
 */
#include "fuzz/FuzzSupport.h"

#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "testing/TempFolder.h"

namespace fuzz {
namespace {
platform::TempFolder& Folder() {
  static platform::TempFolder folder;
  return folder;
}
}  // namespace

const std::string& FolderWindows() { return Folder().WindowsPath(); }

std::string WriteInput(const char* relative, const uint8_t* data, size_t size) {
  Folder().Write(relative, std::string_view(reinterpret_cast<const char*>(data), size));
  return Folder().Windows(relative);
}

void InitStore() {
  static const bool done = [] {
    // Called for its side effect: the folder must exist before the caches are reset and the roots
    // worked out.
    Folder();
    ResetProgramDirCaches();
    ResetLocalDataRoots();
    InitLocalDataRoots();
    // A small sample market on disk, read back as the terminal reads it at start.
    SampleDataSpec spec;
    spec.stocksPerMarket = 4;
    spec.firstDate = 20241201;
    MakeSampleData(spec);
    FreeMarketTable();
    FreeExRightsMap(TRUE);
    ClearFinanceMap(TRUE);
    ResetLocalDataRoots();
    ResetProgramDirCaches();
    InitLocalDataRoots();
    LoadCodeListFiles();
    return true;
  }();
  (void)done;
}

}  // namespace fuzz
