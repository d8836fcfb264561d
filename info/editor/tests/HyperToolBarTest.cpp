// The formatting toolbar over a live editor: what it builds, how it mirrors the editor's state,
// its menus by view mode, its size box, its colours and the property dialogs it runs.
#include "info/editor/HyperToolBar.h"

#include <gtest/gtest.h>

#include <string>

#include "info/editor/HyperProperties.h"
#include "info/editor/tests/EditorFixture.h"
#include "testing/MenuWatch.h"
#include "testing/ModalWatch.h"
#include "uikit/SettingsListBox.h"

using editortest::EditorFixture;

namespace {

std::string ComboText(CComboBox& box, int index) {
  CString text;
  box.GetLBText(index, text);
  return (LPCSTR)text;
}

// The toolbar's menus send their owner no idle notice: they are read through the message filter
// the menu loop calls, on a message posted to the bar before the button is pressed, then ended.
struct NoNotifyMenuReader {
  NoNotifyMenuReader() {
    // The hook procedure is a plain function without user data, so it finds its reader through
    // this static pointer. The pointer is set before the hook goes in, and only one reader can be
    // active at a time.
    s_current = this;
    m_hook = ::SetWindowsHookEx(WH_MSGFILTER, Filter, nullptr, ::GetCurrentThreadId());
  }
  // The hook goes first, so the filter is no longer called once the pointer is cleared.
  ~NoNotifyMenuReader() {
    ::UnhookWindowsHookEx(m_hook);
    s_current = nullptr;
  }
  // Presses the bar's button with a message waiting, so that a menu shown is read and closed.
  void Press(CHyperToolBar& bar, UINT id) {
    // The menu loop calls the message filter only when it takes a message, so one has to be
    // waiting before OnButton enters the loop. OnButton returns once the filter has ended the
    // menu. If the button shows no menu, nothing is added to the list.
    bar.PostMessage(WM_NULL);
    bar.OnButton(id);
  }
  std::vector<std::string> menus;

 private:
  static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam) {
    NoNotifyMenuReader* reader = s_current;
    if (reader && code == MSGF_MENU) {
      // "#32768" is the window class of popup menus, and MN_GETHMENU asks such a window for its
      // menu handle.
      HWND popup = ::FindWindow("#32768", nullptr);
      HMENU menu = popup ? (HMENU)::SendMessage(popup, MN_GETHMENU, 0, 0) : nullptr;
      // A menu whose window is not found is still recorded, as an empty string, so the number of
      // menus stays right and the text comparison fails instead.
      reader->menus.push_back(menu ? platform::MenuWatch::Entries(menu) : std::string());
      ::EndMenu();
    }
    return ::CallNextHookEx(reader ? reader->m_hook : nullptr, code, wParam, lParam);
  }
  static inline NoNotifyMenuReader* s_current = nullptr;
  HHOOK m_hook = nullptr;
};

// These toolbar messages take the button's command id, not its index.
bool Enabled(CHyperToolBar& bar, UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; }
bool Checked(CHyperToolBar& bar, UINT id) { return bar.SendMessage(TB_ISBUTTONCHECKED, id) != 0; }


// Searches on from one character after each match, so overlapping matches count too. Counting
// "<TR" finds start tags only, because an end tag has a slash after the bracket.
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(HyperToolBarSetup, RefusesWhatIsMissing) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  // Never given a window, so Setup must refuse although all its arguments are good.
  CHyperToolBar unmade;
  EXPECT_FALSE(unmade.Setup(IDR_HYPER_TOOLBAR, f.editor, &f.placeholder)) << "no window yet";
  ASSERT_TRUE(f.bar.Create(&f.host, 0x5000A034, 0xE800));
  // From here on the bar has a window, and each call has exactly one bad argument.
  EXPECT_FALSE(f.bar.Setup(-1, f.editor, &f.placeholder));
  EXPECT_FALSE(f.bar.Setup(IDR_HYPER_TOOLBAR, nullptr, &f.placeholder));
  EXPECT_FALSE(f.bar.Setup(IDR_HYPER_TOOLBAR, f.editor, nullptr));
  EXPECT_FALSE(f.bar.Setup(4711, f.editor, &f.placeholder)) << "no such toolbar resource";
  // After all the refusals no font box may have been created, so a failed Setup leaves no
  // half-built bar behind.
  EXPECT_FALSE(::IsWindow(f.bar.FontNameBox().m_hWnd));
}

