// Page templates: registered under their page ids, found again by id, and opening pages of a
// template by id reuses a built-in page and opens one only when asked.
#include "PagesFixture.h"
#include "display/Desktop.h"
#include "mfc/FileDialog.h"
#include "pages/QvDocManager.h"
#include "pages/ViewFamily.h"
#include "pages/ViewMulti.h"
#include "win32/CommDlg.h"

namespace {

class PageTemplatesTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    ClearPageTemplates();
    m_manager = new CQvDocManager;
    SetPageDocManager(m_manager);
  }
  void TearDown() override {
    PagesTest::TearDown();
    for (POSITION pos = m_manager->GetFirstDocTemplatePosition(); pos;) {
      CDocTemplate* pTemplate = m_manager->GetNextDocTemplate(pos);
      for (POSITION d = pTemplate->GetFirstDocPosition(); d;) {
        CDocument* doc = pTemplate->GetNextDoc(d);
        POSITION v = doc->GetFirstViewPosition();
        if (CView* view = v ? doc->GetNextView(v) : nullptr)
          if (CFrameWnd* frame = view->GetParentFrame()) frame->DestroyWindow();
      }
    }
    delete m_manager;
    ClearPageTemplates();
  }
  CQvDocManager* m_manager = nullptr;
};

TEST_F(PageTemplatesTest, TemplatesAreFoundByPageId) {
  const int count = CreatePageTemplates(m_manager, RUNTIME_CLASS(CQvDoc), RUNTIME_CLASS(CTestPageFrame),
                                        RUNTIME_CLASS(CTestPageFrame));
  EXPECT_GE(count, 8);  // the views of this folder; the others join when their folders are linked in
  ASSERT_NE(LookupPageTemplate(-1), nullptr);
  EXPECT_EQ(LookupPageTemplate(-1)->m_pViewClass, RUNTIME_CLASS(CViewQuote));
  EXPECT_EQ(LookupPageTemplate(26023)->m_pViewClass, RUNTIME_CLASS(CViewDetail));
  EXPECT_EQ(LookupPageTemplate(12345), nullptr);
}

TEST_F(PageTemplatesTest, ABuiltInPageOpensOnlyWhenAskedAndIsReused) {
  CreatePageTemplates(m_manager, RUNTIME_CLASS(CQvDoc), RUNTIME_CLASS(CTestPageFrame), RUNTIME_CLASS(CTestPageFrame));
  EXPECT_EQ(m_manager->ActivatePageOfTemplate(26023, 0, 0, nullptr, 0), nullptr);
  CFrameWnd* frame = m_manager->ActivatePageOfTemplate(26023, 1, 0, nullptr, 0);
  ASSERT_NE(frame, nullptr);
  // An unnamed page is no built-in page: the template opens another one.
  static_cast<CTestPageFrame*>(frame)->m_page.m_strName = "明细表";
  EXPECT_EQ(m_manager->ActivatePageOfTemplate(26023, 1, 0, nullptr, 0), frame);
  EXPECT_EQ(m_manager->ActivatePageOfTemplate(26023, 0, 0, nullptr, 0), frame);
}

