// The report tab definitions of "ReportTabUsr.ini" (the user's file, edited by hand or by older
// versions): every set is read and its tabs made on a report bar, as the classification menu does.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "mfc/Afx.h"
#include "tabs/ReportTabs.h"
#include "tabs/TableBaseWnd.h"
#include "win32/Windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 16)) return 0;
  ::CreateDirectory((fuzz::FolderWindows() + "Setting").c_str(), nullptr);
  fuzz::WriteInput("Setting/ReportTabUsr.ini", data, size);
  CStringArray sections;
  ReadReportTabSections(sections);
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr);
  StockItemInfo item{};
  item.category = 0x82;
  item.flags = 0x8100;
  item.code.wMarketType = 0x1101;
  CTableBaseWnd bar;
  bar.CreateTable(&item, CRect(0, 0, 600, 300), &parent, 1);
  for (INT_PTR i = 0; i < sections.GetSize() && i < 16; ++i) {
    CStringArray keys, values;
    ReadReportTabSection(sections[i], keys, values);
    for (INT_PTR k = 0; k < values.GetSize(); ++k) {
      ReportTabFields fields;
      ParseReportTabValue(values[k], fields);
    }
    bar.LoadTabSet(sections[i]);
    bar.RemoveTab(0);
  }
  bar.DestroyWindow();
  parent.DestroyWindow();
  return 0;
}
