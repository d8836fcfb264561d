// The page registry: built-in names, user pages read from their sections, invalid sections
// removed, protected and unwritable pages, renaming with the page file, and open-type matching.
#include "PagesFixture.h"
#include "chartbase/MainDataObject.h"

namespace {

class PageSettingsTest : public PagesTest {
 protected:
  // The text goes straight into the registry file, past WritePage, so a test can also set up
  // sections that are not valid.
  void WriteRegistry(const std::string& text) { m_folder.Write(Host("SelfDir/页面设置.cfg"), text); }
};

TEST_F(PageSettingsTest, BuiltInNamesNeedNoSection) {
  PageSetting page;
  // ReadPage has three answers: -1 for a built-in page, 1 for a page read from its section and 0
  // for a name that is not defined.
  EXPECT_EQ(GetPageSettings()->ReadPage("技术分析", &page), -1);
  EXPECT_EQ(page.m_nPageId, -1);
  EXPECT_EQ(page.m_bShowInMainMenu, 0);
  // The lookup accepts a page file name too, here with its .qte ending.
  EXPECT_EQ(GetSystemPageId("动态显示牌.qte"), 26201);
  EXPECT_EQ(GetSystemPageName(29899), CString("两股对比"));
  EXPECT_EQ(GetSystemPageId("报价"), 0);
  // The split page is built in but lives in a page file: without it the name is not defined.
  EXPECT_EQ(GetPageSettings()->ReadPage("拆分页面", &page), 0);
  // An empty file is enough, since the name becomes defined as soon as the file exists.
  m_folder.Write(Host("SelfDir/拆分页面.qte"), "");
  EXPECT_EQ(GetPageSettings()->ReadPage("拆分页面", &page), -1);
  EXPECT_EQ(page.m_nPageId, 26043);
}

TEST_F(PageSettingsTest, UserPagesReadTheirKeysAndInvalidOnesVanish) {
  WriteRegistry(
      "[看盘]\r\n页面ID=29856\r\n快键=KP\r\n打开类型=4352,8192\r\n不可覆盖=1\r\n最小宽度=700\r\n"
      "[空的]\r\n描述=no id\r\n"
      "[拆分]\r\n页面ID=26043\r\n");
  PageSetting page;
  ASSERT_EQ(GetPageSettings()->ReadPage("看盘", &page), 1);
  EXPECT_EQ(page.m_nPageId, 29856);
  EXPECT_EQ(page.m_strHotKey, CString("KP"));
  // The list 4352,8192 gives two open types.
  EXPECT_EQ(page.GetSize(), 2);
  EXPECT_EQ(page.m_bNotOverwritable, 1);
  EXPECT_EQ(page.m_nMinWidth, 700);
  // The section names no minimum height or styles, so 400 and 0xFFFF are the defaults. The width
  // of 700 came from the file.
  EXPECT_EQ(page.m_nMinHeight, 400);
  EXPECT_EQ(page.m_nStyles, 0xFFFF);
  // Reading a section without a page id also removes it and logs the removal, which the PageExists
  // check and the log check below depend on.
  EXPECT_EQ(GetPageSettings()->ReadPage("空的", &page), 0);
  EXPECT_EQ(GetPageSettings()->ReadPage("拆分", &page), 0);  // its page file is missing
  PageSetting probe("空的", "", "", 0);
  EXPECT_EQ(GetPageSettings()->PageExists(&probe), 0);
  probe.m_strName = "看盘";
  EXPECT_EQ(GetPageSettings()->PageExists(&probe), 1);
  probe.m_strName = "主菜单";
  // As with ReadPage, -1 marks a built-in name.
  EXPECT_EQ(GetPageSettings()->PageExists(&probe), -1);
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("删除页面:空的"), std::string::npos);
}

TEST_F(PageSettingsTest, WritingDeletingAndRenamingKeepFileAndSectionTogether) {
  PageSetting page("自选", "ZX", "mine", PAGEID_SPLIT);
  page.m_bNotOverwritable = 1;
  // The page's own overwrite mark refuses a plain write; TRUE as the second argument overrides it.
  EXPECT_EQ(GetPageSettings()->WritePage(&page, FALSE), 0);
  EXPECT_EQ(GetPageSettings()->WritePage(&page, TRUE), 1);
  // Renaming needs a page file to move, so one holding just a head is put in place.
  m_folder.Write(Host("SelfDir/自选.qte"), std::string("\0\0\4\0", 4));
  // Renaming a page to the name it already has is refused.
  EXPECT_EQ(GetPageSettings()->RenamePage("自选", "自选"), 0);
  EXPECT_EQ(GetPageSettings()->RenamePage("自选", "自选二"), 1);
  EXPECT_FALSE(m_folder.Exists(Host("SelfDir/自选.qte")));
  EXPECT_TRUE(m_folder.Exists(Host("SelfDir/自选二.qte")));
  PageSetting read;
  EXPECT_EQ(GetPageSettings()->ReadPage("自选二", &read), 1);
  // The hot key shows that the section's contents moved to the new name and were not started
  // afresh.
  EXPECT_EQ(read.m_strHotKey, CString("ZX"));
  EXPECT_EQ(GetPageSettings()->ReadPage("自选", &read), 0);
  // A page of a protected group stays, file and section.
  WriteRegistry("[系统]\r\n页面ID=26024\r\n所属组别=3\r\n");
  // Group 3 is protected, so the answer is 0 and the section can still be read afterwards.
  EXPECT_EQ(GetPageSettings()->DeletePageByName("系统"), 0);
  EXPECT_EQ(GetPageSettings()->ReadPage("系统", &read), 1);
  // Renaming a page without its page file changes nothing.
  EXPECT_EQ(GetPageSettings()->RenamePage("系统", "系统二"), 0);
  EXPECT_EQ(GetPageSettings()->ReadPage("系统二", &read), 0);
}