TEST_F(PageTemplatesTest, UserPagesOpenFromTheirPageFileAndAreActivatedWhenOpen) {
  CreatePageTemplates(m_manager, RUNTIME_CLASS(CQvDoc), RUNTIME_CLASS(CTestPageFrame), RUNTIME_CLASS(CTestPageFrame));
  m_folder.Write(Host("SelfDir/页面设置.cfg"), "[我的明细]\r\n页面ID=26023\r\n");
  m_folder.Write(Host("SelfDir/我的明细.qte"), "");
  CFrameWnd* frame = nullptr;
  ASSERT_EQ(OpenPageOrDefault("我的明细", &frame), 1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(static_cast<CTestPageFrame*>(frame)->m_page.m_strName, CString("我的明细"));
  CFrameWnd* again = nullptr;
  ASSERT_EQ(OpenPageOrDefault("我的明细", &again), 1);
  EXPECT_EQ(again, frame);
  EXPECT_EQ(OpenPageOrDefault("动态显示牌", nullptr), 0);
  EXPECT_EQ(OpenPageOrDefault("没有这页", nullptr), 0);
}

TEST_F(PageTemplatesTest, AMultiPageOpenedByNameComesBackFromItsFileWithTheSameLayout) {
  CreatePageTemplates(m_manager, RUNTIME_CLASS(CQvDoc), RUNTIME_CLASS(CTestPageFrame), RUNTIME_CLASS(CTestPageFrame));
  m_folder.Write(Host("SelfDir/页面设置.cfg"), "[多股]\r\n页面ID=29856\r\n");
  m_folder.Write(Host("SelfDir/多股.qte"), "");
  CFrameWnd* frame = nullptr;
  ASSERT_EQ(OpenPageOrDefault("多股", &frame), 1);
  auto* view = DYNAMIC_DOWNCAST(CViewMulti, frame->GetDlgItem(AFX_IDW_PANE_FIRST));
  ASSERT_NE(view, nullptr);
  CStockInfo stocks[4];
  CPtrArray group;
  for (int i = 0; i < 4; i++) {
    stocks[i].m_code.wMarketType = 0x1101;
    memcpy(stocks[i].m_code.szCode, i ? "600001" : "600000", 6);
    group.Add(&stocks[i]);
  }
  StockItemInfo target{};
  target.category = 96;
  view->ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), 29856, (INT_PTR)&target, &group);
  ASSERT_EQ(view->GetMode(), MULTI_STOCKS);
  auto* doc = static_cast<CQvDoc*>(view->GetDocument());
  PageSetting page;
  ASSERT_EQ(GetPageSettings()->ReadPage("多股", &page), 1);
  ASSERT_EQ(doc->SavePageAs(&page, SAVEPAGE_SAVE_NAMED), 1);
  const std::string saved = m_folder.Read(Host("SelfDir/多股.qte"));
  EXPECT_GT(saved.size(), 4u);
  frame->DestroyWindow();

  CFrameWnd* reopened = nullptr;
  ASSERT_EQ(OpenPageOrDefault("多股", &reopened), 1);
  auto* again = DYNAMIC_DOWNCAST(CViewMulti, reopened->GetDlgItem(AFX_IDW_PANE_FIRST));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetMode(), MULTI_STOCKS);
  EXPECT_EQ(CString(again->GetSavedStock().m_code.szCode, 6), CString("600000"));
  // A cut-short copy of the same file is refused and kept whole under a name of its own.
  m_folder.Write(Host("SelfDir/多股.qte"), saved.substr(0, saved.size() - 3));
  reopened->DestroyWindow();
  EXPECT_EQ(OpenPageOrDefault("多股", nullptr), 0);
  EXPECT_EQ(m_folder.Read(Host("SelfDir/多股.qte.damaged")), saved.substr(0, saved.size() - 3));
  PageSetting still;
  EXPECT_EQ(GetPageSettings()->ReadPage("多股", &still), 1);
}

}  // namespace

namespace {

WNDPROC g_ownerProc = nullptr;
std::string g_openTitle;
std::string g_openFolder;
std::string g_typedName;

// The page's frame owns the open dialog: at its first idle turn the test reads the dialog's title,
// types the page file's name and presses Enter (no name: cancels).
LRESULT CALLBACK OpenDialogOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && g_openTitle.empty()) {
    HWND dialog = (HWND)lParam;
    char text[512] = {};
    ::GetWindowText(dialog, text, sizeof text);
    g_openTitle = text;
    ::GetDlgItemText(dialog, kFileDlgFolder, text, sizeof text);
    g_openFolder = text;
    HWND edit = ::GetDlgItem(dialog, kFileDlgName);
    if (edit) ::SetWindowText(edit, g_typedName.c_str());
    ::PostMessage(dialog, WM_COMMAND, g_typedName.empty() ? IDCANCEL : IDOK, 0);
    return 0;
  }
  return ::CallWindowProc(g_ownerProc, hwnd, msg, wParam, lParam);
}

