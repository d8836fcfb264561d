// The common answers a server pushes, each from a small packet: what reaches the other windows,
// what lands on disk, and what a cut answer leaves (nothing but a run-log line).
#include "FrameFixture.h"

#include "foundation/IniAccess.h"
#include "foundation/RequestSerial.h"

#include <minizip/zip.h>
#include "globals/Messages.h"

namespace {

// The notices a window was given with "TEV Comm Data": the answer types.
std::vector<WORD>& WindowNotices() {
  // Static because a window procedure is a plain function with no test object to write to. The
  // list outlives a test, so SetUp empties it.
  static std::vector<WORD> types;
  return types;
}

// What the notice window returns for an answer: 1 accepts it, 0 refuses it. The floating-window
// test switches it between deliveries.
int g_floatAnswer = 1;

// Only the two-byte type is copied out while the message is being handled, so nothing here keeps a
// pointer into the notice afterwards.
LRESULT CALLBACK NoticeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData) {
    const CommNotice* n = reinterpret_cast<const CommNotice*>(lParam);
    WORD type;
    memcpy(&type, n->pData, 2);
    WindowNotices().push_back(type);
    return g_floatAnswer;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND NoticeWindow() { return CreateCommTestHost(NoticeWindowProc, "NoticeWindow"); }

// A whole-file answer: name at 224, int32 at 16 and 28, length at 416, the bytes from 420.
Packet FileAnswer(WORD type, const std::string& bytes, const char* name = "", int value16 = 0, int kind = 0) {
  Packet p = MakeAnswer(type, 0, 420, 0);
  // The information-list test overwrites this byte to make an answer to an earlier request; the
  // current value is what lets an answer count as the latest.
  p[2] = (BYTE)GetCurrentSerialByte();
  // 191 characters fill offsets 224 to 414 at most, so a long name can't run into the length at
  // 416.
  strncpy((char*)&p[224], name, 191);
  memcpy(&p[16], &value16, 4);
  memcpy(&p[28], &kind, 4);
  const int length = (int)bytes.size();
  memcpy(&p[416], &length, 4);
  p.insert(p.end(), bytes.begin(), bytes.end());
  return p;
}

// Cuts the last byte off: the length at 416 now runs past the answer.
Packet Cut(Packet p) {
  // The packet is taken by value, so the caller's own stays whole and can be delivered afterwards,
  // as the report test does.
  p.pop_back();
  return p;
}

class FrameAnswersTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    WindowNotices().clear();
    g_floatAnswer = 1;
    // The tests lean on these numbers: the closes 1000 and 2000 decide which base values change,
    // and 20240105 is the date expected for the refreshed blocks.
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 1000}, {0x1101, "600001", "邯郸钢铁", "HDGT", 2000}},
                  20240105);
  }
  // Builds a real archive in the test folder and returns its bytes. Each call overwrites made.zip.
  // The file is read back only after zipClose, which writes the central directory an unpacker
  // needs.
  std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string path = m_folder.Linux("made.zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
      zip_fileinfo info{};
      zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zip, content.data(), (unsigned)content.size());
      zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return m_folder.Read("made.zip");
  }
  CString LastUpdated(LPCSTR key) { return ReadProfileStringCopy("LastUpdated", key, "<none>", GetAppProfilePath()); }
};

TEST_F(FrameAnswersTest, NoticesReachTheInformationAndServiceWindowsWhenThereAreAny) {
  Deliver(MakeAnswer(0x0906, 0, 40));  // no pop-up window: nothing happens
  frame->infoPrompt = NoticeWindow();
  // One window serves both members, so a single list shows the order across them. The expected
  // list holds 0x0906 once, which proves the first delivery reached nobody.
  frame->serviceMessageWindow = frame->infoPrompt;
  Deliver(MakeAnswer(0x0906, 0, 40));
  Deliver(MakeAnswer(0x0C0A, 0, 20, 0));
  Deliver(MakeAnswer(0x0D04, 0, 20, 0));
  EXPECT_EQ(WindowNotices(), (std::vector<WORD>{0x0906, 0x0C0A, 0x0D04}));
  // The floating-window test looks windows up by this same class name, so none may be left behind.
  DestroyWindow(frame->infoPrompt);
}

