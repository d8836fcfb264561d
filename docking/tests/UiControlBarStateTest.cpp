// The bar-state archive: its bytes, and what a damaged state does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ArchiveBytes.h"
#include "docking/CommandArchive.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "docking/UiControlBarState.h"

namespace {

// One state with something in each stored part: a placement, a dock bar entry, two extras and a
// container with two children. Other tests damage copies of it, so its values have to pass the
// load checks as they stand.
CUiControlBarState SampleState() {
  CUiControlBarState s;
  s.m_wp.rcNormalPosition = RECT{10, 20, 810, 620};
  s.m_wp.showCmd = SW_SHOWNORMAL;
  CUiBarInfo info;
  info.m_nBarID = 59419;
  info.m_nFlags = CUiBarInfo::kVisible;
  // The zeros are entries like the ids, as the nulls that end rows are in a dock bar's array, and
  // have to come back in their places.
  info.m_arrBarID = {0xE800, 0, 0xE801, 0};
  s.m_dockState.push_back(info);
  CUiBarDockExtra plain;
  plain.m_nBarID = 300;
  // Weight 0 takes the short stored form and the 7 below the long one, so the round trip covers
  // both.
  plain.m_dockPos.m_nOrderWeight = 0;
  s.m_arrExtras.push_back(plain);
  CUiBarDockExtra tool;
  tool.m_nBarID = 301;
  tool.m_bFloating = 1;
  tool.m_ptFloatPos = POINT{5, 6};
  tool.m_dockPos.m_nOrderWeight = 7;
  tool.m_dockPos.m_rc = RECT{1, 2, 3, 4};
  s.m_arrExtras.push_back(tool);
  auto container = std::make_unique<CUiBarStateRecord>();
  container->m_nBarID = 400;
  container->m_nDockBarID = 59420;
  container->m_nRing = 1;
  container->m_dwFlags = CUiBarStateRecord::kContainer | CUiBarStateRecord::kShown;
  for (int id : {401, 402}) {
    auto child = std::make_unique<CUiBarStateRecord>();
    child->m_nBarID = id;
    child->m_dwFlags = CUiBarStateRecord::kPlainBar | CUiBarStateRecord::kInContainer;
    container->m_arrChildren.push_back(std::move(child));
  }
  s.m_arrRecords.push_back(std::move(container));
  return s;
}

TEST(UiControlBarState, RoundTripsFieldForField) {
  CUiControlBarState s = SampleState();
  std::string bytes = StoreToBytes(s);
  // Header text, version and short version lead the block.
  const char header[] = "Ovalux (v. 2.2.2.1) control bar state";
  // A length byte stands before the text and does not count the terminating null, hence the minus
  // 1.
  ASSERT_EQ((BYTE)bytes[0], sizeof header - 1);
  EXPECT_EQ(bytes.substr(1, sizeof header - 1), header);
  // sizeof counts the null that is not stored, which makes up for the length byte in front; this
  // is the offset just past the text.
  size_t at = sizeof header;
  UINT versions[2] = {};
  // Copied out, since the offset after the text need not suit a UINT's alignment.
  memcpy(versions, &bytes[at], sizeof versions);
  EXPECT_EQ(versions[0], 33686017u);
  EXPECT_EQ(versions[1], 514u);

  CUiControlBarState back;
  ASSERT_TRUE(LoadFromBytes(bytes, back));
  EXPECT_EQ(back.m_wp.rcNormalPosition.right, 810);
  EXPECT_EQ(back.m_wp.showCmd, (UINT)SW_SHOWNORMAL);
  ASSERT_EQ(back.m_dockState.size(), 1u);
  EXPECT_EQ(back.m_dockState[0].m_arrBarID, (std::vector<UINT>{0xE800, 0, 0xE801, 0}));
  ASSERT_EQ(back.m_arrExtras.size(), 2u);
  // Copies: the packed records' members may sit at odd addresses.
  DockPositionRecord first = back.m_arrExtras[0].m_dockPos, second = back.m_arrExtras[1].m_dockPos;
  EXPECT_EQ(DWORD(first.m_nOrderWeight), 0u);
  EXPECT_EQ(int(back.m_arrExtras[1].m_bFloating), 1);
  EXPECT_EQ(LONG(second.m_rc.bottom), 4);
  ASSERT_EQ(back.m_arrRecords.size(), 1u);
  ASSERT_EQ(back.m_arrRecords[0]->m_arrChildren.size(), 2u);
  EXPECT_EQ(back.m_arrRecords[0]->m_arrChildren[1]->m_nBarID, 402);
  // Storing the loaded state again must give the same bytes, which also covers the fields not
  // compared one by one above.
  EXPECT_EQ(StoreToBytes(back), bytes);
}

TEST(UiControlBarState, DockPositionWithoutWeightIsTheFlagWordAlone) {
  // The two samples differ in the weight of the second extra alone, so the difference in length
  // comes from that record.
  CUiControlBarState a = SampleState(), b = SampleState();
  b.m_arrExtras[1].m_dockPos.m_nOrderWeight = 0;
  // 4 + 16 + 4 + 8 + 4 bytes of the record vanish.
  EXPECT_EQ(StoreToBytes(a).size() - StoreToBytes(b).size(), 32u);
}

TEST(UiControlBarState, DamagedStatesAreRefusedWhole) {
  CUiControlBarState sample = SampleState();
  std::string good = StoreToBytes(sample);
  // Every cut of the block is refused and leaves nothing behind.
  for (size_t n = 0; n < good.size(); ++n) {
    CUiControlBarState s;
    EXPECT_FALSE(LoadFromBytes(good.substr(0, n), s)) << n;
    // A cut near the end has most parts already read, so a refused load has to take those out
    // again or hold them back.
    EXPECT_TRUE(s.m_arrRecords.empty() && s.m_arrExtras.empty() && s.m_dockState.empty());
  }
  // The fixed seed repeats the same 200 rounds on each run, so a failure can be looked at again.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    std::string noise(rng() % 400, '\0');
    for (char& c : noise) c = (char)rng();
    CUiControlBarState s;
    EXPECT_FALSE(LoadFromBytes(noise, s));
    // Noise after a good header still has to add up.
    std::string mixed = good.substr(0, 60) + noise;
    // The answer is left open; what counts is that the load comes back whatever lengths and counts
    // the noise spells out.
    LoadFromBytes(mixed, s);
  }
  // 5 is the length of "state", so this is the offset just past the header text. The version takes
  // the next four bytes, and +4 is the low byte of the short version, changed from 0x0202 to
  // 0x0203.
  size_t versionAt = good.find("state") + 5;
  std::string wrongVersion = good;
  wrongVersion[versionAt + 4] = 3;
  CUiControlBarState s;
  EXPECT_FALSE(LoadFromBytes(wrongVersion, s));