// The manager whose opening of a named file only records the name.
class CRecordingManager : public CQvDocManager {
 public:
  CDocument* OpenDocumentFile(LPCSTR name) override {
    m_opened.push_back(name ? name : "");
    return nullptr;
  }
  std::vector<std::string> m_opened;
};

// 系统 / 打开页面 asks for a page file in the open dialog titled "打开" and opens the chosen file;
// a cancelled dialog opens nothing.
TEST_F(PageTemplatesTest, TheOpenCommandAsksForAPageFileAndOpensIt) {
  m_folder.Write(Host("SelfDir/我的页面.qte"), "");
  ASSERT_EQ(AfxGetApp(), nullptr);
  CWinApp program(nullptr);  // whose main window owns the dialog
  CFrameWnd* owner = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(owner->Create(nullptr, "主窗口", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  program.m_pMainWnd = owner;
  g_ownerProc = (WNDPROC)::SetWindowLongPtr(owner->m_hWnd, GWLP_WNDPROC, (LONG_PTR)OpenDialogOwnerProc);
  CRecordingManager manager;
  for (const std::string& typed : {Win("SelfDir/我的页面.qte"), std::string()}) {
    g_openTitle.clear();
    g_typedName = typed;
    manager.OnFileOpen();
    EXPECT_EQ(g_openTitle, "打开");
    EXPECT_NE(g_openFolder.find("SelfDir"), std::string::npos) << g_openFolder;  // the page files' folder
  }
  ::SetWindowLongPtr(owner->m_hWnd, GWLP_WNDPROC, (LONG_PTR)g_ownerProc);
  program.m_pMainWnd = nullptr;
  owner->DestroyWindow();
  // The cancelled dialog opened nothing.
  EXPECT_EQ(manager.m_opened, (std::vector<std::string>{Win("SelfDir/我的页面.qte")}));
}

}  // namespace

namespace {

// The dialogs' owner: while a modal dialog waits it types the name and Enter, as a user would.
class TypingOwner : public CWnd {
 public:
  std::string typed;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !typed.empty()) {
      const std::string text = typed;
      typed.clear();
      platform::desktop::TypeText(platform::GbkToUtf8(text));  // typed as characters
      platform::desktop::PressKey(VK_RETURN);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A manager that keeps the path it was asked to open.
class RecordingManager : public CQvDocManager {
 public:
  CDocument* OpenDocumentFile(LPCSTR name) override {
    opened = name ? name : "";
    return nullptr;
  }
  CString opened;
};

// "打开页面": a bare name typed in the open dialog is the page file of that name, which is opened.
TEST_F(PageTemplatesTest, TheOpenDialogAddsThePageExtensionToABareName) {
  m_folder.Write(Host("SelfDir/我的明细.qte"), "");
  CWinApp own("Merowlind");
  TypingOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  own.m_pMainWnd = &owner;
  CString chosen;
  owner.typed = "我的明细";  // the dialog starts in the page folder
  ASSERT_TRUE(m_manager->DoPromptFileName(chosen, 61440, OFN_FILEMUSTEXIST, TRUE, nullptr));
  EXPECT_EQ(chosen, CString(Win("SelfDir/我的明细.qte").c_str()));

  RecordingManager recording;
  owner.typed = Win("SelfDir/我的明细.qte");
  recording.OnFileOpen();
  EXPECT_EQ(recording.opened, CString(Win("SelfDir/我的明细.qte").c_str()));
  own.m_pMainWnd = nullptr;
  owner.DestroyWindow();
}

}  // namespace
