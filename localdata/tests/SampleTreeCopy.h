#pragma once
// The sample data of a spec generated once per test program and copied into each later test's
// program folder: generating costs seconds under the sanitizers, a copy milliseconds. After a
// copy the tables stand as the maker leaves them: the markets of the code lists, the pinyin
// table, the ex-rights and the current finance read back from the tree.
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/Pinyin.h"

#include <filesystem>
#include <map>
#include <string>

namespace sample_testing {

// MakeSampleData(spec) for the program folder at `programFolder` (its Linux path, the folder of a
// TempFolder the test made the program folder).
inline BOOL MakeSampleDataOnce(const std::string& programFolder, const SampleDataSpec& spec) {
  namespace fs = std::filesystem;
  struct Kept {
    std::map<std::string, fs::path> trees;
    ~Kept() {
      std::error_code error;
      for (const auto& [key, path] : trees) fs::remove_all(path, error);
    }
  };
  static Kept kept;
  const std::string key = std::to_string(spec.stocksPerMarket) + "-" + std::to_string(spec.firstDate) + "-" +
                          std::to_string(spec.lastDate) + (spec.hongKongAndFutures ? "-hk" : "-cn");
  std::error_code error;
  const auto found = kept.trees.find(key);
  if (found == kept.trees.end()) {
    // Only a tree made in a folder without files is the sample's alone: what a test wrote first
    // must not reach the tests that copy it (the empty folders a fixture makes do no harm).
    bool alone = !error;
    for (auto it = fs::recursive_directory_iterator(programFolder, error); alone && !error && it != fs::end(it);
         it.increment(error))
      alone = !it->is_regular_file(error);
    alone = alone && !error;
    if (!MakeSampleData(spec)) return FALSE;
    if (!alone) return TRUE;
    const fs::path copy = programFolder + "-sample-" + key;
    fs::copy(programFolder, copy, fs::copy_options::recursive, error);
    if (error) fs::remove_all(copy, error);
    else kept.trees[key] = copy;
    return TRUE;
  }
  InitLocalDataRoots();
  LoadExRights("");
  FreeExRightsMap(FALSE);
  ClearFinanceMap(FALSE);
  // What the test set up before stays.
  fs::copy(found->second, programFolder, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
  if (error) return FALSE;
  const CString setting = GetSpecialPath(SF_SETTING);
  LoadPinyinTable(setting + "pyjc.dat");
  LoadCodeListFiles();
  // The copied default files, read: naming them would write the (empty) maps over them instead.
  LoadExRights("");
  LoadCurrentFinance("");
  return TRUE;
}

}  // namespace sample_testing
