// Install jobs: packages become day K-line files, reported file by file and stock by stock.
#include "LocalDataFixture.h"
#include "NoticeWindow.h"
#include "companions/Companions.h"
#include "localdata/DownloadInstaller.h"
#include "localdata/InstallJob.h"
#include "localdata/KLineFile.h"
#include "localdata/KvtPackageReader.h"

#include <minizip/zip.h>

#include <cstring>
#include "globals/Messages.h"

namespace {

// Builds a package as a header followed by one block per stock: a head marked -1 with the length
// in bytes, then the records. Closes {11, 12, 13} become bars dated 20240102 to 20240104 with all
// four prices equal. The date is plain addition, so more than 30 closes would run past the end of
// January.
std::string JobPackage(const std::vector<std::pair<CodeInfo, std::vector<int>>>& stocks) {
  KvtFileHeader header{};
  header.nMagic = KVT_MAGIC;
  std::string bytes = Bytes(&header, 1);
  for (const auto& [code, closes] : stocks) {
    KvtBlockHead head{};
    head.nMark = -1;
    head.code = code;
    head.nLength = static_cast<int>(closes.size() * sizeof(KvtRecord));
    bytes += Bytes(&head, 1);
    for (size_t i = 0; i < closes.size(); ++i) {
      KvtRecord r{};
      r.nTime = 20240102 + static_cast<int>(i);
      r.nOpen = r.nHigh = r.nLow = r.nClose = closes[i];
      bytes += Bytes(&r, 1);
    }
  }
  return bytes;
}

// A zip archive written by the archive library the companion unpacks with, entries deflated.
bool WriteZip(const std::string& linuxPath, const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile zip = zipOpen(linuxPath.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    // After a failure the remaining steps are skipped by short circuit, while the loop itself runs
    // on without effect.
    ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, content.data(), (unsigned)content.size()) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  // zipClose stands before ok in the condition so that the archive is closed even when an entry
  // failed.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// One progress notice, with its text copied so that it can be checked after the job has returned.
struct Heard {
  int kind, total, done;
  std::string text;
};

class InstallJobTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    AddSmallMarkets();
    // The window answers with the address of m_proceed, which the job uses as its continue flag:
    // nonzero goes on, zero stops. The member must therefore outlive the job.
    NoticeWindow::Answer() = reinterpret_cast<LRESULT>(&m_proceed);
    NoticeWindow::OnSent() = [this](const SentNotice& n) {
      if (n.message != g_nMsgDownloadData) return;
      // The same message carries two record types, and wParam decides which one lParam points to.
      // Casting before this check would read a report as progress.
      if (n.wParam == INSTALL_REPORT) {
        const auto* record = reinterpret_cast<const InstallReportRecord*>(n.lParam);
        ASSERT_EQ(record->byKind, 0);
        m_report = record->pszText;
        return;
      }
      const auto* p = reinterpret_cast<const InstallProgress*>(n.lParam);
      m_heard.push_back({p->Kind, p->Total, p->Done, p->Text ? p->Text : ""});
      // Clearing the flag inside the notice plays the user's cancel at an exact stock, without
      // threads or timing.
      if (p->Kind == 5 && p->Done == m_stopAfter) m_proceed = 0;
    };
  }
  void TearDown() override {
    // Cleared before the base class tears down, while m_window still exists, so no later code
    // finds a window that is gone.
    SetInstallWindow(nullptr);
    LocalDataTest::TearDown();
  }
  void Run(WORD flags, const std::string& path) {
    InstallJob job;
    job.wFlags = flags;
    job.hWindow = m_window.Handle();
    job.strPath = path.c_str();
    // The job lives on this stack frame and runs to its end within the call, so the notices and
    // the report are complete when Run returns.
    RunInstallJob(&job);
  }
  int DayBars(const CodeInfo& code) {
    SHORT one = 1;
    std::vector<KLineRecord> bars;
    // A missing file gives 0, so a zero count means that nothing was installed for the code.
    return ReadKLineFile(GetLocalDataFileName(&code, 16, 0, "", &one), bars) ? static_cast<int>(bars.size()) : 0;
  }

  NoticeWindow m_window;
  int m_proceed = 7;
  // The default of -1 matches no stock count, so a job runs through unless a test sets another
  // value.
  int m_stopAfter = -1;
  std::vector<Heard> m_heard;
  std::string m_report;
};