TEST(HyperToolBarSetup, BuildsTheButtonsAndBothCombos) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  // Separators count as buttons here, which gives the same 37 as the item count in the toolbar
  // resource.
  EXPECT_EQ(37, (int)f.bar.SendMessage(TB_BUTTONCOUNT));
  // A few places of the table: style and command of the buttons around the gaps.
  const struct {
    int index;
    UINT id;
    BYTE style;
  } places[] = {{0, 33372, TBSTYLE_SEP}, {3, 33374, TBSTYLE_BUTTON}, {5, 33375, TBSTYLE_CHECK},
                {16, 33384, TBSTYLE_BUTTON}, {19, 33389, TBSTYLE_CHECK}, {21, 33387, TBSTYLE_CHECK},
                {26, 33393, TBSTYLE_CHECK}, {36, 33402, TBSTYLE_BUTTON}};
  for (const auto& p : places) {
    TBBUTTON button{};
    ASSERT_TRUE(f.bar.SendMessage(TB_GETBUTTON, p.index, (LPARAM)&button)) << p.index;
    EXPECT_EQ(p.id, (UINT)button.idCommand) << p.index;
    // The mask leaves only the separator and check bits. TBSTYLE_BUTTON is 0, so a plain button
    // passes only when neither bit is set.
    EXPECT_EQ(p.style, button.fsStyle & (TBSTYLE_SEP | TBSTYLE_CHECK)) << p.index;
  }
  CComboBox& names = f.bar.FontNameBox();
  ASSERT_GT(names.GetCount(), 0);
  // Which fonts are listed may depend on the machine, so each name is only required to be one of
  // the eight faces, not all eight to be there.
  for (int i = 0; i < names.GetCount(); ++i) {
    const std::string name = ComboText(names, i);
    bool offered = false;
    for (const char* face : {"Arial", "MS Sans Serif", "Times New Roman", "仿宋_GB2312", "黑体", "楷体_GB2312", "隶书", "宋体"})
      offered = offered || name == face;
    EXPECT_TRUE(offered) << name;
  }
  EXPECT_EQ("宋体", ComboText(names, names.GetCurSel()));
  CComboBox& sizes = f.bar.FontSizeBox();
  // A blank entry comes first, then 5 at index 1 up to 18 at index 14, which fits one size per
  // entry. From there the steps are larger: 20 at index 15 and 45 at the last index, 25.
  ASSERT_EQ(26, sizes.GetCount());
  EXPECT_EQ(" ", ComboText(sizes, 0));
  EXPECT_EQ("5", ComboText(sizes, 1));
  EXPECT_EQ("18", ComboText(sizes, 14));
  EXPECT_EQ("20", ComboText(sizes, 15));
  EXPECT_EQ("45", ComboText(sizes, 25));
  EXPECT_EQ("16", ComboText(sizes, sizes.GetCurSel()));
  CRect last;
  f.bar.GetItemRect(36, last);
  // The bar's width is the right edge of the last button, index 36, plus 12 pixels; the height is
  // fixed at 26.
  EXPECT_EQ(CSize(last.right + 12, 26), f.bar.LayoutSize());
}

TEST(HyperToolBarState, ButtonsFollowTheViewModeButDisallowedOnesStayOff) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  // The bar takes over the editor's state on a refresh, so each change of the view below is
  // followed by one before the buttons are read.
  f.Refresh();
  ASSERT_EQ(2127, f.bar.LastViewMode());
  // These three stay disabled in the design view, where the others are enabled, because their own
  // allowed flag is not set.
  for (UINT id : {33386u, 33394u, 33395u}) EXPECT_FALSE(Enabled(f.bar, id)) << id;
  for (UINT id : {33374u, 33375u, 33384u, 33392u, 33393u, 33396u, 33402u}) EXPECT_TRUE(Enabled(f.bar, id)) << id;
  EXPECT_TRUE(Checked(f.bar, ID_HYPER_DESIGN_MODE));
  EXPECT_TRUE(f.bar.FontNameBox().IsWindowEnabled());

  f.editor->SetViewMode(1, 1);  // the source view
  f.Refresh();
  EXPECT_EQ(2139, f.bar.LastViewMode());
  for (UINT id : {33374u, 33375u, 33379u, 33384u, 33392u, 33393u, 33396u, 33402u}) EXPECT_FALSE(Enabled(f.bar, id)) << id;
  EXPECT_FALSE(Enabled(f.bar, 33394u)) << "its allowed flag keeps it off";
  EXPECT_TRUE(Checked(f.bar, ID_HYPER_SOURCE_VIEW));
  EXPECT_FALSE(f.bar.FontNameBox().IsWindowEnabled());

  // Allowing the button shows its effect after the next refresh: in the design view it is then
  // enabled but no longer pressed.
  f.bar.SetButtonAllowed(ID_HYPER_SOURCE_VIEW, 1);
  f.editor->SetViewMode(0, 1);
  f.Refresh();
  EXPECT_TRUE(Enabled(f.bar, ID_HYPER_SOURCE_VIEW));
  EXPECT_FALSE(Checked(f.bar, ID_HYPER_SOURCE_VIEW));
}

