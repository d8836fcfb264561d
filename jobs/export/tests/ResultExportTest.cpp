// The result table written from its templates, the unique file names and the fixed-record file.
#include <gtest/gtest.h>

#include <string>

#include "foundation/FileRoutines.h"
#include "foundation/TextCodec.h"
#include "jobs/export/ResultExport.h"
#include "testing/TempFolder.h"

namespace {

// The template source is set through a free function and so outlasts any one test. SetUp points it
// at a file in this test's own folder, and TearDown clears it so that the next test does not
// inherit a path from a finished one.
struct ResultExportTest : ::testing::Test {
  platform::TempFolder folder;
  CString templates;
  void SetUp() override {
    templates = CString(folder.WindowsPath().c_str()) + "export.ini";
    SetExportTemplateSource(templates, "表格");
  }
  void TearDown() override { SetExportTemplateSource(nullptr, nullptr); }
  // The full path matters: the profile functions put a bare file name into the Windows folder. The
  // first key written creates the file.
  void Set(LPCSTR key, LPCSTR value) { ::WritePrivateProfileString("表格", key, value, templates); }
  // Drives WriteHtmlTable through its stages: a null text array with stage 0 opens the page, stage
  // 1 adds one row per call, and kExportEndStage closes it. The output goes to a memory file, so a
  // test can compare the whole page as one string.
  std::string Page(const std::vector<std::vector<const char*>>& rows) {
    CMemFile sink;
    WriteHtmlTable(&sink, nullptr, 0);
    for (const auto& row : rows) {
      CStringArray texts;
      for (const char* text : row) texts.Add(text);
      WriteHtmlTable(&sink, &texts, 1);
    }
    WriteHtmlTable(&sink, nullptr, kExportEndStage);
    const ULONGLONG length = sink.GetLength();
    std::string bytes((size_t)length, '\0');
    // The position stands at the end after writing; without the seek, Read would return nothing.
    sink.SeekToBegin();
    sink.Read(bytes.data(), (UINT)length);
    return bytes;
  }
};

TEST_F(ResultExportTest, WithoutTemplatesAPageWritesNothing) {
  SetExportTemplateSource(nullptr, nullptr);  // the page frame's hooks name no file
  GetColumnCatalogue();
  LoadColumnSelection();
  EXPECT_EQ(Page({{}}), "");
  EXPECT_EQ(GetShownColumnCount(), 0);
}

TEST_F(ResultExportTest, TheChosenColumnsMakeTheHeaderAndEachRow) {
  // Entries 4, 7 and -1 give the three headers 名称, 年收益率(1) and 下载; the 0 behind the tabs adds no
  // column.
  Set("Table_Colume_Item", "4,7,-1,30,\t\t\t\t\t\t\t\t\t  0");
  Set("Tev_Down_RefreshTable_Colume_Item", "1");
  Set("Html_Body_Begin", "<table>");
  Set("Table_Head_Item", "<th>%s</th>");
  Set("Table_Head", "<tr>%s</tr>");
  Set("Table_Data_Item", "<td>%s</td>");
  Set("Table_Data", "<tr>%s</tr>");
  Set("Html_Body_End", "</table>");
  GetColumnCatalogue();
  const std::string page = Page({{"甲", "12.5%", "下"}, {"too", "short"}});
  // Column 30 names nothing; each cell sits under its header; a row of two texts for three columns
  // is left out.
  EXPECT_EQ(page, "<table><tr><th>名称</th><th>年收益率(1)</th><th>下载</th></tr><tr><td>甲</td><td>12.5%</td><td>下</td></tr></table>");
  // 下载 counts as shown, yet GetColumnAt(2) is null for it, so code walking the shown columns has
  // to check the pointer before reading a name.
  EXPECT_EQ(GetShownColumnCount(), 3);
  EXPECT_STREQ(GetColumnAt(1)->name, "年收益率(1)");
  EXPECT_EQ(GetColumnAt(2), nullptr);
}

TEST_F(ResultExportTest, ATemplateNeverReadsArgumentsThatAreNotThere) {
  // Templates come from a file a user may edit: only one %s is filled, the rest stays text.
  EXPECT_EQ(ApplyExportTemplate("<td>%s %s %n %d 100%%</td>", "x"), "<td>x %s %n %d 100%</td>");
  // A percent sign at the very end has no letter after it and is copied as it stands.
  EXPECT_EQ(ApplyExportTemplate("%", "x"), "%");
  EXPECT_EQ(ApplyExportTemplate("", "x"), "");
}

TEST_F(ResultExportTest, UniqueNamesCountUpAndNeverLeaveTheFolder) {
  // The names under test carry no folder, so the current directory decides which files count as
  // taken. It belongs to the whole process and is put back at the end.
  char old[MAX_PATH] = {};
  ::GetCurrentDirectory(MAX_PATH, old);
  ASSERT_TRUE(::SetCurrentDirectory(folder.WindowsPath().c_str()));
  EXPECT_EQ(MakeUniqueFileName("a.htm"), "a.htm");
  folder.Write("a.htm", "1");
  folder.Write("a1.htm", "2");
  // a.htm and a1.htm both exist, so counting goes on to 2.
  EXPECT_EQ(std::string(MakeUniqueFileName("a.htm")), "a2.htm");
  // A name with a drive is not used at all; the fixed name 临时.tmp takes its place.
  EXPECT_EQ(std::string(MakeUniqueFileName("c:\\a.htm")), "临时.tmp");
  ASSERT_TRUE(WriteFileWhole("临时.tmp", "3", 1));  // through the layer: the name is GBK
  // The fallback name counts up as well once it is taken. Asking creates no file, so the empty
  // name below gets the same answer.
  EXPECT_EQ(MakeUniqueFileName("..\\x"), "临时1.tmp");
  EXPECT_EQ(MakeUniqueFileName(""), "临时1.tmp");
  CString extension;
  // The split is at the last dot; earlier dots stay in the title.
  EXPECT_EQ(SplitTitleAndExtension("report.v2.htm", extension), "report.v2");
  EXPECT_EQ(extension, "htm");
  // A character that Windows forbids in file names replaces both parts with the fallback, not just
  // the title.
  EXPECT_EQ(SplitTitleAndExtension("a|b", extension), "临时");
  EXPECT_EQ(extension, "tmp");
  ::SetCurrentDirectory(old);
}

TEST_F(ResultExportTest, FixedRecordsKeepTheirOffsetsAndTheHeaderCounts) {
  CFile file;
  ASSERT_TRUE(file.Open(CString(folder.WindowsPath().c_str()) + "records.dat", CFile::modeCreate | CFile::modeReadWrite));
  // The count starts at 5: TRUE takes it to 6, and FALSE twice brings it to 4. It is read back
  // from the file each time, since the local header is not touched.
  const FixedRecordHeader header{0x00010101, 0, 5};
  file.Write(&header, sizeof header);
  EXPECT_TRUE(UpdateRecordCount(file, TRUE));
  FixedRecordHeader read{};
  file.SeekToBegin();
  file.Read(&read, sizeof read);
  EXPECT_EQ(read.count, 6);
  EXPECT_TRUE(UpdateRecordCount(file, FALSE));
  EXPECT_TRUE(UpdateRecordCount(file, FALSE));
  file.SeekToBegin();
  file.Read(&read, sizeof read);
  EXPECT_EQ(read.count, 4);

  // An offset of 0 marks a record that has no place yet. Writing appends it and stores the place
  // in the record: 12, right behind the header, then 12 + 176 = 188.
  FixedRecord first{}, second{};
  first.payload[0] = 'a';
  second.payload[171] = 'z';
  ASSERT_TRUE(WriteFixedRecord(file, first));
  ASSERT_TRUE(WriteFixedRecord(file, second));
  EXPECT_EQ(first.offset, 12);
  EXPECT_EQ(second.offset, 12 + 176);
  first.payload[1] = 'b';
  ASSERT_TRUE(WriteFixedRecord(file, first));  // rewritten where it lies
  // Still 364 bytes after three writes, so the third one added nothing.
  EXPECT_EQ(file.GetLength(), 12u + 2 * 176);
  FixedRecord back{};
  // ReadFixedRecordAt takes the place from the record passed in, so the offset has to be set
  // before the call.
  back.offset = second.offset;
  ASSERT_TRUE(ReadFixedRecordAt(file, back));
  EXPECT_EQ(back.payload[171], 'z');
  // ReadNextFixedRecord goes by the file position, and 12 skips the header.
  file.Seek(12, CFile::begin);
  ASSERT_TRUE(ReadNextFixedRecord(file, back));
  EXPECT_EQ(back.payload[1], 'b');
  EXPECT_FALSE(ReadNextFixedRecord(file, back) && ReadNextFixedRecord(file, back));  // past the end
  file.Close();
}

TEST_F(ResultExportTest, AMarkedTextStartsWithFourFeBytes) {
  const BYTE data[] = {1, 2, 3};
  CByteArray buffer;
  EXPECT_TRUE(IsMarkedBlockText(EncodeMarkedBlock(data, 3), buffer));
  // The four marker bytes fill indexes 0 to 3, so the data starts at 4.
  EXPECT_EQ(buffer[4], 1);
  EXPECT_FALSE(IsMarkedBlockText(TextEncodeHexLetters(data, 3), buffer));
  EXPECT_FALSE(IsMarkedBlockText("", buffer));
}

}  // namespace
