#pragma once
// A check the end-to-end tests share: the right panel beside a chart shows the stock's quote, not
// dashes (its code and the last close of the stock's own day file, read plainly).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "pages/ViewRight.h"
#include "win32/RecordingDC.h"

namespace terminal_testing {

inline void ExpectRightPanelShowsQuote(const CodeInfo& code) {
  void* known = nullptr;
  ASSERT_TRUE(GetMainFrame()->GetBarTable().Lookup(BAR_ID_RIGHT, known) && known);
  auto* right = DYNAMIC_DOWNCAST(CViewRight, static_cast<CDlgToolBarRight*>(known)->GetView());
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(right->IsWindowVisible());
  const SHORT one = 1;
  std::vector<KLineRecord> bars;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
  ASSERT_FALSE(bars.empty());
  char close[32];
  std::snprintf(close, sizeof close, "%.2f", bars.back().nClose / 1000.0);
  platform::DrawRecorder recorder;
  right->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_NE(recorder.FindText(std::string(code.szCode, 6).c_str()), nullptr);
  EXPECT_NE(recorder.FindText(close), nullptr) << close;
}

}  // namespace terminal_testing