TEST(HyperToolBarState, PressedButtonsShowTheCaretsFormatting) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  f.Load("<HTML><BODY><P><B>bold</B> plain</P></BODY></HTML>");
  platform::web::HtmlDocument* doc = f.editor->Document().GetDocument();
  platform::web::HtmlNode* bold = doc->Body()->ElementsByTag(L"B").at(0);
  // The caret goes into the text node inside the B element, between "bo" and "ld". The second half
  // of the test uses the text node that follows the element.
  doc->SetCaret({bold->FirstChild(), 2});
  f.Refresh();
  EXPECT_TRUE(Checked(f.bar, ID_HYPER_BOLD));
  EXPECT_FALSE(Checked(f.bar, ID_HYPER_ITALIC));
  platform::web::HtmlNode* plain = bold->NextSibling();
  doc->SetCaret({plain, 3});
  f.Refresh();
  EXPECT_FALSE(Checked(f.bar, ID_HYPER_BOLD));
}

TEST(HyperToolBarMenus, TheFileMenuFollowsTheViewModeAndTheTableMenuItsTable) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  NoNotifyMenuReader menus;
  menus.Press(f.bar, ID_HYPER_FILE_MENU);
  menus.Press(f.bar, ID_HYPER_TABLE_MENU);
  menus.Press(f.bar, ID_HYPER_RULE_MENU);
  f.editor->SetViewMode(1, 1);
  menus.Press(f.bar, ID_HYPER_FILE_MENU);  // source view: no menu
  f.editor->SetViewMode(0, 1);  // back from the source view, still editable
  f.editor->SetViewMode(0, 0);  // then read-only
  menus.Press(f.bar, ID_HYPER_FILE_MENU);
  // Five presses but four menus, as the press in the source view shows none. The last entry is
  // therefore the read-only file menu.
  ASSERT_EQ(4u, menus.menus.size());
  EXPECT_EQ("打开|加载|保存|清空|-|剪切|复制|粘贴|-|恢复|撤销|-|颜色设置", menus.menus[0]);
  // Entries are joined by "|", so there is one more entry than there are bars. Separators appear
  // as "-" and count among the 15.
  EXPECT_EQ(15, CountOf(menus.menus[1], "|") + 1);
  // A find result of 0 means the menu's text begins with these entries.
  EXPECT_EQ(0u, menus.menus[1].find("插入表格\tCtrl + T|表格属性|-"));
  EXPECT_EQ("插入分割线|分割线属性", menus.menus[2]);
  EXPECT_EQ("向后|向前", menus.menus[3]);
}

TEST(HyperToolBarCommands, TypedFontSizesApplyOnlyWithinBounds) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  f.Load("<HTML><BODY><P>abc</P></BODY></HTML>");
  platform::web::HtmlDocument* doc = f.editor->Document().GetDocument();
  platform::ModalWatch modals;
  for (const char* typed : {"3", "100", "abc"}) {
    // The selection is set anew for each value and covers all three letters of "abc", so an
    // accepted size would have text to change.
    doc->SetCaret({doc->Body()->ElementsByTag(L"P").at(0)->FirstChild(), 0});
    doc->ExtendSelection({doc->Body()->ElementsByTag(L"P").at(0)->FirstChild(), 3});
    const std::string before = f.Html();
    f.bar.FontSizeBox().SetWindowText(typed);
    // The test sends the edit notification itself, standing in for the one that typing would
    // cause.
    f.bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HYPER_FONT_SIZE, CBN_EDITCHANGE), (LPARAM)f.bar.FontSizeBox().m_hWnd);
    // A typed size is applied only after a 200 ms delay. The clock has to pass that point and the
    // messages have to be pumped, or an unchanged document would prove nothing about the refusal.
    f.clock.Advance(250);
    platform::desktop::Pump();
    EXPECT_EQ(before, f.Html()) << typed;
  }
  EXPECT_TRUE(modals.met.empty()) << "ignored silently";
  // The selection of the last round still stands, because none of the refused values changed the
  // document.
  f.bar.FontSizeBox().SetWindowText("12");
  f.bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HYPER_FONT_SIZE, CBN_EDITCHANGE), (LPARAM)f.bar.FontSizeBox().m_hWnd);
  const std::string before = f.Html();
  f.clock.Advance(100);
  platform::desktop::Pump();
  EXPECT_EQ(before, f.Html()) << "not before 200 ms";
  // 100 and 150 make 250 ms in total, past the 200 ms the bar waits.
  f.clock.Advance(150);
  platform::desktop::Pump();
  EXPECT_NE(std::string::npos, f.Html().find("12px")) << f.Html();
  EXPECT_TRUE(modals.met.empty());
}

