// Every kind of file the user keeps (page files are checked where a page opens them), damaged the ways a torn write, a bad disk or a foreign program
// damage a file: the terminal started, a report and a K-line page opened, then closed. The damaged
// bytes are never written over (the file stays as it was, or is set aside whole under a name of
// its own), the user is told once in words which file it is, and the run log names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/DamagedFiles.h"
#include "foundation/ProgramPaths.h"
#include "localdata/Records.h"
#include "localdata/LocalDataPaths.h"
#include "pages/ViewCutPage.h"
#include "win32/Paths.h"
#include "win32/RecordingDC.h"
#include "jobs/alarm/AlarmManager.h"
#include "localdata/QuoteStation.h"
#include "tabs/ReportTabs.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalTest.h"
#include "market/StockFind.h"
#include "win32/TextCodec.h"

namespace {

namespace fs = std::filesystem;
using terminal_testing::ActivePage;
using terminal_testing::KLine;
using terminal_testing::ReportGrid;

// The kinds: a folder of the program folder and a file name there, or (starting with '.') every
// file of that extension in the folder.
const struct Kind {
  const char* folder;
  const char* name;
} kKinds[] = {
    {"Setting", "Merowlind.ini"},   {"Setting", "Communication.ini"}, {"Setting", "KeyboardOrder.ini"},
    {"Setting", "ReportTabUsr.ini"}, {"Setting", "OpenPages.ini"},    {"Setting", "ColProperty.cfg"},
    {"Setting", "HqAlarm.Dat"},     {"Setting", "Merow.UIstate"},     {"UserDefineIndex", "UserDefineIndex.dat"},
    {"SelfDir", ".cfg"},            {"SelfDir", ".qte"},              {"Block", "block.def"},
    {"Block", "UsrDefblock.def"},   {"Setting", "infopath.ini"},      {"Block", ".blk"},
};

struct Damage {
  const char* name;
  std::string (*apply)(const std::string& bytes);
};

std::string Middle(const std::string& bytes, size_t width, char (*change)(char)) {
  std::string out = bytes;
  const size_t at = out.size() > width ? (out.size() - width) / 2 : 0;
  if (out.size() < at + width) out.resize(at + width, '\0');
  for (size_t i = at; i < at + width; ++i) out[i] = change(out[i]);
  return out;
}

const Damage kDamages[] = {
    {"Emptied", [](const std::string&) { return std::string(); }},
    {"CutInHalf", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"CutTo7Bytes", [](const std::string& b) { return b.substr(0, 7); }},
    {"Flipped32Bytes", [](const std::string& b) { return Middle(b, 32, [](char c) { return (char)~c; }); }},
    {"FF64Bytes", [](const std::string& b) { return Middle(b, 64, [](char) { return '\xFF'; }); }},
};

// Relative Linux path of each kind -> its bytes as a first run of the terminal wrote them; one
// first run serves every case of the program.
std::map<std::string, std::string>& FirstRunFiles() {
  static std::map<std::string, std::string> files;
  return files;
}

std::vector<CString>& Told() {
  static std::vector<CString> told;
  return told;
}
void (*g_boundTell)(const CString&) = nullptr;

class DamagedUserFilesTest : public terminal_testing::TerminalTest, public ::testing::WithParamInterface<Damage> {
 protected:
  DamagedUserFilesTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}

  void SetUp() override {
    TerminalTest::SetUp();
    Told().clear();
    if (g_pfnTellDamagedFile != &Record) g_boundTell = g_pfnTellDamagedFile;
    g_pfnTellDamagedFile = &Record;
  }
  void TearDown() override {
    TerminalTest::TearDown();
    g_pfnTellDamagedFile = g_boundTell;
  }
  static void Record(const CString& text) {
    Told().push_back(text);
    if (g_boundTell) g_boundTell(text);
  }

  // What a user does in a session: the start report, Enter's K-line page of a stock, the close.
  void UseAndClose() {
    ASSERT_TRUE(Start());
    CQvGridTable* grid = ReportGrid(ActivePage());
    ASSERT_NE(grid, nullptr) << "no report";
    CStockInfo* stock = grid->GetFocusStock();
    if (!stock) stock = FindStockByCode(&kShanghaiStock, FALSE);
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
    Settle();
    ASSERT_NE(KLine(ActivePage()), nullptr) << "no K-line page";
    Shot("kline");
    EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  }

  // The paths of a kind in this folder after a run; none when it has no such file.
  std::vector<std::string> Find(const Kind& kind) {
    const fs::path folderPath = fs::path(folder.LinuxPath()) / kind.folder;
    std::vector<std::string> paths;
    if (kind.name[0] != '.') {
      if (fs::exists(folderPath / kind.name)) paths.push_back(std::string(kind.folder) + "/" + kind.name);
      return paths;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folderPath, error))
      if (entry.path().extension() == kind.name) paths.push_back(std::string(kind.folder) + "/" + entry.path().filename().string());
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // A session without a station, an alarm or a tab of the user's own writes no server list, alarm
  // file or report tabs: they are written here as the terminal writes them.
  void WriteWhatAFirstRunDoesNot() {
    folder.MakeFolder("Setting");
    ASSERT_TRUE(PointQuotesAtStation(GetSpecialPath(SF_SETTING) + "Communication.ini", 1));
    {
      CQvAlarmManager alarm(GetSpecialPath(SF_SETTING) + "HqAlarm.Dat");
      AlarmRecord record;
      record.code = kShanghaiStock;
      record.upper = 11.5, record.lower = 9.5, record.high = record.low = 10000;
      alarm.m_records.Add(record);
    }
    CStringArray keys, values;
    ASSERT_GT(ReadDefaultReportTabSection("1000", keys, values), 0);
    std::string block;
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) block += std::string(keys[k]) + "=" + std::string(values[k]) + '\0';
    block += '\0';
    ASSERT_TRUE(::WritePrivateProfileSection("1000", block.data(), GetReportTabUsrIniPath()));
  }

  static constexpr CodeInfo kShanghaiStock{0x1101, {'6', '0', '0', '0', '0', '0'}};
};

