// Answers kept on disk: K-line files of downloaded bars, downloaded files in their folders.
#include "LocalDataFixture.h"
#include "NoticeWindow.h"

#include <thread>
#include "NoticeWindow.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoPaths.h"
#include "foundation/PackedDate.h"
#include "localdata/AnswerSaver.h"
#include "localdata/DownloadInstaller.h"
#include "localdata/KLineFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"

#include <cstring>
#include "globals/Messages.h"

namespace {

// The wanted count stays 0; the tests pass the number of bars separately.
KLinePeriodBlock Period(const CodeInfo& code, WORD periodCode, SHORT multiplier = 1) {
  KLinePeriodBlock b{};
  b.nMultiplier = multiplier;
  b.wPeriodCode = periodCode;
  b.code = code;
  return b;
}

// Builds a download answer: type, 16-byte descriptor, name, data length, then the data. The vector
// starts zeroed and the name copy stops one short of its field, so the name stays terminated. The
// descriptor must have at least 16 characters, since that many are copied.
std::vector<BYTE> Download(const char* name, const std::string& data, const std::string& descriptor = "0123456789ABCDEF") {
  std::vector<BYTE> a(DOWNLOAD_DATA_AT + data.size());
  const WORD type = DATA_NOTICE;
  memcpy(a.data(), &type, 2);
  memcpy(a.data() + DOWNLOAD_DESCRIPTOR_AT, descriptor.data(), 16);
  strncpy(reinterpret_cast<char*>(a.data() + DOWNLOAD_NAME_AT), name, DOWNLOAD_NAME_SIZE - 1);
  const int length = static_cast<int>(data.size());
  memcpy(a.data() + DOWNLOAD_LENGTH_AT, &length, 4);
  memcpy(a.data() + DOWNLOAD_DATA_AT, data.data(), data.size());
  return a;
}

}  // namespace

// Besides the files of the base fixture, these tests touch state that lives in the process: the
// server option word, the marks of the sector halves, and the finance and ex-rights maps. SetUp
// and TearDown put it back, so that one test's downloads do not decide the next one's result. The
// base is set up first and torn down last.
class AnswerSaverTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    SetServerOptionWord(0);
    ResetSysBlockMarks();
    AddSmallMarkets();
  }
  void TearDown() override {
    SetServerOptionWord(0);
    ResetSysBlockMarks();
    ClearFinanceMap(FALSE);
    FreeExRightsMap(FALSE);
    LocalDataTest::TearDown();
  }
  // Empty while no log has been written, so a search in it simply finds nothing.
  std::string Log() const { return m_folder.Exists("Setting/runlog.dat") ? m_folder.Read("Setting/runlog.dat") : ""; }
  const CodeInfo m_code = Code(0x1101, "600000");
};

TEST_F(AnswerSaverTest, BarsOfStorablePeriodsReplaceTheFile) {
  const std::vector<KLineRecord> bars = {Bar(20240102, 1000), Bar(20240103, 1010)};
  // Each period is read back through the file name built for that same period, with multiplier 1.
  for (WORD period : {WORD(16), WORD(48), WORD(192)}) {
    const KLinePeriodBlock block = Period(m_code, period);
    ASSERT_EQ(SaveAfterHoursData(&block, bars.data(), 2), 1) << period;
    SHORT one = 1;
    std::vector<KLineRecord> back;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&m_code, period, 0, "", &one), back));
    EXPECT_EQ(Bytes(back), Bytes(bars));
  }
  // A shorter answer leaves exactly its bars.
  const KLinePeriodBlock day = Period(m_code, 16);
  // The day file holds two bars from the loop above. Saving one must leave one, which shows that
  // the file is replaced and not merged or appended to.
  ASSERT_EQ(SaveAfterHoursData(&day, bars.data(), 1), 1);
  SHORT one = 1;
  std::vector<KLineRecord> back;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&m_code, 16, 0, "", &one), back));
  EXPECT_EQ(back.size(), 1u);
}