TEST_F(FrameAnswersTest, InformationListOfTheLatestRequestOpensTheStocksItem) {
  auto list = [](WORD market, const std::vector<const char*>& titles, const char* link) {
    std::string items;
    for (const char* t : titles) {
      InfoItem item{};
      // The item starts zeroed and one byte is held back, so even a title that is cut keeps its
      // terminator.
      strncpy(item.szTitle, t, sizeof item.szTitle - 1);
      items.append((const char*)&item, sizeof item);
    }
    Packet p = FileAnswer(0x0502, items);
    CodeInfo code;
    FillCode(code, market, "600000");
    memcpy(&p[8], &code, sizeof code);
    strncpy((char*)&p[32], link, 127);
    return p;
  };
  const char* f10 = "%sF10资讯路径;上证;s;infopath.ini";
  Packet older = list(0x1101, {"600000 年报"}, f10);
  // The cast wraps, so a current serial byte of 0 gives 255 and still differs.
  older[2] = (BYTE)(GetCurrentSerialByte() - 1);
  Deliver(older);
  EXPECT_TRUE(frame->browsed.empty());

  // The first title lacks the code 600000, the second holds it and is chosen, and the third also
  // holds it but comes too late. In the 0x2101 list the first title wins although only the second
  // holds the code.
  Deliver(list(0x1101, {"浦发 公告", "600000 年报", "600000 季报"}, f10));
  Deliver(list(0x2101, {"港股公告", "600000 年报"}, f10));  // outside the domestic markets no title test
  Deliver(list(0x1101, {"别的股票"}, f10));                  // nothing for the stock, not a report list
  EXPECT_EQ(frame->browsed, (std::vector<CString>{CString(f10) + "|600000 年报", CString(f10) + "|港股公告"}));
  EXPECT_TRUE(frame->reportPages.empty());
}

