// The publishing dialog: its attachments' limits, its title history, the publish body it builds
// and the rework of an opened item (text, bylines and attachments fetched one after the other).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "info/web/InfoEditorPane.h"
#include "info/web/InfoSend.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"

namespace {

class InfoSendTest : public ::testing::Test {
 protected:
  InfoSendTest() : app("Merowlind") {
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    folder.MakeFolder("Setting");
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0);
    dialog = ShowInfoPublishDialog(&parent);
  }
  ~InfoSendTest() override {
    if (GetLastInfoSend()) GetLastInfoSend()->DestroyWindow();
    parent.DestroyWindow();
    ResetProgramDirCaches();
  }
  static std::vector<BYTE> Answer(WORD type, const std::string& data) {
    std::vector<BYTE> p(420 + data.size(), 0);
    memcpy(p.data(), &type, 2);
    const int n = (int)data.size();
    memcpy(p.data() + 416, &n, 4);
    memcpy(p.data() + 420, data.data(), data.size());
    return p;
  }
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};
  platform::TempFolder folder;
  CWinApp app;
  CWnd parent;
  CInfoSend* dialog = nullptr;
};

}  // namespace

namespace {
// An editor that records the toolbar actions the dialog asks of it.
std::vector<int> g_editorActions;
std::vector<BOOL> g_toolbarShown;
class CRecordingEditorPane : public CInfoEditorPane {
 public:
  BOOL Create(CWnd*, UINT, int) override { return TRUE; }
  void OnEditorNotify(UINT) override {}
  void OnButton(UINT) override {}
  void ExecuteCommand(int command) override { g_editorActions.push_back(command); }
  CString GetHtml() override { return ""; }
  BOOL SetHtml(LPCSTR) override { return TRUE; }
  BOOL IsReady() override { return TRUE; }
  void ShowToolbar(BOOL show) override { g_toolbarShown.push_back(show); }
};

// 清空内容 empties the editor's document and 导出文件 has it cleaned and saved; without an editor
// the plain text box stands in and export does nothing.
TEST_F(InfoSendTest, ClearAndExportAreTheEditorsActions) {
  dialog->DestroyWindow();
  g_editorActions.clear();
  BindInfoEditorPaneFactory([]() -> CInfoEditorPane* { return new CRecordingEditorPane; });
  CInfoSend* edited = ShowInfoPublishDialog(&parent);
  BindInfoEditorPaneFactory(nullptr);
  ASSERT_NE(edited, nullptr);
  CWnd* exportButton = edited->GetDlgItem(IDC_SEND_EXPORT);
  ASSERT_NE(exportButton, nullptr);
  CString caption;
  exportButton->GetWindowText(caption);
  EXPECT_EQ(caption, "导出文件");
  edited->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_EXPORT, BN_CLICKED), (LPARAM)exportButton->m_hWnd);
  edited->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_CLEAR, BN_CLICKED), 0);
  EXPECT_EQ(g_editorActions, (std::vector<int>{33, 4109}));
  edited->DestroyWindow();
  CInfoSend* plain = ShowInfoPublishDialog(&parent);
  ASSERT_NE(plain, nullptr);
  g_editorActions.clear();
  plain->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_EXPORT, BN_CLICKED), 0);
  EXPECT_TRUE(g_editorActions.empty());
}

TEST_F(InfoSendTest, AttachmentsKeepTheirCountSizeAndNames) {
  ASSERT_NE(dialog, nullptr);
  const std::vector<BYTE> million(1000000, 1);
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) EXPECT_TRUE(dialog->AddAttachment(name, million)) << name;
  EXPECT_EQ(dialog->UsedBytes(), 4000000);
  EXPECT_FALSE(dialog->AddAttachment("e.txt", {1})) << "a fifth is refused for the count";
  dialog->ClearAttachments();
  EXPECT_TRUE(dialog->AddAttachment("a.txt", {1}));
  EXPECT_FALSE(dialog->AddAttachment("A.TXT", {2})) << "the same name";
  EXPECT_FALSE(dialog->AddAttachment("run.exe", {1}));
  EXPECT_FALSE(dialog->AddAttachment("empty.doc", {}));
  EXPECT_FALSE(dialog->AddAttachment("big.doc", std::vector<BYTE>(4194304, 0))) << "beyond the space left";
  EXPECT_EQ(dialog->Attachments().size(), 1u);
}

TEST_F(InfoSendTest, TitlesAreRememberedNewestFirst) {
  ASSERT_NE(dialog, nullptr);
  for (const char* title : {"a", "b"}) {
    dialog->SetDlgItemText(IDC_SEND_TITLE, title);
    dialog->OnTitleKillFocus();
  }
  EXPECT_EQ(ReadProfileStringCopy("SendInfoSaveTitle", "SaveTitle", "", folder.Windows("Setting\\Merowlind.ini").c_str()),
            CString(";,?.\"b\";,?.\"a\";,?."));
  ASSERT_EQ(dialog->TitleHistory().GetSize(), 2);
  EXPECT_STREQ(dialog->TitleHistory()[0], "\"b\"");
}

