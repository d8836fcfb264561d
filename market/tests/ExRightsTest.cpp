/*
 * Builds ex-rights files byte by byte, loads them with LoadExRights, and checks the events found
 * for a code and their effect on K-line bars. Loading a download copies it to the default file in
 * the Setting folder and fills a map that the lookups read; ApplyExRightsToKLines then adjusts one
 * bar and ApplyExRightsToRecords a series. The map outlives a single call, so the fixture loads it
 * in SetUp and frees it in TearDown. Bars are int arrays: slot 0 is the date, 1 to 4 prices, 5 the
 * amount, 6 the volume, 8 the event marks.
 */
#include "MarketFixture.h"
#include "market/ExRights.h"
#include "mfc/WinApp.h"
#include "win32/Registry.h"

#include <cstdlib>

#include <map>

namespace {

// 2005-06-10 00:00 in Shanghai.
constexpr int kJune10 = 1118332800;

// A block is a head with the six-byte code, the events, and an int of -1 as end mark. An event
// begins with its time, so the mark stands where the next event's time would. With no events only
// head and mark remain.
std::string Block(const char* code, const std::vector<ExRightsFileEvent>& events) {
  ExRightsBlockHead head{};
  CopyText(head.szCode, code, 6);
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  for (const auto& e : events) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  const int end = -1;
  bytes.append(reinterpret_cast<const char*>(&end), 4);
  return bytes;
}

struct RecordingMarker : CExRightsMarker {
  std::map<int*, ExRightsItem*> events;
  void SetEvent(int* record, ExRightsItem* item) override { events[record] = item; }
  void ClearEvent(int* record) override { events[record] = nullptr; }
};

}  // namespace

class ExRightsTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发", "", 0}});
    const ExRightsFileEvent bonus{kJune10 + 3600, 0.1f, 0, 0, 0.2f};
    // After 12 zero bytes come two blocks for 600000 and an empty one for 000002. The load below
    // returns 2 because it counts codes, not blocks or events.
    m_file = std::string(12, '\0') + Block("600000", {bonus}) +
             Block("600000", {{kJune10 + 86400 * 5, 1, 0, 0, 0}}) + Block("000002", {});
    m_folder.Write("exright.dat", m_file);
    ASSERT_EQ(LoadExRights(m_folder.Windows("exright.dat").c_str()), 2);
    FillCode(m_code, 0x1101, "600000");
  }
  void TearDown() override {
    FreeExRightsMap(TRUE);
    MarketTest::TearDown();
  }
  static void Record(int* r, int date, int close) {
    memset(r, 0, sizeof(int) * KLINE_SLOTS);
    r[0] = date;
    r[1] = r[2] = r[3] = r[4] = close;
    r[5] = 1000000;
    r[6] = 50000;
  }
  std::string m_file;
  CodeInfo m_code;
};

TEST_F(ExRightsTest, DownloadReplacesTheDefaultFileAndFirstBlockOfACodeWins) {
  EXPECT_EQ(m_folder.Read("Setting/default.PWR"), m_file);
  CExRightsList items;
  ASSERT_EQ(GetExRights(&m_code, items), 1);
  EXPECT_EQ(+items[0]->nDay, 20050610);
  // The bonus of 0.1 makes the factor 1.1; the cash of 0.2 becomes a negative term, to be taken
  // off the price.
  EXPECT_FLOAT_EQ(items[0]->fFactor, 1.1f);
  EXPECT_FLOAT_EQ(items[0]->fCashTerm, -0.2f);
  CodeInfo none;
  FillCode(none, 0x1101, "600036");
  EXPECT_EQ(GetExRights(&none, items), 0);
  EXPECT_EQ(items.GetSize(), 0);
  EXPECT_EQ(GetExRights(nullptr, items), 0);
}