TEST_F(AnswerSaverTest, RefusedBarsAreLoggedAndLeaveNoFile) {
  const KLineRecord bar = Bar(20240102, 1000);
  // The first block is period 16 with multiplier 7, the second period 80 with multiplier 1. The
  // first three cases fail on missing data, the last on its period alone.
  const KLinePeriodBlock week = Period(m_code, 16, 7), odd = Period(m_code, 80);
  struct Case {
    const char* name;
    const KLinePeriodBlock* block;
    const KLineRecord* records;
    int count;
    const char* log;
  } cases[] = {
      {"no block", nullptr, &bar, 1, "盘后数据保存:数据为空"},
      {"no records", &week, nullptr, 1, "盘后数据保存:数据为空"},
      {"no count", &week, &bar, 0, "盘后数据保存:数据为空"},
      {"period not kept", &odd, &bar, 1, "盘后数据保存:类型错误"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveAfterHoursData(c.block, c.records, c.count), 0) << c.name;
    EXPECT_NE(Log().find(c.log), std::string::npos) << c.name;
  }
  // With the extra periods admitted, the multiplier decides.
  SetServerOptionWord(0x2000);
  // Under this option period 16 is stored with multiplier 7, while multiplier 5 is still refused.
  EXPECT_EQ(SaveAfterHoursData(&week, &bar, 1), 1);
  const KLinePeriodBlock five = Period(m_code, 16, 5);
  EXPECT_EQ(SaveAfterHoursData(&five, &bar, 1), 0);
}

// The name alone decides the folder. The expected path also gives the expected result: an empty
// one means answer 0 and no file, any other means 1, the body under that path and the descriptor
// on record.
TEST_F(AnswerSaverTest, DownloadedFilesGoToTheirFolders) {
  struct Case {
    const char* name;
    const char* where;  // empty: nothing written
  } cases[] = {
      {"welcome.htm", ""},
      {"news.htm", "Setting/news.htm"},
      {"Server.CFG", "Setting/Server.CFG"},
      {"hkstatic.dat", "Setting/hkstatic.dat"},
      {"SysBlock.dat", "Setting/SysBlock.dat"},
      {"manual.chm", "Setting/manual.chm"},
      {"update.exe", "DownloadDataTemp/update.exe"},
      {"dayfile.zip", "DownloadDataTemp/dayfile.zip"},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> answer = Download(c.name, std::string("body of ") + c.name);
    EXPECT_EQ(SaveDownloadedFile(answer.data(), (int)answer.size()), *c.where ? 1 : 0) << c.name;
    if (*c.where) {
      EXPECT_EQ(m_folder.Read(c.where), std::string("body of ") + c.name);
      // The part before the slash is the folder whose DownLoadCfg.cfg records the download. The
      // section there is the full Windows path of the saved file, and the descriptor is under key
      // "1". The expected answer of 32 is twice the 16 bytes read.
      const std::string folder = std::string(c.where).substr(0, std::string(c.where).find('/'));
      BYTE descriptor[16] = {};
      const std::string cfg = m_folder.Windows(folder + "\\DownLoadCfg.cfg");
      const std::string section = m_folder.Windows(c.where);
      std::string windowsSection = section;
      EXPECT_EQ(ReadProfileBinary(windowsSection.c_str(), "1", descriptor, 16, cfg.c_str()), 32) << c.name;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(descriptor), 16), "0123456789ABCDEF");
    }
  }
  EXPECT_FALSE(m_folder.Exists("Setting/welcome.htm"));
  EXPECT_FALSE(m_folder.Exists("DownloadDataTemp/welcome.htm"));
}