  std::string shortPlacement = good;
  // The placement is stored as text, so it can be found as a string. The four numbers with their
  // inner commas take 13 characters, and index 13 is the comma that ends the fourth.
  size_t placeAt = shortPlacement.find("10,20,810,620,");
  ASSERT_NE(placeAt, std::string::npos);
  shortPlacement[placeAt + 13] = 'x';  // "10,20,810,620x..." leaves four numbers
  EXPECT_FALSE(LoadFromBytes(shortPlacement, s));
}

TEST(UiControlBarState, StatesThatDoNotAddUpAreRefused) {
  // Damages a fresh sample, stores it and tries to load it. Storing accepts the damage, so true
  // means that the checks on loading caught it. The parameter is a plain function pointer, so the
  // lambdas passed in cannot capture anything.
  auto refuse = [](void (*damage)(CUiControlBarState&)) {
    CUiControlBarState s = SampleState();
    damage(s);
    std::string bytes = StoreToBytes(s);
    CUiControlBarState back;
    return !LoadFromBytes(bytes, back);
  };
  EXPECT_TRUE(refuse([](CUiControlBarState& s) { s.m_arrRecords[0]->m_nDockBarID = 5; }));
  EXPECT_TRUE(refuse([](CUiControlBarState& s) { s.m_arrRecords[0]->m_nRing = -1; }));
  EXPECT_TRUE(refuse([](CUiControlBarState& s) { s.m_arrExtras[0].m_sizeFloated.cx = -4; }));
  // Fits a LONG but is no usable window coordinate.
  EXPECT_TRUE(refuse([](CUiControlBarState& s) { s.m_wp.rcNormalPosition.right = 2000000000; }));
  // A container inside a container is deeper than any frame makes.
  EXPECT_TRUE(refuse([](CUiControlBarState& s) {
    auto& child = s.m_arrRecords[0]->m_arrChildren[0];
    child->m_dwFlags = CUiBarStateRecord::kContainer;
    child->m_arrChildren.push_back(std::make_unique<CUiBarStateRecord>());
  }));
  // The untouched sample loads, so the refusals above come from the damage and not from the
  // sample.
  EXPECT_FALSE(refuse([](CUiControlBarState&) {}));
}

}  // namespace