TEST_F(InfoSendTest, PublishBodyCarriesTheCategoryBylineAndAttachments) {
  ASSERT_NE(dialog, nullptr);
  dialog->SetDlgItemText(IDC_SEND_TITLE, "标题");
  dialog->SetBodyText("<p>x</p>");
  ASSERT_TRUE(dialog->AddAttachment("x.doc", {1, 2, 3}));
  ASSERT_TRUE(dialog->AddAttachment("资讯退回信息.txt", {9}));
  dialog->SendDlgItemMessage(IDC_SEND_ROLE, CB_SETCURSEL, 0);
  dialog->SetDlgItemText(IDC_SEND_BYLINE, "张三");
  InfoTitle title{};
  const std::vector<BYTE> body = dialog->BuildPublishBody(&title);
  ASSERT_FALSE(body.empty());
  CString category;
  dialog->GetDlgItemText(IDC_SEND_CATEGORY, category);
  EXPECT_STREQ(title.szTitle, "[" + category + "] 标题");
  InfoPublishRequest head;
  memcpy(&head, body.data(), sizeof head);
  const int text = (int)strlen("<p>x</p>") + 70;  // the text and the author's byline
  EXPECT_EQ(head.nBodyLength, text + 2 + 82) << "the return note is not sent";
  EXPECT_EQ(head.dwSizes[0], 3u);
  EXPECT_EQ(head.dwSizes[1], 0u);
  EXPECT_TRUE(IsInfoStamp(body.data() + 284 + strlen("<p>x</p>")));
  // Byline role without a name: no stamp.
  dialog->SetDlgItemText(IDC_SEND_BYLINE, "");
  memcpy(&head, dialog->BuildPublishBody(nullptr).data(), sizeof head);
  EXPECT_EQ(head.nBodyLength, (int)strlen("<p>x</p>") + 2 + 82);
}

TEST_F(InfoSendTest, AnOpenedItemFetchesItsTextAndThenEachAttachment) {
  ASSERT_NE(dialog, nullptr);
  InfoListEntry entry;
  entry.nId = 42;
  entry.nPosition = 3;
  entry.pTitle = new InfoTitle{};
  entry.pTitle->byKind = 127;
  strcpy(entry.pTitle->szTitle, "[要闻] 旧稿");
  SetTitleInt(*entry.pTitle, TITLE_SLOTS_AT, 7001);
  SetTitleInt(*entry.pTitle, TITLE_SLOTS_AT + 4, 7002);
  dialog->SendMessage(WM_USER + 10, 515, (LPARAM)&entry);
  ASSERT_NE(dialog->CurrentItem(), nullptr);
  CString title;
  dialog->GetDlgItemText(IDC_SEND_TITLE, title);
  EXPECT_STREQ(title, "旧稿");

  InfoStamp byline;
  byline.Set(1, "编辑", "李四");
  std::string entryA(82, '\0'), entryB(82, '\0');
  memcpy(&entryA[0], "图.png", strlen("图.png"));
  memcpy(&entryB[0], "资讯退回信息.TXT", strlen("资讯退回信息.TXT"));
  const std::string body = "<p>旧文</p>" + std::string(reinterpret_cast<const char*>(&byline), 70) + "\r\n" + entryA + entryB;
  const std::vector<BYTE> text = Answer(0x0503, body);
  ASSERT_EQ(dialog->OnItemTextAnswer(text.data(), (int)text.size()), 1);
  EXPECT_STREQ(dialog->GetBodyText(), "<p>旧文</p>");
  CString name;
  dialog->GetDlgItemText(IDC_SEND_BYLINE, name);
  EXPECT_STREQ(name, "李四");
  ASSERT_EQ(dialog->Attachments().size(), 2u);
  EXPECT_TRUE(dialog->IsDownloadingAll());
  // The answers come in the order asked: each is stored into the row asked for, then the next is.
  const std::vector<BYTE> first = Answer(0x0507, "PNG");
  dialog->OnAttachmentAnswer(first.data(), (int)first.size());
  EXPECT_EQ(dialog->Attachments()[0]->dwSize, 3u);
  EXPECT_TRUE(dialog->Attachments()[0]->IsDownloaded());
  EXPECT_FALSE(dialog->Attachments()[1]->IsDownloaded());
  // A claimed length beyond the answer is refused.
  std::vector<BYTE> lying = Answer(0x0507, "x");
  const int claimed = 1 << 20;
  memcpy(lying.data() + 416, &claimed, 4);
  EXPECT_EQ(dialog->OnAttachmentAnswer(lying.data(), (int)lying.size()), 0);
  // Forgetting the opened item.
  dialog->SendMessage(WM_USER + 10, 24, 0);
  EXPECT_EQ(dialog->CurrentItem(), nullptr);
}

TEST_F(InfoSendTest, ClosingTheDialogLeavesTheProgram) {
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_EXIT, BN_CLICKED));
  EXPECT_EQ(GetLastInfoSend(), nullptr) << "the dialog is gone";
  EXPECT_TRUE(::IsWindow(parent.m_hWnd));
}