TEST(HyperToolBarCommands, APickedPageColourBecomesTheBodysBackground) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  // The palette popup as the settings give it: a window the bar owns and destroys.
  auto& services = GetSettingsListServices();
  // The services object is shared by the whole program, so the test's palette must be taken out
  // again after use.
  const auto saved = services.openPalette;
  services.openPalette = [](WORD, const RECT&, CWnd* owner, COLORREF, BOOL) -> CWnd* {
    auto* popup = new CWnd;
    popup->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 30, 30), owner, 0);
    return popup;
  };
  f.bar.OnButton(ID_HYPER_PAGE_BACKGROUND);
  // The bar remembers which colour the popup was opened for. The message below carries only a
  // colour value, so this pending command decides where it goes.
  EXPECT_EQ(HYPER_PAGE_BACKGROUND, f.bar.PendingColorCommand());
  ASSERT_NE(nullptr, f.bar.ColorPopup());
  // A COLORREF holds red in its lowest byte, so this value is 0x0080FF00, while the text form must
  // read red first: #00FF80.
  f.bar.SendMessage(WM_USER + 220, (WPARAM)RGB(0x00, 0xFF, 0x80));
  services.openPalette = saved;
  EXPECT_STREQ("#00FF80", f.bar.ColorText(HYPER_PAGE_BACKGROUND));
  EXPECT_STREQ("#00FF80", f.editor->Document().GetBody(0).GetAttributeText("bgcolor"));
  EXPECT_STREQ("red", f.bar.ColorText(HYPER_TEXT_COLOR)) << "the other colours stay";
}

TEST(HtmlColorFormat, TwoUpperCaseDigitsPerChannel) {
  // RGB(255, 0, 0) is the number 0x0000FF, so printing the number as it stands would give blue.
  // The last case checks that values below 16 keep their leading zero.
  EXPECT_STREQ("#FF0000", FormatHtmlColor(RGB(255, 0, 0)));
  EXPECT_STREQ("#00FF80", FormatHtmlColor(RGB(0, 255, 128)));
  EXPECT_STREQ("#0A0B0C", FormatHtmlColor(RGB(10, 11, 12)));
}

TEST(HyperToolBarDialogs, InsertTableMakesTheAskedGridOrNothing) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  f.Load("<HTML><BODY><P>x</P></BODY></HTML>");
  platform::ModalWatch modals;
  // The step captures this pointer by reference, so setting it to "0" further down changes what
  // the second dialog gets typed in.
  const char* rows = "3";
  modals.step = [&](HWND modal, const std::string& caption, int visit) {
    if (visit > 0 || caption != "表格属性") return false;
    ::SetDlgItemText(modal, IDC_TABLE_ROWS, rows);
    ::SetDlgItemText(modal, IDC_TABLE_COLUMNS, "3");
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
  f.bar.ExecuteCommand(HYPER_INSERT_TABLE);
  const std::string html = f.Html();
  EXPECT_EQ(1, CountOf(html, "<TABLE"));
  EXPECT_EQ(3, CountOf(html, "<TR"));
  // Three rows of three columns.
  EXPECT_EQ(9, CountOf(html, "<TD"));
  rows = "0";
  f.bar.ExecuteCommand(HYPER_INSERT_TABLE);
  EXPECT_EQ(1, CountOf(f.Html(), "<TABLE")) << "rows 0 inserts nothing";
  EXPECT_EQ(2u, modals.met.size()) << "and shows nothing more than the dialog";
}