TEST_F(AnswerSaverTest, NamesThatLeaveTheirFolderAndShortAnswersAreRefused) {
  // Parent steps with either slash, a drive, a rooted path, parts made of dots and blanks, and the
  // empty name must all be refused before anything is written.
  for (const char* name : {"..\\evil.ini", "a\\..\\..\\evil.dat", "C:\\evil.dat", "\\evil.dat", "/evil.dat", "x/../../e.dat", "a\\...\\e.dat", "a/. ./e.dat", ""}) {
    const std::vector<BYTE> answer = Download(name, "bad");
    EXPECT_EQ(SaveDownloadedFile(answer.data(), (int)answer.size()), 0) << name;
  }
  EXPECT_FALSE(m_folder.Exists("evil.ini"));
  EXPECT_FALSE(m_folder.Exists("evil.dat"));
  // A part that merely begins with two dots is an ordinary name, and a single dot stays in the
  // same folder, so both pass.
  EXPECT_TRUE(IsSafeRelativeName("sub\\..x\\ok.dat"));
  EXPECT_TRUE(IsSafeRelativeName("sub\\.\\ok.dat"));

  std::vector<BYTE> answer = Download("long.dat", "0123456789");
  // One more than the ten bytes that follow the head: a length that runs past the answer is
  // refused, and nothing is kept of the data that did arrive.
  const int claimed = 11;
  memcpy(answer.data() + DOWNLOAD_LENGTH_AT, &claimed, 4);
  EXPECT_EQ(SaveDownloadedFile(answer.data(), (int)answer.size()), 0);
  // One byte short of where the data starts, so the head itself is incomplete.
  EXPECT_EQ(SaveDownloadedFile(answer.data(), DOWNLOAD_DATA_AT - 1), 0);
  EXPECT_FALSE(m_folder.Exists("DownloadDataTemp/long.dat"));
}

// The sector data comes as two downloads, and the block files can be made only when both are
// there. Each order is tried, with the names in different letter case, and the first half is sent
// twice to show that a repeat does not stand in for the other half.
TEST_F(AnswerSaverTest, BothSectorHalvesStartTheConversionInEitherOrder) {
  m_folder.MakeFolder("Setting");
  const std::string definition = "[G]\r\nS=0,1\r\n";
  // One member of 12 bytes: the market type 0x1101 with its low byte first, the six-character code
  // and four zero bytes. The literal is split because the hex escape would otherwise take the
  // digits of the code as its own.
  const std::string members = std::string("\x01\x11" "600000", 8) + std::string(4, '\0');
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {{"sysblock.dat", "SYSBLOCK.INI"}, {"sysblock.ini", "sysblock.dat"}};
  // The conversion runs on its own thread and sends its end (wParam 2) to the install window.
  NoticeWindow window;
  SetInstallWindow(window.Handle());
  for (const Case& c : cases) {
    NoticeWindow::Sent().clear();
    // Without this the second order would find the block file of the first and pass on it.
    DeleteFolderTree(m_folder.Windows("Block").c_str());
    const char* dataOf[] = {c.first, c.second};
    for (int i = 0; i < 2; ++i) {
      const std::string name = dataOf[i];
      const bool ini = name.find("ini") != std::string::npos || name.find("INI") != std::string::npos;
      const std::vector<BYTE> answer = Download(dataOf[i], ini ? definition : members);
      const std::vector<BYTE> again = answer;
      ASSERT_EQ(SaveDownloadedFile(answer.data(), (int)answer.size()), 1);
      if (i == 0) {
        ASSERT_EQ(SaveDownloadedFile(again.data(), (int)again.size()), 1);  // the same half twice
        EXPECT_FALSE(m_folder.Exists("Block/S.blk"));
      }
    }
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
    MSG msg;
    // A message sent from another thread runs only when this thread looks at its queue. The wait
    // above ends once one is pending, and this call lets the window procedure receive it, after
    // which it can be counted.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // serves the end notice
    int ends = 0;
    // Each matching notice adds 1. Exactly one is expected, although three downloads were saved.
    for (const SentNotice& n : NoticeWindow::Sent()) ends += n.message == g_nMsgDownloadQv && n.wParam == 2;
    EXPECT_EQ(ends, 1) << c.first;
    // The block file is four leading bytes and the member's first eight, its type and code; the
    // member's four trailing bytes are not carried over.
    EXPECT_EQ(m_folder.Read("Block/S.blk"), std::string("\x78\x03\0\0", 4) + members.substr(0, 8)) << c.first;
  }
  // The setting outlasts the test while the window does not, so it is cleared before the window
  // goes.
  SetInstallWindow(nullptr);
}