// The menu bar of the dialog: its two menus and four items, each entry a command the dialog
// acts on; 隐藏/显示工具条 hides and shows the editor's toolbar in turns that every publishing
// dialog shares, and the menu's entries reach the same operations as the buttons.
TEST_F(InfoSendTest, TheDialogsMenuCarriesItsCommandsAndTogglesTheToolbar) {
  dialog->DestroyWindow();
  g_editorActions.clear();
  g_toolbarShown.clear();
  BindInfoEditorPaneFactory([]() -> CInfoEditorPane* { return new CRecordingEditorPane; });
  CInfoSend* edited = ShowInfoPublishDialog(&parent);
  ASSERT_NE(edited, nullptr);
  CMenu* bar = edited->GetMenu();
  ASSERT_NE(bar, nullptr) << "the dialog has no menu bar";
  struct Entry {
    const char* text;
    std::vector<UINT> ids;  // a menu's items, or the item's own command
  } expected[] = {{"内容操作", {ID_SEND_IMPORT, ID_SEND_EXPORT, ID_SEND_CLEAR, ID_SEND_SUBMIT, ID_SEND_REVIEW}},
                  {"附件控制", {ID_SEND_ADD, ID_SEND_DELETE, ID_SEND_DELETE_ALL, ID_SEND_SAVE_ATTACHMENT}},
                  {"递交审核", {ID_SEND_SUBMIT}},
                  {"资讯维护", {ID_SEND_REVIEW}},
                  {"隐藏/显示工具条", {ID_SEND_TOGGLE_TOOLBAR}},
                  {"退出", {ID_SEND_EXIT}}};
  ASSERT_EQ(bar->GetMenuItemCount(), (int)std::size(expected));
  for (int i = 0; i < (int)std::size(expected); ++i) {
    CString text;
    bar->GetMenuString(i, text, MF_BYPOSITION);
    EXPECT_EQ(text, expected[i].text) << i;
    std::vector<UINT> ids;
    if (CMenu* popup = bar->GetSubMenu(i)) {
      for (int k = 0; k < (int)popup->GetMenuItemCount(); ++k) ids.push_back(popup->GetMenuItemID(k));
    } else {
      ids.push_back(bar->GetMenuItemID(i));
    }
    EXPECT_EQ(ids, expected[i].ids) << expected[i].text;
    // Every entry has a handler in the dialog, none is a dead entry.
    for (UINT id : ids) {
      AFX_CMDHANDLERINFO info{};
      EXPECT_TRUE(edited->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
    }
  }
  // The toolbar turns: hidden, shown, and a second dialog takes the next turn.
  edited->SendMessage(WM_COMMAND, ID_SEND_TOGGLE_TOOLBAR, 0);
  edited->SendMessage(WM_COMMAND, ID_SEND_TOGGLE_TOOLBAR, 0);
  ASSERT_EQ(g_toolbarShown.size(), 2u);
  EXPECT_NE(g_toolbarShown[0], g_toolbarShown[1]);
  // The menu's clear and export are the buttons' editor actions; its attachment entries act on the list.
  edited->SendMessage(WM_COMMAND, ID_SEND_CLEAR, 0);
  edited->SendMessage(WM_COMMAND, ID_SEND_EXPORT, 0);
  EXPECT_EQ(g_editorActions, (std::vector<int>{4109, 33}));
  ASSERT_TRUE(edited->AddAttachment("a.txt", {1, 2}));
  ASSERT_TRUE(edited->AddAttachment("b.txt", {3}));
  edited->SendMessage(WM_COMMAND, ID_SEND_DELETE_ALL, 0);
  EXPECT_TRUE(edited->Attachments().empty());
  CInfoSend* second = ShowInfoPublishDialog(&parent);
  ASSERT_NE(second, nullptr);
  second->SendMessage(WM_COMMAND, ID_SEND_TOGGLE_TOOLBAR, 0);
  ASSERT_EQ(g_toolbarShown.size(), 3u);
  EXPECT_EQ(g_toolbarShown[2], g_toolbarShown[0]) << "the turns are shared, not each dialog's own";
  second->SendMessage(WM_COMMAND, ID_SEND_EXIT, 0);
  EXPECT_EQ(GetLastInfoSend(), nullptr) << "退出 closes the dialog";
  EXPECT_TRUE(::IsWindow(edited->m_hWnd)) << "and only that one";
  edited->DestroyWindow();
  BindInfoEditorPaneFactory(nullptr);
}

TEST(InfoItemStates, RowColoursFollowTheStateBits) {
  struct Case {
    int state;
    COLORREF colour;
  } cases[] = {{0, 0xFF7F3F}, {4, 0x00C8C8}, {12, 0x00C8C8}, {5, 0x00C8C8}, {1, 0x64FF00}, {9, 0x64FF00},
               {8, 0x0000FF}, {2, 0xFF7F00}};
  for (const Case& c : cases) EXPECT_EQ(InfoItemStateColor(c.state), c.colour) << c.state;
}

}  // namespace