TEST(HyperToolBarDialogs, MissingTargetsAreToldAndNothingChanges) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  f.Load("<HTML><BODY><P>x</P></BODY></HTML>");
  platform::web::HtmlDocument* doc = f.editor->Document().GetDocument();
  // The caret stands in a plain paragraph, with neither a rule nor a table for the property
  // commands to work on.
  doc->SetCaret({doc->Body()->ElementsByTag(L"P").at(0)->FirstChild(), 0});
  const std::string before = f.Html();
  // The Ok ending closes the error boxes without a step. If a property dialog did open, its
  // caption would turn up in the list and break the comparison.
  platform::ModalWatch modals(platform::ModalWatch::Ending::Ok);
  f.bar.ExecuteCommand(HYPER_RULE_PROPERTIES);
  f.bar.ExecuteCommand(HYPER_TABLE_PROPERTIES);
  // Each is told in an error box; no property dialog opens.
  EXPECT_EQ((std::vector<std::string>{"Error", "Error"}), modals.Captions());
  EXPECT_EQ(before, f.Html());
}

TEST(HyperToolBarDialogs, RuleAndParagraphDialogsWriteBackWhatWasConfirmed) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  f.Load("<HTML><BODY><P>text</P><HR></BODY></HTML>");
  platform::web::HtmlDocument* doc = f.editor->Document().GetDocument();
  // The rule dialog works on the selected element, so the HR must be selected before the command
  // runs.
  doc->SelectElement(doc->Body()->ElementsByTag(L"HR").at(0));
  platform::ModalWatch modals;
  std::string shade;
  modals.step = [&](HWND modal, const std::string& caption, int visit) {
    // The visit count starts again for each dialog, so this one step serves both the rule dialog
    // and the paragraph dialog.
    if (visit > 0) return false;
    if (caption == "分隔符属性") {
      char text[64] = {};
      ::GetDlgItemText(modal, IDC_HR_SHADE, text, sizeof text);
      shade = text;
      ::SetDlgItemText(modal, IDC_HR_WIDTH, "50%");
      ::SendDlgItemMessage(modal, IDC_HR_SHADE, CB_SETCURSEL, 1, 0);  // "无阴影"
    } else if (caption == "段落属性") {
      ::SendDlgItemMessage(modal, IDC_PARA_ALIGN, CB_SETCURSEL, 3, 0);
      ::SetDlgItemText(modal, IDC_PARA_LINE_HEIGHT, "2");
    } else {
      return false;
    }
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
  f.bar.ExecuteCommand(HYPER_RULE_PROPERTIES);
  EXPECT_EQ("阴影", shade) << "a plain rule is shaded";
  std::string html = f.Html();
  EXPECT_NE(std::string::npos, html.find("noshade")) << html;
  EXPECT_NE(std::string::npos, html.find("50%")) << html;

  // Moves from the selected rule into the paragraph, which is what the second dialog changes. Its
  // alignment entry 3 is written back as align=center.
  doc->SetCaret({doc->Body()->ElementsByTag(L"P").at(0)->FirstChild(), 1});
  f.bar.ExecuteCommand(HYPER_PARAGRAPH_PROPERTIES);
  html = f.Html();
  EXPECT_NE(std::string::npos, html.find("align=center")) << html;
  EXPECT_NE(std::string::npos, html.find("LINE-HEIGHT: 2")) << html;
}

