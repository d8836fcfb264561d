// The column-set files of the report: "TableColGroup.cfg" (column sets), "TableColMap.cfg"
// (captions by market and sector), "FilterMenu.cfg" (codes left out, start page) and
// "ColorTempl.cfg" (colour templates). The input holds the four files in that order, apart by
// "\xF7\xF7\xF7\xF7"; a quote report is made over them and set up as the terminal does.
#include <cstdint>
#include <cstring>
#include <string>

#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "fuzz/FuzzSupport.h"
#include "grid/reports/GridTableReport.h"
#include "grid/table/ColumnCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 16)) return 0;
  static const char* const kFiles[] = {"Setting/TableColGroup.cfg", "Setting/TableColMap.cfg", "Setting/FilterMenu.cfg",
                                       "Setting/ColorTempl.cfg"};
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  for (const char* file : kFiles) {
    size_t end = input.find("\xF7\xF7\xF7\xF7", at);
    if (end == std::string::npos) end = input.size();
    const std::string part = input.substr(std::min(at, input.size()), end > at ? end - at : 0);
    fuzz::WriteInput(file, reinterpret_cast<const uint8_t*>(part.data()), part.size());
    at = end + 4;
  }
  CStringArray sets, templates;
  GetTemplateNames(sets, 4);
  GetTemplateNames(templates, 1);
  for (INT_PTR i = 0; i < templates.GetSize() && i < 8; ++i) {
    CStringArray values;
    ReadProfileSectionValues(templates[i], values, GetSpecialPath(SF_SETTING) + "ColorTempl.cfg");
  }
  CGridTableReport report;  // reads the filter file
  report.SetupColumns(nullptr);
  for (INT_PTR i = 0; i < sets.GetSize() && i < 8; ++i) report.SetupColumns(sets[i]);
  CQvGridTable::GetColumnSetSummary(sets.GetSize() ? (LPCSTR)sets[0] : "");
  for (WORD market : {0x1101, 0x1201, 0x2101}) {
    ReportScope scope;
    scope.first = REPORT_SCOPE_MARKET;
    scope.kind = 0x100;
    scope.code.wMarketType = market;
    report.ApplyColumnCaptions(&scope);
  }
  ReportScope sector;
  sector.first = REPORT_SCOPE_MARKET;
  sector.kind = 0x200;
  sector.name = "银行";
  report.ApplyColumnCaptions(&sector);
  return 0;
}