TEST_F(FrameAnswersTest, ReportListFillsTheReportTableAndACutListIsDropped) {
  Packet report = FileAnswer(0x0502, "600000\r\n000001\r\n");
  strcpy((char*)&report[32], "%s报表资讯路径;上证;r;infopath.ini");
  // The length says 16, two lines of eight bytes, but only 15 bytes follow, so no table is filled
  // from the part that did arrive.
  Deliver(Cut(report));
  EXPECT_TRUE(frame->reportPages.empty());
  EXPECT_NE(RunLog().find("file answer: length past the answer"), std::string::npos);
  Deliver(report);
  ASSERT_EQ(frame->reportPages.size(), 1u);
  std::vector<CString> keys = frame->reportPages[0];
  // Sorted first so that the check doesn't depend on the order in which the table hands out its
  // keys.
  std::sort(keys.begin(), keys.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
  EXPECT_EQ(keys, (std::vector<CString>{"000001", "600000"}));
}

TEST_F(FrameAnswersTest, ArchivesUnpackIntoTheirFolderAndRecordTheirRefresh) {
  Deliver(FileAnswer(0x0806, Zip({{"sys.blk", "blocks"}})));
  EXPECT_EQ(m_folder.Read("Block/sys.blk"), "blocks");
  EXPECT_EQ(frame->sectorReloads, 1);
  EXPECT_EQ(LastUpdated("sysblock"), "20240105");

  // The blanks around the name are trimmed before use. The archive itself is kept in Setting, its
  // contents go to Face, and the date at offset 16 is recorded under the trimmed name.
  Deliver(FileAnswer(0x0808, Zip({{"skin.bmp", "BM"}}), "  faces.zip ", 20240301, SF_FACE));
  EXPECT_EQ(m_folder.Read("Face/skin.bmp"), "BM");
  EXPECT_TRUE(m_folder.Exists("Setting/faces.zip"));
  EXPECT_EQ(LastUpdated("faces.zip"), "20240301");

  // Each refused answer has a name of its own, so a refresh recorded for one can't be mistaken for
  // another's. No record may appear, whatever the reason for refusal.
  struct Case {
    const char* what;
    Packet answer;
    const char* key;
  } refused[] = {
      {"name leaves the folder", FileAnswer(0x0808, Zip({{"a.bmp", "x"}}), "..\\up.zip", 1, SF_FACE), "..\\up.zip"},
      {"not an archive", FileAnswer(0x0808, "garbage", "bad.zip", 2, SF_FACE), "bad.zip"},
      {"cut", Cut(FileAnswer(0x0808, Zip({{"c.bmp", "x"}}), "cut.zip", 3, SF_FACE)), "cut.zip"},
      {"not a folder", FileAnswer(0x0808, Zip({{"d.bmp", "x"}}), "file.zip", 4, SF_USERDEFINEINDEX_FILE), "file.zip"},
  };
  for (auto& c : refused) {
    Deliver(c.answer);
    EXPECT_EQ(LastUpdated(c.key), "<none>") << c.what;
  }
  EXPECT_FALSE(m_folder.Exists("up.zip"));
  EXPECT_FALSE(m_folder.Exists("Face/c.bmp"));
  EXPECT_FALSE(m_folder.Exists("Setting/cut.zip"));
  // Block archives follow the same rule: a cut one leaves no file and triggers no reload, so the
  // count stays at the 1 from the good archive.
  Deliver(Cut(FileAnswer(0x0806, Zip({{"cut.blk", "x"}}))));
  EXPECT_FALSE(m_folder.Exists("Block/cut.blk"));
  EXPECT_EQ(frame->sectorReloads, 1);
}

TEST_F(FrameAnswersTest, InitialisationDataGoesToTheQueueWhole) {
  Packet init = MakeAnswer(0x0101, 0, 64, 0x5A);
  Deliver(init);
  ASSERT_EQ(frame->queued.size(), 1u);
  // Compares the whole packet, header included, so a byte trimmed or changed on the way would
  // show.
  EXPECT_EQ(frame->queued[0], init);
}

TEST_F(FrameAnswersTest, IndexSummaryDrawsEachPanelThatArrivedThenGoesToTheStatusWindow) {
  // The count and the number of records are set separately, so a summary can promise more than it
  // carries.
  auto summary = [](SHORT count, int records) {
    Packet p = MakeAnswer(0x0A02, 0, 20, 0);
    memcpy(&p[16], &count, 2);
    for (int i = 0; i < records; ++i) {
      Packet r(32, (BYTE)('a' + i));
      // The literal is split because a hex escape would otherwise swallow the zeros after it. The
      // first two bytes are the market 0x1100, low byte first, then six code digits.
      memcpy(&r[0], "\x00\x11" "000000", 8);
      r[2] = (BYTE)('1' + i);
      p.insert(p.end(), r.begin(), r.end());
    }
    return p;
  };
  Deliver(summary(2, 2));  // no status window
  EXPECT_TRUE(frame->panels.empty());
  frame->statusWindow = TRUE;
  // Three are promised and two arrive: both are drawn, the status window still gets its summary,
  // and the shortfall is logged.
  Deliver(summary(3, 2));
  ASSERT_EQ(frame->panels.size(), 2u);
  // The panel text is the 32-byte record without its market word: six code digits and 24 filler
  // bytes.
  EXPECT_EQ(frame->panels[1], "200000" + std::string(24, 'b'));
  EXPECT_EQ(frame->summaries, 1);
  EXPECT_NE(RunLog().find("index summary: count past the answer"), std::string::npos);
}

HWND CreateNoticeWindow() { return NoticeWindow(); }
// Stands for a window that could not be created; the answer then goes nowhere.
HWND CreateNothing() { return nullptr; }

TEST_F(FrameAnswersTest, FloatingWindowIsCreatedOnceShownAndClosedWhenItRefusesItsFirstAnswer) {
  frame->createFloat = CreateNothing;
  Deliver(MakeAnswer(0x0A08, 0, 30));
  EXPECT_TRUE(WindowNotices().empty());

  frame->createFloat = CreateNoticeWindow;
  // The new window does receive the answer, hence one notice, but returning 0 to its first one
  // gets it destroyed.
  g_floatAnswer = 0;
  Deliver(MakeAnswer(0x0A08, 0, 30));
  ASSERT_EQ(WindowNotices().size(), 1u);
  HWND refused = FindWindow("NoticeWindow", nullptr);
  EXPECT_EQ(refused, nullptr);  // closed again

  // Another window holds the focus so that the test can prove the floating window appears without
  // taking it.
  HWND focus = CreateCommTestHost(nullptr, "FocusHolder");
  ShowWindow(focus, SW_SHOW);
  SetFocus(focus);
  g_floatAnswer = 1;
  Deliver(MakeAnswer(0x0A08, 0, 30));
  HWND shown = FindWindow("NoticeWindow", nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(GetFocus(), focus);
  g_floatAnswer = 0;  // a kept window that refuses stays
  Deliver(MakeAnswer(0x0A08, 0, 30));
  EXPECT_EQ(FindWindow("NoticeWindow", nullptr), shown);
  // One notice from the window that was closed and two from the kept one; the failed creation
  // added none.
  EXPECT_EQ(WindowNotices().size(), 3u);
  DestroyWindow(shown);
  DestroyWindow(focus);
}

TEST_F(FrameAnswersTest, StockBaseValuesChangeOnlyWhenBothDiffer) {
  // A unit is 32 bytes: the code at 16, the previous close at 24 and the average volume at 28.
  auto unit = [](const char* code, int prevClose, int avgVolume) {
    Packet u(32, 0);
    CodeInfo c;
    FillCode(c, 0x1101, code);
    memcpy(&u[16], &c, 8);
    memcpy(&u[24], &prevClose, 4);
    memcpy(&u[28], &avgVolume, 4);
    return u;
  };
  Packet p = MakeAnswer(0x0105, 0, 20, 0);
  const SHORT count = 4;  // one unit never came
  memcpy(&p[16], &count, 2);
  for (const Packet& u : {unit("600000", 1100, 50), unit("600001", 2000, 70), unit("600999", 1, 1)})
    p.insert(p.end(), u.begin(), u.end());
  Deliver(p);
  CodeInfo first, second;
  FillCode(first, 0x1101, "600000");
  FillCode(second, 0x1101, "600001");
  // For 600000 the close goes from 1000 to 1100 and the volume from 0 to 50, so both are taken.
  // For 600001 the close is already 2000, so its volume of 70 is ignored and stays 0. The unknown
  // 600999 refreshes nothing, yet the applied count is 3, the units that came, not the 4 promised.
  EXPECT_EQ(FindStockByCode(&first, FALSE)->m_nPrevClose, 1100);
  EXPECT_EQ(FindStockByCode(&first, FALSE)->m_nAvgVolume, 50);
  EXPECT_EQ(FindStockByCode(&second, FALSE)->m_nAvgVolume, 0);
  EXPECT_EQ(frame->refreshed, (std::vector<CString>{"600000"}));
  EXPECT_EQ(frame->applied, (std::vector<int>{3}));
  EXPECT_NE(RunLog().find("stock values: count past the answer"), std::string::npos);
  Deliver(p);  // nothing differs any more
  EXPECT_EQ(frame->applied.size(), 1u);
}

}  // namespace