TEST_F(InstallJobTest, PackageStocksBecomeDayFiles) {
  m_folder.Write("p.kvt", JobPackage({{Code(0x1201, "000001"), {11, 12, 13}}, {Code(0x1101, "600000"), {21, 22}}}));
  const std::string path = m_folder.Windows("p.kvt");
  Run(INSTALL_JOB_PACKAGE, path);
  EXPECT_EQ(DayBars(Code(0x1101, "600000")), 2);
  EXPECT_EQ(DayBars(Code(0x1201, "000001")), 3);
  EXPECT_EQ(DayBars(Code(0x1101, "600036")), 0);
  EXPECT_EQ(m_proceed, 0);  // handed back at the end

  ASSERT_GE(m_heard.size(), 3u);
  EXPECT_EQ(m_heard.front().kind, 0);
  EXPECT_EQ(m_heard.front().total, -1);
  EXPECT_EQ(m_heard.back().kind, 2);
  // The end notice has a total of 1 after a finished package, against -1 after a cancelled one.
  EXPECT_EQ(m_heard.back().total, 1);
  // Progress runs over all stocks of the markets, not just the two in the package, so the last
  // count must reach this number. Notices of kind 5 with another total are left out.
  const int stocks = CollectStocksOfClass(nullptr, 0);
  int last = 0;
  for (const Heard& h : m_heard)
    if (h.kind == 5 && h.total == stocks) {
      EXPECT_EQ(h.text, path);
      last = h.done;
    }
  EXPECT_EQ(last, stocks);
  EXPECT_EQ(m_report.rfind("提示信息开始\r\n\r\n):安装文件 " + path + " 数据开始!!!\r\n\r\n", 0), 0u) << m_report;
  EXPECT_NE(m_report.find("600000-浦发银行 数据成功安装!\r\n"), std::string::npos);
  EXPECT_NE(m_report.find(" 0000.股票 "), std::string::npos);
  EXPECT_NE(m_report.find(" 0001.股票 "), std::string::npos);
  // The numbering in the report counts installed stocks only: two stocks give 0000 and 0001, even
  // though the progress passed more.
  EXPECT_EQ(m_report.find(" 0002.股票 "), std::string::npos);
  EXPECT_NE(m_report.find("\r\n):安装文件 " + path + " 数据结束!!!\r\n\r\n提示信息终止\r\n\r\n"), std::string::npos);
}

TEST_F(InstallJobTest, ZippedPackagesAreUnpackedAndInstalled) {
  // Unpacking is done by a companion, so the companions have to be registered before the job meets
  // the zip.
  RegisterCompanions();
  const std::string first = JobPackage({{Code(0x1101, "600000"), {31, 32, 33, 34}}});
  const std::string second = JobPackage({{Code(0x1201, "000002"), {41, 42}}, {Code(0x1101, "600036"), {51}}});
  ASSERT_TRUE(WriteZip(m_folder.Linux("day.zip"), {{"sh.kvt", first}, {"sz.kvt", second}}));
  Run(INSTALL_JOB_PACKAGE, m_folder.Windows("day.zip"));
  EXPECT_EQ(DayBars(Code(0x1101, "600000")), 4);
  EXPECT_EQ(DayBars(Code(0x1201, "000002")), 2);
  EXPECT_EQ(DayBars(Code(0x1101, "600036")), 1);
  // The bars read back are the package's.
  SHORT one = 1;
  std::vector<KLineRecord> bars;
  const CodeInfo code = Code(0x1101, "600000");
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, 16, 0, "", &one), bars));
  std::vector<int> closes;
  for (const KLineRecord& bar : bars) closes.push_back(bar.nClose);
  EXPECT_EQ(closes, (std::vector<int>{31, 32, 33, 34}));
  // The unpacked file is still in the temporary folder after the job and equals the entry byte for
  // byte.
  EXPECT_EQ(m_folder.Read("$&Temp^/sh.kvt"), first);
  EXPECT_NE(m_report.find("数据成功安装"), std::string::npos) << m_report;
}