TEST_F(ExRightsTest, ForwardAdjustsEarlierBarsAndMarksTheEventDay) {
  int before[KLINE_SLOTS], on[KLINE_SLOTS], minute[KLINE_SLOTS];
  Record(before, 20050609, 11000);
  Record(on, 20050610, 11000);
  // A minute bar packs its date as years since 1990, month, day, hour and minute: 15 06 10 10 30
  // is 10:30 on 2005-06-10.
  Record(minute, 1506101030, 11000);
  RecordingMarker marker;
  const CExRightsList* items = GetExRightsList(&m_code);
  ApplyExRightsToKLines(before, items, EXRIGHTS_FORWARD, 1000, &marker);
  ApplyExRightsToKLines(on, items, EXRIGHTS_FORWARD, 1000, &marker);
  ApplyExRightsToKLines(minute, items, EXRIGHTS_FORWARD, 1000, &marker);
  // (11000 - 0.2 * 1000) / 1.1 is 9818.18, cut to 9818; the volume becomes 50000 * 1.1.
  EXPECT_EQ(before[4], 9818);
  EXPECT_EQ(before[6], 55000);
  EXPECT_EQ(before[8] & 0x80, 0);
  EXPECT_EQ(on[4], 11000);
  EXPECT_EQ(on[8], 0x2080);
  EXPECT_EQ(marker.events[on], items->GetAt(0));
  EXPECT_EQ(marker.events[before], nullptr);
  EXPECT_EQ(minute[4], 11000);  // a bar of the event day itself
}

TEST_F(ExRightsTest, BackwardRaisesLaterPricesAndTakesVolumeBackToTheOldBasis) {
  int on[KLINE_SLOTS], before[KLINE_SLOTS];
  Record(on, 20050610, 9818);
  Record(before, 20050609, 9818);
  const CExRightsList* items = GetExRightsList(&m_code);
  ApplyExRightsToKLines(on, items, EXRIGHTS_BACKWARD, 1000, nullptr);
  ApplyExRightsToKLines(before, items, EXRIGHTS_BACKWARD, 1000, nullptr);
  // 9818 * 1.1 + 200 is 10999.8, cut and not rounded, so going back does not restore 11000
  // exactly.
  EXPECT_EQ(on[4], 10999);
  EXPECT_EQ(on[6], 45454);  // 50000 / 1.1: fewer shares before the bonus
  EXPECT_EQ(before[4], 9818);
  EXPECT_EQ(before[6], 50000);
}

TEST_F(ExRightsTest, MarkingOnlyAndWholeSeries) {
  int records[2 * KLINE_SLOTS];
  Record(records, 20050609, 11000);
  Record(records + KLINE_SLOTS, 20050610, 11000);
  RecordingMarker marker;
  // The single-bar call accepts mode 0 and still sets the event mark, while the series call below
  // refuses it with -1.
  ApplyExRightsToKLines(records + KLINE_SLOTS, GetExRightsList(&m_code), 0, 1000, &marker);
  EXPECT_EQ(records[KLINE_SLOTS + 8], 0x2080);
  EXPECT_EQ(ApplyExRightsToRecords(records, 2, &m_code, 1), 2);
  EXPECT_EQ(records[4], 9818);
  EXPECT_EQ(ApplyExRightsToRecords(records, 2, &m_code, 0), -1);
  EXPECT_EQ(ApplyExRightsToRecords(nullptr, 2, &m_code, 1), -1);
}

TEST_F(ExRightsTest, WritingTheDefaultKeepsEveryEvent) {
  const CString defaultPath = (m_folder.WindowsPath() + "Setting\\default.pwr").c_str();
  // Given the default file's own path, in whatever letter case, the load writes the map out and
  // returns 0; the empty name then reads that file back. The 2 includes 000002, so a code without
  // events is kept too.
  EXPECT_EQ(LoadExRights(defaultPath), 0);
  EXPECT_EQ(LoadExRights(""), 2);
  CExRightsList items;
  ASSERT_EQ(GetExRights(&m_code, items), 1);
  EXPECT_EQ(+items[0]->nDay, 20050610);
  EXPECT_FLOAT_EQ(items[0]->fCash, 0.2f);
}

