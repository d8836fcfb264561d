// A record of "ColProperty.cfg" (a column's caption and presentation), as the catalogue reads it
// back at start: the text, then the same text as a whole file of records.
#include <cstdint>
#include <string>

#include "foundation/ProgramPaths.h"
#include "fuzz/FuzzSupport.h"
#include "grid/table/ColumnCatalogue.h"
#include "localdata/StoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ColumnPropertyRecord record;
  ParseColumnProperty(text.c_str(), record);
  // The file of records, read by a catalogue built from it.
  CreateDirectory(GetSpecialPath(SF_SETTING), nullptr);
  if (!WriteFileWhole(GetColumnPropertyFile(), data, size)) return 0;
  ClearColumnCatalogue();
  BuildColumnCatalogue();
  GetColumnDefinition(10049);
  ClearColumnCatalogue();
  return 0;
}