namespace {

// A live frame with a tool bar at the top, for storing and restoring the state of real windows.
// CFrameWnd deletes itself along with its window, so TearDown destroys the window and has no
// delete.
struct BarStateFrame : ::testing::Test {
  CWinApp app{"BarStateTest"};
  CFrameWnd* frame = nullptr;
  CToolBar bar;
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 660, 500)));
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    frame->RecalcLayout();
  }
  void TearDown() override {
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  }
  // The frame's bar state as an object the archive helpers can store and load.
  struct FrameState {
    CFrameWnd* pFrame;
    WINDOWPLACEMENT* pPlacement;
    void Serialize(CArchive& ar) { ProfileBarStateSerialize(ar, pFrame, pPlacement); }
  };
  // With a placement buffer, storing also fills it with the frame's present placement; without one
  // the placement stays out of the test.
  std::string Save(WINDOWPLACEMENT* wp = nullptr) {
    FrameState state{frame, wp};
    return StoreToBytes(state);
  }
  bool Restore(const std::string& bytes, WINDOWPLACEMENT* wp) {
    FrameState state{frame, wp};
    return LoadFromBytes(bytes, state);
  }
  CRect FrameRect() {
    CRect rc;
    frame->GetWindowRect(&rc);
    return rc;
  }
};

TEST_F(BarStateFrame, RestoresPlacementAndBarVisibility) {
  WINDOWPLACEMENT saved{};
  std::string bytes = Save(&saved);
  EXPECT_EQ(CRect(saved.rcNormalPosition), CRect(20, 20, 660, 500));

  frame->ShowControlBar(&bar, FALSE, FALSE);
  // Bar and frame are both changed after saving, so what is checked below can come from the bytes
  // alone.
  frame->MoveWindow(100, 100, 300, 200);
  WINDOWPLACEMENT loaded{};
  ASSERT_TRUE(Restore(bytes, &loaded));
  EXPECT_EQ(FrameRect(), CRect(20, 20, 660, 500));
  EXPECT_EQ(CRect(loaded.rcNormalPosition), CRect(20, 20, 660, 500));
  frame->RecalcLayout();
  EXPECT_TRUE(bar.IsWindowVisible());

  // Without a placement buffer the frame stays where it is.
  frame->MoveWindow(100, 100, 300, 200);
  ASSERT_TRUE(Restore(bytes, nullptr));
  EXPECT_EQ(FrameRect(), CRect(100, 100, 400, 300));
}

TEST_F(BarStateFrame, MaximizedPlacementTakesTheWorkArea) {
  CUiControlBarState state;
  // The normal rectangle is much smaller than the work area, so the check shows that the maximized
  // state wins over it.
  state.m_wp.rcNormalPosition = RECT{30, 30, 300, 300};
  state.m_wp.showCmd = SW_MAXIMIZE;
  std::string bytes = StoreToBytes(state);
  WINDOWPLACEMENT wp{};
  ASSERT_TRUE(Restore(bytes, &wp));
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(FrameRect(), CRect(work));
}

TEST_F(BarStateFrame, DamagedStateLeavesTheBarsAsTheyAre) {
  std::string bytes = Save();
  frame->ShowControlBar(&bar, FALSE, FALSE);
  frame->MoveWindow(100, 100, 300, 200);
  WINDOWPLACEMENT wp{};
  // The bar was shown when the bytes were saved and is hidden now, so a state applied in part
  // would show in the bar or in the frame's place.
  EXPECT_FALSE(Restore(bytes.substr(0, bytes.size() - 3), &wp));
  frame->RecalcLayout();
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(FrameRect(), CRect(100, 100, 400, 300));
}