TEST_F(ExRightsTest, TruncatedFilesStopAtTheirEnd) {
  for (size_t cut : {13u, 20u, 30u, 40u, 45u}) {
    m_folder.Write("cut.dat", m_file.substr(0, cut));
    LoadExRights(m_folder.Windows("cut.dat").c_str());
    CExRightsList items;
    EXPECT_LE(GetExRights(&m_code, items), 1) << cut;
  }
  m_folder.Write("empty.dat", "");
  EXPECT_EQ(LoadExRights(m_folder.Windows("empty.dat").c_str()), 0);
}

// A cut file is named in the run log; a whole one is taken without a word; both stay on disk.
TEST_F(ExRightsTest, ACutFileIsNamedInTheRunLogAndKept) {
  m_folder.Write("Setting/runlog.dat", "");
  m_folder.Write("whole.dat", m_file);
  LoadExRights(m_folder.Windows("whole.dat").c_str());
  EXPECT_EQ(m_folder.Read("Setting/runlog.dat").find("default.PWR"), std::string::npos);
  // Seven bytes are more than the last block's 4-byte end mark, so the cut reaches into that
  // block's head.
  m_folder.Write("cut.dat", m_file.substr(0, m_file.size() - 7));
  LoadExRights(m_folder.Windows("cut.dat").c_str());
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("default.PWR"), std::string::npos);
  EXPECT_EQ(m_folder.Read("cut.dat").size(), m_file.size() - 7);
}

TEST_F(ExRightsTest, LoadingRecordsTheLatestEventInTheProfile) {
  platform::SetRegistryStoreFile(m_folder.Linux("registry.dat"));
  CWinApp app("test");
  std::free(const_cast<char*>(app.m_pszProfileName));
  // The old name was released with free, so its replacement has to come from the same allocator,
  // as strdup's result does.
  app.m_pszProfileName = strdup(m_folder.Windows("Setting\\Merowlind.ini").c_str());
  // The later event, three days after June 10, stands first, so taking the last one read would
  // give 20050610.
  m_folder.Write("late.dat", std::string(12, '\0') + Block("600000", {{kJune10 + 86400 * 3 + 60, 0.5f, 0, 0, 0},
                                                                      {kJune10 + 60, 0.1f, 0, 0, 0}}));
  ASSERT_EQ(LoadExRights(m_folder.Windows("late.dat").c_str()), 1);
  EXPECT_EQ(app.GetProfileString("LastUpdated", "exright.dat", ""), "20050613");
}

// Factors come from downloaded files: a damaged one must saturate the bar, not overflow it.
TEST_F(ExRightsTest, DamagedFactorsSaturateTheBarInsteadOfOverflowing) {
  struct Case { float bonus, rights, price, cash; int mode; int close, amount, volume; };
  // In the first case the factor is 1 - 1.5 = -0.5: the close is 11000 / -0.5 = -22000, the amount
  // 1000000 * -0.5, and the volume, which would be -25000, is held at 0.
  const Case cases[] = {
      {-1.5f, 0, 0, 0, EXRIGHTS_FORWARD, -22000, -500000, 0},             // negative factor: no negative volume
      {1e30f, 0, 0, 0, EXRIGHTS_BACKWARD, INT_MAX, 0, 0},                 // shares vanish going back
      {-1.0f, 0, 0, 0, EXRIGHTS_FORWARD, INT_MAX, 0, 0},                  // a factor of zero
  };
  for (const Case& c : cases) {
    CExRightsList items;
    items.Add(NewExRightsItem(20050610, c.bonus, c.rights, c.price, c.cash));
    int r[KLINE_SLOTS];
    // The bar lies on the side of the event that the mode changes: the day before for forward, the
    // day after for backward.
    Record(r, c.mode == EXRIGHTS_FORWARD ? 20050609 : 20050611, 11000);
    ApplyExRightsToKLines(r, &items, c.mode, 1000, nullptr);
    SCOPED_TRACE(c.bonus);
    EXPECT_EQ(r[4], c.close);
    EXPECT_EQ(r[5], c.amount);
    EXPECT_EQ(r[6], c.volume);
    delete items[0];
  }
}
