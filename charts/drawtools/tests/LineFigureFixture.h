#pragma once
// A figure of known scale for the drawing tools: bar b stands at x = 10 + 10·b, a value v at
// y = 450 − (v − 10000) / 25 on a 500 × 500 plot; bars of the fixture's own dates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chartbase/MinuteFigure.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/tests/SettingsFixture.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "charts/drawtools/UserDrawLine.h"
#include "localdata/Records.h"

class LineFigure : public CQvMinuteFigure {
 public:
  LineFigure() {
    m_nId = DRAWN_LINE_FIGURE_ID;
    m_rcArea = RECT{0, 0, 500, 500};
    m_rcPlot = RECT{0, 0, 500, 500};
    m_pPainter = nullptr;  // the plot is the figure's own
  }
  FigureValue LinePointToValue(int x, int y) override {
    return FigureValue{std::floor((x - 10 + 5) / 10.0), 10000.0 + (450 - y) * 25.0};
  }
  POINT LineValueToPoint(double bar, double value) override {
    return POINT{(int)std::floor(10 + bar * 10), (int)std::floor(450 - (value - 10000.0) / 25.0)};
  }
  const KLineRecord* GetLineBars(int* count, int* period) override {
    if (count) *count = (int)bars.size();
    if (period) *period = barPeriod;
    return bars.empty() ? nullptr : bars.data();
  }
  // Bars dated from 2024-01-02 on, one a day, closes as given.
  void SetBars(const std::vector<int>& closes) {
    bars.clear();
    for (size_t i = 0; i < closes.size(); ++i) {
      KLineRecord r{};
      r.nTime = 20240102 + (int)i;
      r.nOpen = r.nHigh = r.nLow = r.nClose = closes[i];
      bars.push_back(r);
    }
  }
  int X(double bar) { return LineValueToPoint(bar, 10000).x; }
  int Y(double value) { return LineValueToPoint(0, value).y; }

  std::vector<KLineRecord> bars;
  int barPeriod = 16;
};

// Tools on the fixture figure, with a program folder of the test's own.
class DrawingToolsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    RegisterDrawingTools();
    figure.SetHost(&host);
  }
  void TearDown() override {
    figure.GetDrawnLines().DestroyAll();
    SetDrawnLineFactory(nullptr);
    ::ClipCursor(nullptr);
    SettingsTest::TearDown();
  }
  // The main settings file with the given text, so the tools' sections can be read and written.
  void WriteProfile(const std::string& text) { WriteFile("Setting\\Merowlind.ini", text); }
  // A line of the tool placed by the figure as a click at (x, y) would, then its second point
  // taken to (x2, y2) with the held mouse.
  CUserDrawLine* Draw(int command, int x, int y, int x2, int y2, LineFigure* on = nullptr) {
    host.SetDrawTool(command);
    CDrawnLineSet& set = (on ? on : &figure)->GetDrawnLines();
    EXPECT_EQ(set.HitTestHandle(x, y, 1, 0), DRAWN_LINES_TOOK_EVENT);
    set.MoveHandle(DRAWN_LINES_TOOK_EVENT, x2, y2, &host, 0);
    host.SetDrawTool(0);
    return dynamic_cast<CUserDrawLine*>(set.GetSelected());
  }

  CQvViewObj host;
  LineFigure figure;
};