TEST_F(PageSettingsTest, FindsPagesByStockAndHotKey) {
  WriteRegistry(
      "[深圳]\r\n页面ID=29856\r\n所属组别=1\r\n打开类型=4608\r\n快键=SZ\r\n"
      "[上海]\r\n页面ID=29856\r\n所属组别=1\r\n打开类型=4352\r\n快键=SH\r\n");
  StockScope target;
  target.code.wMarketType = 0x1101;
  PageSetting page;
  // The market 0x1101 fits 4352 (0x1100) but not 4608 (0x1200), so the second section wins
  // although 深圳 stands first in the file.
  ASSERT_EQ(GetPageSettings()->FindPageForStock(&target, &page, nullptr), 1);
  EXPECT_EQ(page.m_strName, CString("上海"));
  // Hot keys are compared without regard to case: sz finds SZ.
  EXPECT_EQ(GetPageSettings()->FindPageByHotKey("sz", &page), 1);
  EXPECT_EQ(page.m_strName, CString("深圳"));
  // An empty key finds nothing, so pages without a hot key are not picked by accident.
  EXPECT_EQ(GetPageSettings()->FindPageByHotKey("", &page), 0);
  // Two pages are defined, so the proposed name carries the number 3.
  EXPECT_EQ(GetPageSettings()->GetNewPageName(), CString("页面3"));
}

TEST(PageSettingTest, OpenTypesMatchTheirNonZeroParts) {
  struct Case {
    const char* types;
    WORD market;
    int match;
  } cases[] = {
      {"", 0x1201, 1},         {"4352", 0x1101, 1}, {"4352", 0x1102, 1}, {"4352", 0x1201, 0},
      {"4353", 0x1102, 0},     {"0", 0x4101, 1},    {"8192,4608", 0x1201, 1}, {"8192", 0x2001, 1},
  };
  for (const Case& c : cases) {
    PageSetting page;
    // A zero part of a type matches anything: 4352 is 0x1100 and takes both 0x1101 and 0x1102,
    // while 4353 is 0x1101 and refuses 0x1102. An empty list and a plain 0 take every market tried
    // here.
    page.SetOpenTypes(c.types);
    EXPECT_EQ(page.MatchesOpenType(c.market), c.match) << c.types << " " << std::hex << c.market;
  }
}

TEST(PageSettingTest, TheBuiltInListNamesAllSeventeen) {
  CString list;
  // The list is filled in even though the name asked about is not a system page.
  EXPECT_EQ(IsSystemPageName("报价", &list), 0);
  EXPECT_EQ(list.Left(20), CString("以下为系统页面名称:\r\n").Left(20));
  int lines = 0;
  for (int i = 0; i < list.GetLength(); i++) lines += list[i] == '\n';
  // One line for the heading and seventeen for the names.
  EXPECT_EQ(lines, 18);
  EXPECT_NE(list.Find("   (17)、板块热点追踪\r\n"), -1);
  // The list is optional; a null pointer asks just for the answer.
  EXPECT_EQ(IsSystemPageName("浏览器", nullptr), 1);
}

TEST_F(PageSettingsTest, PageFilesOutliveBadDefinitionsAndBadNames) {
  WriteRegistry("[空的]\r\n描述=no id\r\n");
  // Page files hold a user's layouts, so each kind of bad name below is checked against a file
  // that must still be there afterwards.
  m_folder.Write(Host("SelfDir/空的.qte"), "work");
  m_folder.Write(Host("SelfDir/无名.qte"), "work");
  m_folder.Write("Setting/keep.qte", "work");
  PageSetting page;
  // A definition without a page id goes from the registry; its page file stays.
  EXPECT_EQ(GetPageSettings()->ReadPage("空的", &page), 0);
  EXPECT_TRUE(m_folder.Exists(Host("SelfDir/空的.qte")));
  PageSetting probe("空的", "", "", 0);
  EXPECT_EQ(GetPageSettings()->PageExists(&probe), 0);
  // A name without a section names nothing and deletes nothing.
  EXPECT_EQ(GetPageSettings()->ReadPage("无名", &page), 0);
  EXPECT_TRUE(m_folder.Exists(Host("SelfDir/无名.qte")));
  // Names that would leave SelfDir\ are refused by every operation that names a file.
  for (const char* name : {"..\\Setting\\keep", "../Setting/keep", "C:\\keep", "..", "a\\b"}) {
    EXPECT_FALSE(IsSafePageName(name)) << name;
    EXPECT_EQ(GetPageSettings()->ReadPage(name, &page), 0) << name;
    EXPECT_EQ(GetPageSettings()->DeletePageByName(name), 0) << name;
    PageSetting bad(name, "", "", 29856);
    EXPECT_EQ(GetPageSettings()->WritePage(&bad, TRUE), 0) << name;
    EXPECT_EQ(GetPageSettings()->DeletePage(&bad), 0) << name;
    // An unsafe name gives an empty path, so no file operation gets a place to work on.
    EXPECT_TRUE(bad.GetFilePath(".qte").IsEmpty()) << name;
  }
  // This is the file the first two names would have reached from SelfDir.
  EXPECT_TRUE(m_folder.Exists("Setting/keep.qte"));
  // Spaces, digits and Chinese characters are allowed in a name.
  EXPECT_TRUE(IsSafePageName("我的页面 1"));
}

}  // namespace