TEST(HyperToolBarCommands, ARuleGoesInWhereverTheCaretStandsInText) {
  struct Case {
    const char* html;
    const wchar_t* tag;  // the caret goes into this element's first text
    size_t offset;
  };
  // Covers the middle, the end and the start of a paragraph, text directly in the body, an inline
  // element, a table cell, and the end of "first" just before a line break.
  const Case cases[] = {
      {"<HTML><BODY><P>abcdef</P></BODY></HTML>", L"P", 3},
      {"<HTML><BODY><P>abcdef</P></BODY></HTML>", L"P", 6},
      {"<HTML><BODY><P>abcdef</P></BODY></HTML>", L"P", 0},
      {"<HTML><BODY>loose text</BODY></HTML>", L"BODY", 5},
      {"<HTML><BODY><P><B>bold</B> tail</P></BODY></HTML>", L"B", 2},
      {"<HTML><BODY><TABLE><TR><TD>cell</TD></TR></TABLE></BODY></HTML>", L"TD", 2},
      {"<HTML><BODY><DIV>first<BR>second</DIV></BODY></HTML>", L"DIV", 5},
  };
  for (int command : {HYPER_INSERT_RULE, HYPER_RULE}) {
    for (const Case& c : cases) {
      // Each of the 14 runs gets a fresh editor, so one inserted rule cannot be counted in the
      // next case.
      EditorFixture f;
      ASSERT_TRUE(f.SetUpBar());
      f.Load(c.html);
      platform::web::HtmlNode* holder = std::wstring(c.tag) == L"BODY" ? f.Doc()->Body() : f.First(c.tag);
      platform::web::HtmlNode* text = holder->FirstChild();
      ASSERT_NE(nullptr, text);
      f.Doc()->SetCaret({text, c.offset});
      platform::ModalWatch modals;
      f.bar.ExecuteCommand(command);
      const std::string html = f.Html();
      EXPECT_TRUE(modals.met.empty()) << c.html << " at " << c.offset << ": " << modals.Captions().size();
      EXPECT_EQ(1, CountOf(html, "<HR>")) << html;
      // Splitting the parents at the caret must stop below the body. This pattern would show that
      // the body itself had been cut in two, which matters most for the loose text case.
      EXPECT_EQ(std::string::npos, html.find("</BODY><BODY")) << html;
    }
  }
}

TEST(HyperToolBarCommands, TheLinkAndPictureButtonsAskForTheirAddress) {
  struct Case {
    int command;
    const char* caption;
    const char* tag;
  } cases[] = {{HYPER_IMAGE, "图片", "<IMG"}, {HYPER_LINK, "超链接", "<A "}};
  for (const Case& c : cases) {
    EditorFixture f;
    ASSERT_TRUE(f.SetUpBar());
    f.Load("<HTML><BODY><P>abc</P></BODY></HTML>");
    f.Doc()->SetCaret({f.First(L"P")->FirstChild(), 1});
    platform::ModalWatch modals;
    modals.step = [&](HWND modal, const std::string& caption, int visit) {
      // Only a dialog with the expected caption gets an address typed in; anything else is left to
      // the watch and shows up in the caption list.
      if (visit > 0 || caption != c.caption) return false;
      ::SetDlgItemText(modal, 1001, "http://127.0.0.1/x.gif");
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
      return true;
    };
    // OnButton takes the button's id, which is a different number from the command kept in the
    // case.
    f.bar.OnButton(c.command == HYPER_IMAGE ? ID_HYPER_IMAGE : ID_HYPER_LINK);
    EXPECT_EQ(std::vector<std::string>{c.caption}, modals.Captions()) << c.caption;
    EXPECT_EQ(1, CountOf(f.Html(), c.tag)) << f.Html();
    EXPECT_GE(CountOf(f.Html(), "http://127.0.0.1/x.gif"), 1) << f.Html();
  }
}

// As a user meets it: the editor's first document, words typed into it with the keys, the rule
// chosen from the rule button's menu.
TEST(HyperToolBarCommands, ARuleGoesInAfterTypedWords) {
  EditorFixture f;
  ASSERT_TRUE(f.SetUpBar());
  f.editor->LoadInitialDocument();
  // The document is not ready as soon as the load call returns, so wait until it has a body before
  // typing.
  f.Settle([&] { return f.Doc() && f.Doc()->Body(); });
  HWND view = f.editor->GetBrowserWindow()->m_hWnd;
  ::SetFocus(view);
  // The cast to unsigned char keeps a character above 127 from being sign-extended into the
  // message parameter.
  for (char c : std::string("hello world")) ::SendMessage(view, WM_CHAR, (WPARAM)(unsigned char)c, 0);
  platform::desktop::Pump();
  // Without the typed words in the document, the insertion below would not test the situation it
  // is meant for.
  ASSERT_NE(std::string::npos, f.Html().find("hello world")) << f.Html();
  platform::ModalWatch modals;
  f.bar.ExecuteCommand(HYPER_INSERT_RULE);
  EXPECT_TRUE(modals.met.empty()) << (modals.met.empty() ? "" : modals.met[0].text);
  EXPECT_EQ(1, CountOf(f.Html(), "<HR>")) << f.Html();
  // Typing goes on after the rule.
  ::SendMessage(view, WM_CHAR, 'X', 0);
  const std::string html = f.Html();
  EXPECT_LT(html.find("<HR>"), html.find("X")) << html;
}