// A plain ClientVersion.ini is accepted and announced; the same name under a subfolder is answered
// with 0. Exactly one message with wParam 9 may be in the queue afterwards, so the refused file
// must not announce itself either.
TEST_F(AnswerSaverTest, ClientVersionTellsTheInstallWindow) {
  NoticeWindow window;
  SetInstallWindow(window.Handle());
  const std::vector<BYTE> plain = Download("ClientVersion.ini", "v"), nested = Download("x\\clientversion.ini", "v");
  EXPECT_EQ(InstallDownloadedFile(plain.data()), 1);
  EXPECT_EQ(InstallDownloadedFile(nested.data()), 0);
  MSG msg;
  std::vector<WPARAM> posted;
  // Empties the window's queue and keeps only the download messages, so other posted messages do
  // not disturb the comparison.
  while (PeekMessage(&msg, window.Handle(), 0, 0, PM_REMOVE))
    if (msg.message == g_nMsgDownloadData) posted.push_back(msg.wParam);
  EXPECT_EQ(posted, std::vector<WPARAM>{9});
  SetInstallWindow(nullptr);
}

TEST_F(AnswerSaverTest, DownloadedExRightsKeepTheFirstBlockOfACode) {
  // A block is a 16-byte head with the type at 0 and the code at 2, then 20 bytes for each event,
  // a packed date and four floats, and four FF bytes as its end.
  auto block = [](const char* code, std::vector<std::pair<DWORD, float>> events) {
    std::string b(16, '\0');
    const WORD type = 0x1101;
    memcpy(&b[0], &type, 2);
    memcpy(&b[2], code, 6);
    for (auto [date, bonus] : events) {
      float values[4] = {bonus, 0.5f, 4.0f, 0.2f};
      b.append(reinterpret_cast<const char*>(&date), 4);
      b.append(reinterpret_cast<const char*>(values), 16);
    }
    return b + std::string("\xFF\xFF\xFF\xFF", 4);
  };
  // The year starts at bit 20, the month at bit 16 and the day at bit 11, which is read back below
  // as 20031011.
  const DWORD packed = (2003u << 20) | (10u << 16) | (11u << 11);
  // The second block of 600000 must be ignored as a whole: taking it in would give three events,
  // or a bonus of 0.9. The FF mark standing where a next block would begin ends the list, so the
  // text after it is not read as one.
  const std::string data = block("600000", {{packed, 0.3f}}) + block("600000", {{packed, 0.9f}, {packed, 0.9f}}) +
                           block("600036", {{packed, 0.0f}}) + std::string("\xFF\xFF\xFF\xFF", 4) + "junk after";
  const std::vector<BYTE> answer = Download("ExRight.dat", data);
  ASSERT_EQ(SaveDownloadedFile(answer.data(), (int)answer.size()), 1);
  // The events go into the map and are stored as default.PWR; the download itself is not kept in
  // the temporary folder.
  EXPECT_FALSE(m_folder.Exists("DownloadDataTemp/ExRight.dat"));

  CExRightsList items;
  ASSERT_EQ(GetExRights(&m_code, items), 1);
  EXPECT_EQ(int(items[0]->nDay), 20031011);
  EXPECT_FLOAT_EQ(float(items[0]->fBonus), 0.3f);
  // 1 + 0.3 + 0.5 = 1.8, from the bonus and the second value of the event. The cash term below is
  // 4.0 * 0.5 - 0.2, which also comes to 1.8.
  EXPECT_FLOAT_EQ(float(items[0]->fFactor), 1.8f);
  EXPECT_FLOAT_EQ(float(items[0]->fCashTerm), 4.0f * 0.5f - 0.2f);
  EXPECT_TRUE(m_folder.Exists("Setting/default.PWR"));
  EXPECT_EQ(ReadProfileIntDefault("LastUpdated", "ExRight.dat", 0, m_folder.Windows("Setting\\Merowlind.ini").c_str()),
            20240105);

  // An event cut short ends the reading; what came before stays.
  const std::string cut = block("600036", {{packed, 0.1f}}).substr(0, 16 + 20 + 10);
  const std::vector<BYTE> shortAnswer = Download("exright.dat", block("600000", {{packed, 0.3f}}) + cut);
  ASSERT_EQ(SaveDownloadedFile(shortAnswer.data(), (int)shortAnswer.size()), 1);
  EXPECT_EQ(GetExRights(&m_code, items), 1);
}