TEST_F(InstallJobTest, CancellingKeepsWhatIsStoredAndSkipsTheRest) {
  m_folder.MakeFolder("pk");
  m_folder.Write("pk/a.kvt", JobPackage({{Code(0x1101, "600000"), {21, 22}}, {Code(0x1201, "000001"), {11}}}));
  // Stocks are handled in market order, not package order. After the notice with a count of 2 the
  // flag is zero, so 000001 is never written although its data is in the package.
  m_stopAfter = 2;  // the window stops the job once 600000 (the second stock) is done
  Run(INSTALL_JOB_PACKAGE, m_folder.Windows("pk\\a.kvt"));
  EXPECT_NE(m_report.find("\r\n被用户强制终止!!!\r\n\r\n"), std::string::npos);
  EXPECT_EQ(m_report.find("数据结束"), std::string::npos);
  EXPECT_EQ(m_heard.back().kind, 2);
  EXPECT_EQ(m_heard.back().total, -1);
  EXPECT_EQ(DayBars(Code(0x1101, "600000")), 2);
  EXPECT_EQ(DayBars(Code(0x1201, "000001")), 0);
}

// Each kind of unusable path has its own message, but all of them must still send the end notice,
// or the window would wait for a job that is over.
TEST_F(InstallJobTest, ReportsPathsItCannotUse) {
  struct Case {
    const char* name;
    std::string path;
    const char* text;
  } cases[] = {
      {"no file found", m_folder.Windows("none.zip"), "无法识别的数据格式!!!\r\n\r\n"},
      {"no reader", m_folder.Windows("x.txt"), " 错误!!!\r\n\r\n"},
      {"not a package", m_folder.Windows("bad.kvt"), " 失败，请您确认磁盘空间是否够用!!!\r\n\r\n"},
  };
  m_folder.Write("x.txt", "text");
  m_folder.Write("bad.kvt", "no package");
  for (const Case& c : cases) {
    m_report.clear();
    m_heard.clear();
    Run(INSTALL_JOB_PACKAGE, c.path);
    EXPECT_NE(m_report.find(c.text), std::string::npos) << c.name << ": " << m_report;
    EXPECT_EQ(m_heard.back().kind, 2) << c.name;
  }
}

TEST_F(InstallJobTest, JobsThatDoNothing) {
  // The NONE flag wins over the package flag: no notice is sent at all, not even the closing one.
  Run(INSTALL_JOB_NONE | INSTALL_JOB_PACKAGE, m_folder.Windows("p.kvt"));
  EXPECT_TRUE(NoticeWindow::Sent().empty());
  EXPECT_TRUE(m_report.empty());

  Run(0, "");
  ASSERT_EQ(m_heard.size(), 1u);  // only the end notice, then the report
  EXPECT_EQ(m_heard[0].kind, 2);
  EXPECT_EQ(m_report, "提示信息开始\r\n\r\n提示信息终止\r\n\r\n");
  EXPECT_EQ(m_proceed, 7);  // no start notice, so no continue flag was touched
}

TEST_F(InstallJobTest, GenerationJobsReportTheGeneratorsText) {
  // Parents come before their children, so each folder is created inside one that exists.
  for (const char* f : {"data", "data/shase", "data/shase/day"}) m_folder.MakeFolder(f);
  KLineRecord bars[2] = {Bar(20240102, 10), Bar(20240103, 11)};
  m_folder.Write("data/shase/day/600000.day", Bytes(bars, 2));
  // Filled by hand because Run has no parameters for the generation settings.
  InstallJob job;
  job.wFlags = INSTALL_JOB_GENERATE;
  job.hWindow = m_window.Handle();
  job.generation.nStartDate = 20240102;
  job.generation.nDayCount = 2;
  job.generation.strResultPath = m_folder.Windows("gen.dat").c_str();
  RunInstallJob(&job);
  EXPECT_NE(m_report.find("^_^ 数据生成成功,结果文件:" + m_folder.Windows("gen.dat")), std::string::npos) << m_report;
  // The sum is 112 bytes, of which 2 * 30 belong to the two bars; a dropped or doubled bar would
  // change the size by 30.
  EXPECT_EQ(m_folder.Read("gen.dat").size(), 16u + 28u + 2 * 30u + 8u);
  EXPECT_EQ(m_heard.front().kind, 0);  // the generator's own start notice
  EXPECT_EQ(m_heard.back().kind, 2);
}

}  // namespace
