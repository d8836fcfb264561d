/*
 * Checks which mode and pane the manager settles on for a share and for an index, how modes and
 * commands change that choice, and how it survives being stored and loaded. The fixture registers
 * the test panes before each test, so a pane the manager creates can be cast to a test type and
 * asked for the class or mode it was given. PanelHost takes the place of the view and records the
 * manager's callbacks.
 */
#include "chartbase/CutRMainManager.h"

#include <gtest/gtest.h>

#include "chartbase/QvViewObj.h"
#include "chartbase/tests/TestPanes.h"
#include "market/Records.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

class PanelHost : public CQvViewObj {
 public:
  void OnRightPanelChanging(int, RECT) override { ++changing; }
  void OnRightPanelChanged(int bottom) override { changed.push_back(bottom); }
  int changing = 0;
  std::vector<int> changed;
};

class CutRMainManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestPanes();
    share.m_code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '0'}};
    index.m_code = CodeInfo{0x1100, {'1', 'A', '0', '0', '0', '1'}};
  }
  void TearDown() override { UnregisterTestPanes(); }
  CStockInfo share, index;
  PanelHost host;
};

TEST_F(CutRMainManagerTest, ShareShowsTheBottomPaneIndexKeepsItsPanel) {
  // Both managers ask for mode 5, but the share (market 0x1101) ends in mode 3 with the bottom
  // pane, while the index (market 0x1100) keeps 5.
  CCutRMainManager forShare(5, &share, &host);
  EXPECT_EQ(forShare.GetPanelMode(), 3);
  ASSERT_NE(forShare.GetCurrentPanel(), nullptr);
  EXPECT_EQ(forShare.GetCurrentPanel(), forShare.GetBottomPanel());
  EXPECT_EQ(static_cast<TestBottomPane*>(forShare.GetBottomPanel())->m_nMode, 3);
  CCutRMainManager forIndex(5, &index, &host);
  EXPECT_EQ(forIndex.GetPanelMode(), 5);
  EXPECT_EQ(static_cast<TestPane*>(forIndex.GetCurrentPanel())->m_nClass, PANE_INDEX_SMALL_TREND);
  EXPECT_EQ(forIndex.ForwardToBottom(4), 5);
}

TEST_F(CutRMainManagerTest, PanelModesAndCommandsPickThePanel) {
  CCutRMainManager m(3, &share, &host);
  host.SetStyle(0x02, 0);
  EXPECT_EQ(m.SetPanelMode(5), 0);
  EXPECT_EQ(static_cast<TestPane*>(m.GetCurrentPanel())->m_nClass, PANE_INDEX_SMALL_DETAIL);
  EXPECT_EQ(host.changed.back(), 0);
  m.SetPanelMode(4);
  EXPECT_EQ(host.changed.back(), 1);
  EXPECT_EQ(m.SwitchPanelByCommand(40005), 40005);
  // An accepted command returns its own number; this one returns 0 and leaves no panel, so the
  // cursor and mouse calls below must cope without one.
  EXPECT_EQ(m.SwitchPanelByCommand(40009), 0);
  EXPECT_EQ(m.GetCurrentPanel(), nullptr);
  EXPECT_EQ(m.GetCursorIdAt(0, 1, 1), -1);
  EXPECT_EQ(m.OnLButtonDown(0, 1, 1, nullptr), 0);
  EXPECT_EQ(m.GetStock(), nullptr);
  EXPECT_EQ(m.SetPanelMode(42), 0);
  EXPECT_EQ(m.GetCurrentPanel(), nullptr);
}

TEST_F(CutRMainManagerTest, SavedManagerComesBackWithItsModeAndPanel) {
  CCutRMainManager m(3, &index, &host);
  m.SetPanelMode(6);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    m.Serialize(ar);
    // Closing flushes the archive's buffer, so the file is complete before it is rewound.
    ar.Close();
  }
  file.SeekToBegin();
  CCutRMainManager back;
  back.SetHost(&host);
  back.SetStock(&index);
  CArchive ar(&file, CArchive::load);
  back.Serialize(ar);
  EXPECT_EQ(back.GetPanelMode(), 6);
  ASSERT_NE(back.GetCurrentPanel(), nullptr);
  EXPECT_EQ(static_cast<TestPane*>(back.GetCurrentPanel())->m_nClass, PANE_INDEX_SMALL_DETAIL);
  EXPECT_EQ(back.CompareStock(&index), 0);
}

}  // namespace
