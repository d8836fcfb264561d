// The left information page's templates: the files made from the defaults, comments and line
// breaks dropped on reading, items filled link first and escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "globals/LeftInfoTemplates.h"
#include "testing/TempFolder.h"

namespace {

TEST(LeftInfoTemplatesTest, MissingFilesAreMadeFromTheDefaultsAndReadBackWithoutLineBreaks) {
  platform::TempFolder folder;
  const std::string win = folder.WindowsPath() + "\\";
  // Each file is loaded twice because the two loads differ: the first finds no file, writes it and
  // returns the default with its line breaks; the second reads that file and returns the text
  // without them.
  for (const LeftInfoTemplateFile& file : g_LeftInfoTemplateFiles) {
    EXPECT_EQ(LoadLeftInfoTemplate(win.c_str(), file), *file.defaultText) << file.fileName;
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(folder.LinuxPath()) / file.fileName)) << file.fileName;
    CString flat = *file.defaultText;
    flat.Replace("\r\n", "");
    EXPECT_EQ(LoadLeftInfoTemplate(win.c_str(), file), flat) << file.fileName;
  }
  EXPECT_STREQ(g_LeftInfoItemLeftTemplate, g_LeftInfoItemRightTemplate);
  EXPECT_NE(CString(g_LeftInfoBodyTemplate).Find("charset=gb2312"), -1);
}

TEST(LeftInfoTemplatesTest, CommentLinesAreDroppedAndAFileOfCommentsGivesTheDefault) {
  platform::TempFolder folder;
  const std::string win = folder.WindowsPath() + "\\";
  const LeftInfoTemplateFile& entry = g_LeftInfoTemplateFiles[2];
  // The stream is a temporary, so the file is closed and complete before the load opens it. An
  // ASCII or a full-width semicolon starts a comment line; the two lines left are joined with
  // nothing between.
  std::ofstream(std::filesystem::path(folder.LinuxPath()) / entry.fileName, std::ios::binary)
      << ";note\r\n<td>\r\n；另一注释\r\nDSWHTML_Replace_Entry</td>";
  EXPECT_EQ(LoadLeftInfoTemplate(win.c_str(), entry), "<td>DSWHTML_Replace_Entry</td>");
  // Opening again truncates the file, so only the comment line is left and the load falls back to
  // the default.
  std::ofstream(std::filesystem::path(folder.LinuxPath()) / entry.fileName, std::ios::binary) << ";only\r\n";
  EXPECT_EQ(LoadLeftInfoTemplate(win.c_str(), entry), g_LeftInfoEntryTemplate);
}

TEST(LeftInfoTemplatesTest, AnItemRowTakesItsLinkAndTextEscapedAndKeepsNoMarker) {
  // The link stands inside a quoted href, so an unescaped quote in it would end the attribute
  // early.
  const CString row = FillLeftInfoItem(g_LeftInfoItemTemplate, "a.htm?x=1&y=\"2\"", "公告<b>");
  EXPECT_EQ(row,
            "<tr><td class=\"border2 title2\" align=\"center\"><a href=\"a.htm?x=1&amp;y=&quot;2&quot;\"><font "
            "color=\"white\">公告&lt;b&gt;</font></a></td></tr>");
  EXPECT_EQ(row.Find("DSWHTML_"), -1);
  EXPECT_EQ(FillLeftInfoEntry("<td>DSWHTML_Replace_Entry</td>", "A&B"), "<td>A&amp;B</td>");
}

}  // namespace