TEST_F(BarStateFrame, RegistryStateRoundTripsAndADamagedValueKeepsTheBars) {
  platform::TempFolder folder;  // the run log goes here
  // The program's folders are looked up again, now that the temporary folder is in place. The same
  // call at the end keeps later tests from using paths found here.
  ResetProgramDirCaches();
  const char* root = "Software\\BarStateCo";
  // Clears what an interrupted earlier run may have left, since the missing profile below relies
  // on a known start.
  DeleteRegistryEntry(HKEY_CURRENT_USER, root, nullptr);
  WINDOWPLACEMENT saved{};
  ASSERT_TRUE(ProfileBarStateSave(frame, "BarStateCo", "Terminal", "Main", &saved));
  EXPECT_EQ(CRect(saved.rcNormalPosition), CRect(20, 20, 660, 500));

  frame->ShowControlBar(&bar, FALSE, FALSE);
  frame->MoveWindow(100, 100, 300, 200);
  WINDOWPLACEMENT wp{};
  ASSERT_TRUE(ProfileBarStateLoad(frame, "BarStateCo", "Terminal", "Main", &wp));
  frame->RecalcLayout();
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(FrameRect(), CRect(20, 20, 660, 500));

  // Nothing stored for this profile, and no profile at all: false, the frame stays.
  frame->ShowControlBar(&bar, FALSE, FALSE);
  frame->MoveWindow(100, 100, 300, 200);
  // Each refusal must leave the frame where it was moved to; a missing profile name and a missing
  // frame count as nothing to load or save.
  EXPECT_FALSE(ProfileBarStateLoad(frame, "BarStateCo", "Terminal", "Other", &wp));
  EXPECT_FALSE(ProfileBarStateLoad(frame, "BarStateCo", "Terminal", nullptr, &wp));
  EXPECT_FALSE(ProfileBarStateSave(frame, "BarStateCo", "Terminal", nullptr, &wp));
  EXPECT_FALSE(ProfileBarStateLoad(nullptr, "BarStateCo", "Terminal", "Main", &wp));

  EXPECT_FALSE(folder.Exists("Setting/runlog.dat"));  // missing data is no fault

  // One damaged byte of the stored value: refused whole, the bars keep their present state.
  CString path = BuildProfileRegistryPath("BarStateCo", "Terminal", "Main", "ControlBar");
  HKEY block = nullptr;
  ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, path + "\\block_0x00000000", 0, KEY_ALL_ACCESS, &block),
            ERROR_SUCCESS);
  char name[64];
  DWORD nameLen = sizeof name;
  BYTE data[64];
  DWORD dataLen = sizeof data, type = 0;
  // The value's name is found by enumerating, so the test need not know how blocks name their
  // values. The first value has to fit the 64 bytes, or the call fails and the test stops here.
  ASSERT_EQ(::RegEnumValue(block, 0, name, &nameLen, nullptr, &type, data, &dataLen), ERROR_SUCCESS);
  // XOR with a value other than zero changes the byte whatever it was, while the type and the
  // length stay the same; just a check of the content can notice.
  data[0] ^= 0x5A;
  ASSERT_EQ(::RegSetValueEx(block, name, 0, type, data, dataLen), ERROR_SUCCESS);
  ::RegCloseKey(block);
  EXPECT_FALSE(ProfileBarStateLoad(frame, "BarStateCo", "Terminal", "Main", &wp));
  frame->RecalcLayout();
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(FrameRect(), CRect(100, 100, 400, 300));
  // Damage is written to the run log, while the missing profile above left no log behind.
  ASSERT_TRUE(folder.Exists("Setting/runlog.dat"));
  EXPECT_NE(folder.Read("Setting/runlog.dat").find("\t"), std::string::npos);
  DeleteRegistryEntry(HKEY_CURRENT_USER, root, nullptr);
  ResetProgramDirCaches();
}

}  // namespace
