// Settings files of the chart library, each read as the terminal reads it at start: former names
// ("oldname.ini"), the window style ("windowstyle.ini"), a hot key template, and the cost
// distribution settings ("Merowlind.ini"). The first byte picks the file the rest becomes.
#include <cstdint>

#include "chartbase/ChartHotKeys.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/FormerNames.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 1 || size > (1 << 18)) return 0;
  const CString folder = GetSpecialPath(SF_SETTING, 0);
  CreateDirectory(folder, nullptr);
  const uint8_t which = data[0] % 4;
  ++data, --size;
  static const char* const kNames[] = {"oldname.ini", "windowstyle.ini", "fuzz.hotkeys", "Merowlind.ini"};
  const CString path = folder + kNames[which];
  if (!WriteFileWhole(path, data, (int)size)) return 0;
  switch (which) {
    case 0: LoadFormerNames(1); break;
    case 1: {
      CPublicData settings;
      settings.LoadCurrentStyle();
      break;
    }
    case 2: ApplyHotKeyTemplate(path, 1); break;
    default: LoadCostDistributionSettings(); break;
  }
  DeleteFile(path);
  return 0;
}
