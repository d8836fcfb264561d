// Sector files of the chart library: a ".blk" code file read as stocks and searched, and the
// sector definitions ("block.def", "UsrDefblock.def") listed, indexed into the sector market and
// rewritten. The first byte picks the file the rest becomes.
#include <cstdint>

#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "chartbase/SectorLists.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "fuzz/FuzzSupport.h"
#include "market/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 1 || size > (1 << 18)) return 0;
  static CPublicData* settings = new CPublicData;
  const CString folder = GetSpecialPath(SF_BLOCK, 0);
  CreateDirectory(folder, nullptr);
  const uint8_t which = data[0] % 3;
  ++data, --size;
  static const char* const kNames[] = {"fuzz.blk", "block.def", "UsrDefblock.def"};
  // Only the file under test is there, so each run starts from the same folder.
  for (const char* name : kNames) DeleteFile(folder + name);
  DeleteFile(folder + "block.def.def");
  if (!WriteFileWhole(folder + kNames[which], data, (int)size)) return 0;
  if (which == 0) {
    CPtrArray stocks;
    CStringArray names;
    settings->LoadBlockFile(&stocks, "fuzz", FALSE, nullptr, nullptr, &names);
    CodeInfo code{};
    settings->LoadBlockFile(nullptr, "fuzz", TRUE, &code, nullptr, nullptr);
    return 0;
  }
  for (int kind = 0; kind < 3; ++kind) {
    CStringArray names;
    settings->GetBlockNames(kind, &names, nullptr, nullptr);
  }
  LoadBlockIndexData(TRUE);
  LoadBlockIndexData(FALSE);
  SyncBlockDefinitions();
  return 0;
}