TEST_F(AnswerSaverTest, DownloadedFinanceFillsTheMapFirstRecordWins) {
  // A record is 168 bytes with the type at 0, the code at 2 and its first value at 12.
  auto record = [](const char* code, float first) {
    std::string r(168, '\0');
    const WORD type = 0x1101;
    memcpy(&r[0], &type, 2);
    memcpy(&r[2], code, 6);
    memcpy(&r[12], &first, 4);
    return r;
  };
  // After a 16-byte head come three records, two of them for the same code, and a tail of 100
  // bytes, too short for another record. So the map must hold two entries, and 600000 keeps 1.5,
  // not the later 9.0.
  const std::string data = std::string(16, 'h') + record("600000", 1.5f) + record("600000", 9.0f) +
                           record("600036", 2.5f) + std::string(100, '\x01');
  const std::vector<BYTE> answer = Download("curfinance.fin", data);
  ASSERT_EQ(SaveDownloadedFile(answer.data(), (int)answer.size()), 1);
  CurrentFinance* found = FindFinanceRecord(&m_code);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->nTag, 1);
  EXPECT_FLOAT_EQ(found->f[0], 1.5f);
  EXPECT_EQ(GetCurrentFinanceMap()->GetCount(), 2);
  // Unlike the ex-rights download, this one is also kept as a file.
  EXPECT_TRUE(m_folder.Exists("Setting/curfinance.fin"));
}

TEST_F(AnswerSaverTest, InformationFilesGoToTheFolderTheirLinkNames) {
  // Turns a plain download into an information answer by setting the type, the code at 8 and the
  // link. The link copy stops one short of the name field, so the link stays terminated.
  auto info = [&](WORD type, const CodeInfo& code, const char* link, const char* name) {
    std::vector<BYTE> a = Download(name, std::string("text of ") + name);
    memcpy(a.data(), &type, 2);
    memcpy(a.data() + 8, &code, sizeof(code));
    strncpy(reinterpret_cast<char*>(a.data() + DOWNLOAD_LINK_AT), link, DOWNLOAD_NAME_AT - DOWNLOAD_LINK_AT - 1);
    return a;
  };
  // Type 0x0504 carries no link and goes to the user's information folder. The "notes\" part of
  // the name is dropped, and only mine.txt is used.
  const std::vector<BYTE> user = info(0x0504, m_code, "", "notes\\mine.txt");
  ASSERT_EQ(SaveAnswerToDisk(user.data(), (int)user.size()), 1);
  EXPECT_EQ(m_folder.Read(Disk(GetUserInfoFolder() + "mine.txt")), "text of notes\\mine.txt");

  // Where the information settings put the code's F10 texts, the file goes; no such place, no file.
  const char* link = "%sF10资讯路径;F10;1;infopath.ini";
  CString p0, p1, p2, p3, folder;
  ParseInfoLink(link, p0, p1, p2, p3);
  // The expected folder comes from the same parsing and resolving of the link, so the test holds
  // whether or not the settings at hand give the code a place; the answer must be 1 or 0
  // accordingly.
  const BOOL resolved = ResolveInfoPath(&m_code, p0, nullptr, &folder, p1, p2, p3, nullptr);
  // The parent step in the name must have no effect: the file is looked for in the resolved folder
  // itself, under its last part.
  const std::vector<BYTE> f10 = info(0x0501, m_code, link, "..\\f10.txt");
  ASSERT_EQ(SaveAnswerToDisk(f10.data(), (int)f10.size()), resolved ? 1 : 0);
  if (resolved) {
    // The folder may come without its closing backslash, which the file name needs in front of it.
    if (folder.Right(1) != "\\") folder += "\\";
    EXPECT_EQ(m_folder.Read(Disk(folder + "f10.txt")), "text of ..\\f10.txt");
  }

  // The link's last three parts are blank, so it names no place for this code, and the answer is
  // 0.
  const std::vector<BYTE> stranger = info(0x0501, Code(0x1101, "688888"), "%sF10资讯路径; ; ; ", "x.txt");
  EXPECT_EQ(SaveAnswerToDisk(stranger.data(), (int)stranger.size()), 0);
}