TEST_P(DamagedUserFilesTest, EachKindIsRefusedSaidLoggedAndItsBytesKept) {
  auto& firstRun = FirstRunFiles();
  if (firstRun.empty()) {
    WriteWhatAFirstRunDoesNot();
    UseAndClose();
    for (const Kind& kind : kKinds) {
      const std::vector<std::string> paths = Find(kind);
      EXPECT_FALSE(paths.empty()) << "a first run wrote no " << kind.folder << "/" << kind.name;
      for (const std::string& path : paths) firstRun[path] = folder.Read(path);
    }

  }
  Told().clear();
  std::map<std::string, std::string> damaged;
  for (const auto& [path, bytes] : firstRun) {
    damaged[path] = GetParam().apply(bytes);
    fs::create_directories(fs::path(folder.LinuxPath()) / fs::path(path).parent_path());
    folder.Write(path, damaged[path]);
  }

  UseAndClose();

  std::string told;
  for (const CString& text : Told()) told += std::string(text) + "\n";
  // The first run met no damaged file: every such line is of this one.
  const std::string log = folder.Read("Setting/runlog.dat");
  for (const auto& [path, bytes] : damaged) {
    SCOPED_TRACE(path);
    // A cut that leaves whole ini lines (the cut at a line end or after a key's "=") is text a person
    // could have written: it is read as the user's own, not refused.
    const std::string extension = fs::path(path).extension().string();
    const bool ini = extension == ".ini" || extension == ".cfg" || extension == ".def";
    if (ini && !IsDamagedIniFile((const BYTE*)bytes.data(), bytes.size(), nullptr)) continue;
    // An empty page file opens with the default layout, an empty sector is a sector of no stock:
    // there are no bytes to keep.
    if ((extension == ".qte" || extension == ".blk") && bytes.empty()) continue;
    // The damaged bytes are where they were, or set aside whole beside it.
    bool kept = folder.Exists(path) && folder.Read(path) == bytes;
    for (const char* suffix : {".damaged", ".damaged2"})
      kept = kept || (folder.Exists(path + suffix) && folder.Read(path + suffix) == bytes);
    EXPECT_TRUE(kept) << "the damaged bytes were written over";
    // Told once, in words, and logged. The names are GBK inside the program.
    const std::string gbk = platform::Utf8ToGbk(fs::path(path).filename().string());
    size_t count = 0;
    const std::string named = "\\" + gbk + "”";
    for (size_t at = told.find(named); at != std::string::npos; at = told.find(named, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << "told: " << told;
    EXPECT_NE(log.find("\\" + gbk + " ("), std::string::npos) << "not in the run log: " << log;
  }
}

// The market's own data files are not the user's: a damaged one is refused by the store (never
// written over by a read) and the page of its stock says so in words.
class RefusedDataFileTest : public terminal_testing::TerminalTest {
 protected:
  RefusedDataFileTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}
};

TEST_F(RefusedDataFileTest, ThePageOfTheStockSaysWhichFileWasRefused) {
  constexpr CodeInfo code{0x1101, {'6', '0', '0', '0', '0', '0'}};
  // The Shanghai stock's day file of the sample tree.
  std::string onDisk;
  for (const auto& entry : fs::recursive_directory_iterator(folder.LinuxPath()))
    if (entry.path().filename() == "600000.day" && entry.path().parent_path().filename() == "day")
      onDisk = entry.path().string();
  ASSERT_FALSE(onDisk.empty());
  std::string bytes;
  {
    std::ifstream in(onDisk, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), sizeof(KLineRecord));
  bytes.resize(bytes.size() - sizeof(KLineRecord) / 2);  // a write cut in a record
  {
    std::ofstream out(onDisk, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
  }
  ASSERT_TRUE(Start());
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  Settle();
  CViewCutPage* view = terminal_testing::PageView(ActivePage());
  ASSERT_NE(view, nullptr);
  platform::DrawRecorder recorder;
  view->Invalidate(FALSE);
  view->UpdateWindow();
  Settle();
  Shot("refused-day-file");
  std::string said;
  for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Text))
    if (call.text.find("已损坏") != std::string::npos) said = call.text;
  EXPECT_NE(said.find("\\day\\600000.day”"), std::string::npos) << said;
  std::ifstream in(onDisk, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "the refused file was written over";
}

INSTANTIATE_TEST_SUITE_P(FiveDamages, DamagedUserFilesTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
