// Window styles read from and written to "windowstyle.ini".
#include <gtest/gtest.h>

#include "foundation/WindowStyleConfig.h"
#include "foundation/tests/InfoFixture.h"

namespace {

class WindowStyleConfigTest : public InfoFolderTest {
protected:
  CWindowStyleConfig m_config{nullptr};
  // A recognisable stock placed in records before reading, to tell a kept value from one that was
  // read.
  CodeInfo m_kept = Code(0x1201, "000002");
};

TEST_F(WindowStyleConfigTest, AMissingStyleReadsWithItsDefaults) {
  CWindowStyleRecord record;
  record.defaultStock = m_kept;
  // A style that is not in the file still counts as read: the page and index bar get defaults,
  // while the stock is left as the caller set it. Only an empty name is refused.
  EXPECT_TRUE(m_config.ReadStyle("没有的风格", &record));
  EXPECT_EQ(record.strName, "没有的风格");
  EXPECT_EQ(record.strColorTemplate, "");
  EXPECT_EQ(record.strHotKeyTemplate, "");
  EXPECT_EQ(record.strDefaultPage, "动态显示牌");
  EXPECT_EQ(record.nIndexBar, 4096);
  // All 8 bytes, market type and six characters, are compared raw because the code has no
  // terminator.
  EXPECT_EQ(memcmp(&record.defaultStock, &m_kept, 8), 0);
  EXPECT_FALSE(m_config.ReadStyle("", &record));
}

TEST_F(WindowStyleConfigTest, StylesWriteAndReadBack) {
  CWindowStyleRecord written;
  written.strColorTemplate = "黑底";
  written.strHotKeyTemplate = "常用";
  written.strDefaultPage = "分时走势";
  written.defaultStock = Code(0x1101, "600000");
  written.nIndexBar = 3;
  ASSERT_TRUE(m_config.WriteStyle("经典", &written));
  // The current style is a separate setting holding a style's name, so it is set here for
  // ReadCurrentStyle to find.
  WriteSetting("windowstyle.ini", "页面风格", "当前风格", "经典");
  // The stock goes as the unsigned letters, two per byte.
  std::string letters = (LPCSTR)ReadSetting("windowstyle.ini", "经典", "默认股票");
  // The stock record is 8 bytes, so two letters each make 16.
  EXPECT_EQ(letters.size(), 16u);
  EXPECT_EQ(letters.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);

  CWindowStyleRecord read;
  ASSERT_TRUE(GetWindowStyleConfig()->ReadCurrentStyle(&read));
  EXPECT_EQ(read.strName, "经典");
  EXPECT_EQ(read.strColorTemplate, "黑底");
  EXPECT_EQ(read.strHotKeyTemplate, "常用");
  EXPECT_EQ(read.strDefaultPage, "分时走势");
  EXPECT_EQ(memcmp(&read.defaultStock, &written.defaultStock, 8), 0);
  EXPECT_EQ(read.nIndexBar, 3);

  // One colour template for every style.
  CWindowStyleRecord other = written;
  other.strColorTemplate = "白底";
  // The last write wins for all styles: saving 简洁 with 白底 also changes what 经典 reads back.
  m_config.WriteStyle("简洁", &other);
  m_config.ReadStyle("经典", &read);
  EXPECT_EQ(read.strColorTemplate, "白底");
  EXPECT_FALSE(m_config.WriteStyle("", &other));
  EXPECT_FALSE(m_config.WriteStyle("x", nullptr));
}

TEST_F(WindowStyleConfigTest, AnEmptyPageOrAShortStockKeepsTheRecordsStock) {
  WriteSetting("windowstyle.ini", "空页", "默认页面", "");
  WriteSetting("windowstyle.ini", "空页", "指数条", "7");
  WriteSetting("windowstyle.ini", "短", "默认股票", "BBBBBBBBBBBBBB");  // 7 bytes
  CWindowStyleRecord record;
  record.defaultStock = m_kept;
  // A page that is present but empty makes the read fail, unlike a missing one, which gets the
  // default. The index bar is filled in all the same, so a failed read can still change the
  // record.
  EXPECT_FALSE(m_config.ReadStyle("空页", &record));
  EXPECT_EQ(record.nIndexBar, 7);
  // Fourteen letters give 7 bytes, one short of a stock record, so the old stock stays and the
  // read still succeeds.
  EXPECT_TRUE(m_config.ReadStyle("短", &record));
  EXPECT_EQ(memcmp(&record.defaultStock, &m_kept, 8), 0);
}

TEST_F(WindowStyleConfigTest, LongValuesAreCutTo4095Characters) {
  std::string page(5000, 'p');
  WriteSetting("windowstyle.ini", "长", "默认页面", page.c_str());
  CWindowStyleRecord record;
  // Cutting the 5000 characters is silent: the call still reports success.
  EXPECT_TRUE(m_config.ReadStyle("长", &record));
  EXPECT_EQ(record.strDefaultPage.GetLength(), 4095);
}

}  // namespace
