#pragma once
// The table of chart page classes the chart host opens by page kind. The chart page subsystems
// (K-line, intraday trend, index pages, right-side panels, special charts) register their classes
// here at start-up; the host creates, reuses and sets up panes only through this table, so a new
// kind of page needs no change in the host. A class that is not registered is simply not opened.
#include "mfc/Afx.h"

class CCutBase;
class CQvViewObj;
class CStockInfo;
struct StockItemInfo;

enum PaneClass {
  PANE_TECH_ANALYSIS,     // K-line page (kinds 4, 5)
  PANE_STOCK_TREND,       // stock intraday page (kind 3)
  PANE_INDEX_TREND,       // index intraday page (kinds 6, 9)
  PANE_ADL_BBI,           // index trend with ADL/BBI sub-figures (kind 7)
  PANE_MUL_INDEX,         // classified-index page (kind 8, categories 24 and 33)
  PANE_SHSZ_INDEX,        // Shanghai/Shenzhen index page (kind 8, category 34)
  PANE_STAR_FIELD,        // kind 15
  PANE_GANN,              // kind 17
  PANE_RIGHT_MANAGER,     // kind 10
  PANE_BASIC_INFO,        // basic-information table
  PANE_RIGHT_BOTTOM,      // right-side panels the manager switches between
  PANE_INDEX_SMALL_TREND,   // index small panes: mode 5
  PANE_INDEX_SMALL_DETAIL,  // mode 6
  PANE_INDEX_SMALL_DETAIL2, // modes 7 and 9
  PANE_CLASS_COUNT
};

// What a pane is built or switched with; each class reads the fields its constructor takes.
struct PaneCreateArgs {
  CQvViewObj* pHost = nullptr;
  CStockInfo* pStock = nullptr;
  int nFlags = 0;            // 0x3000 for the trend and star-field pages
  BYTE byPeriod = 0;         // low byte of the item's flags word
  BYTE byFlagsByte2 = 0;     // third byte of the item's flags word
  BYTE byKind = 0;           // low byte of the page kind
  INT_PTR nExtra = 0;
  CStringArray* pIndicators = nullptr;  // K-line: the initial indicator group, or null
  SHORT nCategory = 0;       // ADL/BBI: the item's category
  int nMode = 0;             // right-side manager: the page kind
  const StockItemInfo* pItem = nullptr;
};

struct PaneClassEntry {
  // The empty pane of dynamic creation.
  CCutBase* (*createDefault)() = nullptr;
  // A pane for a stock.
  CCutBase* (*create)(const PaneCreateArgs& args) = nullptr;
  // An existing pane switched to the args (K-line: period and stock; trend: sub-figure).
  void (*reuse)(CCutBase* pane, const PaneCreateArgs& args) = nullptr;
  // Set-up after creation (trend: sub-figure; star field and Gann: the host's item, stock, host).
  void (*setup)(CCutBase* pane, const PaneCreateArgs& args) = nullptr;
};

void RegisterPaneClass(PaneClass paneClass, const PaneClassEntry& entry);
void UnregisterPaneClass(PaneClass paneClass);
const PaneClassEntry* FindPaneClass(PaneClass paneClass);
// Null when the class is not registered (or cannot be made).
CCutBase* CreatePaneOfClass(PaneClass paneClass, const PaneCreateArgs& args);
CCutBase* CreateDefaultPaneOfClass(PaneClass paneClass);
void ReusePaneOfClass(PaneClass paneClass, CCutBase* pane, const PaneCreateArgs& args);
void SetUpPaneOfClass(PaneClass paneClass, CCutBase* pane, const PaneCreateArgs& args);

// The bottom-right information pane's own operations, which the right-side manager calls.
class CRightBottomPanel {
 public:
  virtual ~CRightBottomPanel() = default;
  virtual void SetMode(int mode) = 0;
  virtual int SetPanelType(int command) = 0;
  virtual int ForwardCommand(INT_PTR value) = 0;
  // Whether the panel shows anything for the kind (the menus gray the others).
  virtual BOOL CanShowKind(int command) { return TRUE; }
  // The area the window of the shown kind fills (a kind shown by a window of the view, not drawn
  // by the panel); FALSE for the kinds the panel draws.
  virtual BOOL GetWindowArea(RECT*) { return FALSE; }
};
