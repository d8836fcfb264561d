#pragma once
// Panes standing in for the chart pages of other parts of the terminal: registered in the page
// table under every class the host opens, they count what the host does to them.
#include "chartbase/PaneFactory.h"
#include "chartbase/QvDrawObj.h"

#include <vector>

class TestPane : public CCutBase {
 public:
  TestPane(CQvViewObj* host, CStockInfo* stock, int paneClass) : CCutBase(nullptr, host), m_nClass(paneClass) {
    m_pStock = stock;
    ++Live();
  }
  ~TestPane() override { --Live(); }
  int OnStockChange(CStockInfo* stock) override {
    m_pStock = stock;
    ++m_nStockChanges;
    return 0;
  }
  // The function-local static gives the program one counter, raised by the constructor and lowered
  // by the destructor, so a test can check that the host destroyed its panes.
  static int& Live() {
    static int live = 0;
    return live;
  }
  int m_nClass;
  int m_nStockChanges = 0;
  int m_nReused = 0;
  int m_nSetUp = 0;
  BYTE m_byPeriod = 0;
};

class TestBottomPane : public TestPane, public CRightBottomPanel {
 public:
  using TestPane::TestPane;
  void SetMode(int mode) override { m_nMode = mode; }
  int SetPanelType(int command) override { return m_nCommand = command; }
  // Returning value + 1 lets a test tell that the call reached the pane, and with which value.
  int ForwardCommand(INT_PTR value) override { return (int)value + 1; }
  int m_nMode = 0;
  int m_nCommand = 0;
};

inline void RegisterTestPanes() {
  for (int c = 0; c < PANE_CLASS_COUNT; ++c) {
    if (c == PANE_RIGHT_MANAGER) continue;
    PaneClassEntry e;
    if (c == PANE_RIGHT_BOTTOM) {
      e.create = [](const PaneCreateArgs& a) -> CCutBase* { return new TestBottomPane(a.pHost, a.pStock, PANE_RIGHT_BOTTOM); };
      e.createDefault = []() -> CCutBase* { return new TestBottomPane(nullptr, nullptr, PANE_RIGHT_BOTTOM); };
    } else {
      // Plain function pointers: each case keeps its class in the pane.
      switch (c) {
// The lambdas must capture nothing to convert to function pointers, so they cannot use the loop
// variable c; the macro writes the class number in as a constant.
#define PANE_CASE(n)                                                                                   \
  case n:                                                                                              \
    e.create = [](const PaneCreateArgs& a) -> CCutBase* {                                             \
      auto* p = new TestPane(a.pHost, a.pStock, n);                                                    \
      p->m_byPeriod = a.byPeriod;                                                                      \
      return p;                                                                                        \
    };                                                                                                 \
    e.createDefault = []() -> CCutBase* { return new TestPane(nullptr, nullptr, n); };                \
    break;
        // A class number without a case here gets an entry with no create functions from this
        // switch.
        PANE_CASE(0) PANE_CASE(1) PANE_CASE(2) PANE_CASE(3) PANE_CASE(4) PANE_CASE(5) PANE_CASE(6)
        PANE_CASE(7) PANE_CASE(9) PANE_CASE(11) PANE_CASE(12)
#undef PANE_CASE
      }
    }
    e.reuse = [](CCutBase* p, const PaneCreateArgs& a) {
      static_cast<TestPane*>(p)->m_nReused++;
      static_cast<TestPane*>(p)->m_byPeriod = a.byPeriod;
    };
    e.setup = [](CCutBase* p, const PaneCreateArgs&) { static_cast<TestPane*>(p)->m_nSetUp++; };
    RegisterPaneClass((PaneClass)c, e);
  }
}

inline void UnregisterTestPanes() {
  for (int c = 0; c < PANE_CLASS_COUNT; ++c) UnregisterPaneClass((PaneClass)c);
}
