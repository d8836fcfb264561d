// The main-menu page: level headers, going down into a popup and back up to the entry that was
// entered, and command strings opening the page of their kind.
#include "PagesFixture.h"
#include "chartbase/DrawList.h"
#include "pages/ViewMenuPage.h"

namespace {

TEST(MenuPageHeader, KeywordsAreFoundInTheUpperCasedFlags) {
  const MenuPageHeader h = CViewMenuPage::ParseHeader("2;10;curcenvcecolrhf;大盘分析");
  // The five keywords run together without separators and in lower case, yet each one sets its
  // bit, so the expected value is the five bits combined, 0xF100.
  EXPECT_EQ(h.rows, 2);
  EXPECT_EQ(h.columns, 10);
  EXPECT_EQ(h.flags, 0x1000 | 0x0100 | 0x2000 | 0x4000 | 0x8000);
  EXPECT_EQ(h.title, CString("大盘分析"));
  // A title that is empty or absent comes back as three spaces, not as an empty string, whether or
  // not the flags field is there.
  EXPECT_EQ(CViewMenuPage::ParseHeader("1;-1;cur;").title, CString("   "));
  EXPECT_EQ(CViewMenuPage::ParseHeader("1;-1").title, CString("   "));
  EXPECT_EQ(CViewMenuPage::ParseHeader("1;-1;mulinv;x").flags, 0x0800 | 0x0200);

  CString display, command;
  // The entry is cut at the question mark, and the command keeps its own semicolon.
  CViewMenuPage::SplitEntry("１．自选股?114;768", display, command);
  EXPECT_EQ(display, CString("１．自选股"));
  EXPECT_EQ(command, CString("114;768"));
  // Both strings still hold the previous result, so this also shows that an entry without a
  // question mark empties the command.
  CViewMenuPage::SplitEntry("８．退出系统", display, command);
  EXPECT_EQ(display, CString("８．退出系统"));
  EXPECT_TRUE(command.IsEmpty());
}

// Every template page the menu opens is this frame; the ids asked for are recorded.
std::vector<int> g_opened;
CFrameWnd* g_frame = nullptr;
CFrameWnd* Active() { return g_frame; }
// Returns the same frame for any id, even -1, so the recorded ids are the only sign of which page
// was asked for.
CFrameWnd* Open(int id, int, INT_PTR, const void*) {
  g_opened.push_back(id);
  return g_frame;
}

class MenuPageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &m_frame);
    (void)doc;
    g_frame = m_frame;
    g_opened.clear();
    GetPageLayerServices().activeFrame = Active;
    GetPageLayerServices().openTemplatePage = Open;
    m_menu = new CViewMenuPage;
    CCreateContext context;
    m_menu->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), m_frame, 0xE901, &context);
    m_menu->OnInitialUpdate();
  }
  void TearDown() override {
    // Resets all the hooks at once, so neither Active nor Open stays installed for later tests.
    GetPageLayerServices() = PageLayerServices();
    g_frame = nullptr;
    PagesTest::TearDown();
  }
  CTestPageFrame* m_frame = nullptr;
  CViewMenuPage* m_menu = nullptr;
};

TEST_F(MenuPageTest, EscapeReturnsToTheEntryThatWasEntered) {
  ASSERT_TRUE(m_menu->IsAtRootMenu());
  EXPECT_EQ(m_menu->Back(), 0);
  CDrawList* list = m_menu->GetList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 8);
  // Down to "６．特别报道" (item 5) and in.
  for (int i = 0; i < 5; i++) m_menu->KeyToObjects(VK_DOWN, 1, 0);
  ASSERT_EQ(list->GetCurrentIndex(), 5);
  EXPECT_EQ(m_menu->Activate(), 1);
  EXPECT_FALSE(m_menu->IsAtRootMenu());
  EXPECT_EQ(m_menu->GetTitleText(), CString("特别报道"));
  // The list is fetched anew after each change of level; the pointer taken at the root is not used
  // again.
  ASSERT_NE(m_menu->GetList(), nullptr);
  EXPECT_EQ(m_menu->GetList()->GetCount(), 7);
  EXPECT_EQ(m_menu->Back(), 1);
  EXPECT_TRUE(m_menu->IsAtRootMenu());
  ASSERT_NE(m_menu->GetList(), nullptr);
  EXPECT_EQ(m_menu->GetList()->GetCurrentIndex(), 5);
}

TEST_F(MenuPageTest, CommandStringsOpenThePageOfTheirKind) {
  // The first number alone does not settle the page: 272 leads to 29856 with 74 but to 26201 with
  // 64.
  const struct {
    const char* command;
    int templateId;
  } cases[] = {{"272;74", 29856}, {"272;64", 26201}, {"80;97", 28491}, {"256;768", 29856}, {"36;5", -1}};
  for (const auto& c : cases) {
    // Emptied for each case, so that front() is the first id this command asked for.
    g_opened.clear();
    EXPECT_EQ(CViewMenuPage::RunMenuCommand(c.command), 1) << c.command;
    ASSERT_FALSE(g_opened.empty()) << c.command;
    EXPECT_EQ(g_opened.front(), c.templateId) << c.command;
  }
  EXPECT_EQ(CViewMenuPage::RunMenuCommand("114;768"), 0);  // no page for that kind
  EXPECT_EQ(CViewMenuPage::RunMenuCommand("80"), 0);       // information needs its parameter
  EXPECT_EQ(CViewMenuPage::RunMenuCommand(""), 0);
}

}  // namespace
