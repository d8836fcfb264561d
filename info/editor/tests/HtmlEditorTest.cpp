// The editor window on the off-screen desktop: its ids per instance, the notifications it gives
// its host, loading with clean-up, the source view, design mode and its keys.
#include "info/editor/HtmlEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "info/editor/tests/EditorFixture.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"
#include "win32/CommDlg.h"

using editortest::EditorFixture;

namespace {


// Drives the real editor window through EditorFixture, which hosts the editor and records the
// notification codes it sends. The window tests load HTML, switch views and wait with Settle for
// the document to catch up. The key tests build a key message and hand it straight to the server
// window's PreTranslateMessage, whose TRUE means the editor took the key. Modifier keys are read
// from the keyboard state and not from the message, so HeldKeys must be alive during such a call.
MSG KeyMessage(CHtmlEditor* editor, UINT key) {
  MSG msg{};
  msg.hwnd = editor->GetServerWindow()->m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  return msg;
}

// Holds the modifier keys down for the scope, as the keyboard state reports them.
struct HeldKeys {
  // Pumping after the key-downs lets the keyboard state take them in before the test sends its own
  // key message.
  explicit HeldKeys(std::initializer_list<UINT> keys) : keys(keys) {
    for (UINT key : keys) platform::desktop::KeyDown(key);
    platform::desktop::Pump();
  }
  // The release sits in the destructor, so a failed assertion that leaves the scope early cannot
  // leave a modifier down for later tests.
  ~HeldKeys() {
    for (UINT key : keys) platform::desktop::KeyUp(key);
    platform::desktop::Pump();
  }
  std::vector<UINT> keys;
};

}  // namespace

TEST(HtmlEditorWindow, EachEditorHasItsOwnIdsAndTimer) {
  EditorFixture first, second;
  ASSERT_TRUE(first.created);
  ASSERT_TRUE(second.created);
  // All ids derive from this running number. With n = 1 the first editor is 55555 with its source
  // view at 55554, and the second is 55556 with 55555. A source id is always one below its own
  // editor's id, so neighbouring editors share numbers, and an id means something only within its
  // own editor.
  const int n = first.editor->GetInstance();
  EXPECT_EQ(n + 1, second.editor->GetInstance());
  EXPECT_EQ(55554 + n, first.editor->GetDlgCtrlID());
  EXPECT_EQ(55555 + n, second.editor->GetDlgCtrlID());
  EXPECT_EQ(55553 + n, first.editor->SourceWindow().GetDlgCtrlID());
  EXPECT_EQ(55554 + n, second.editor->SourceWindow().GetDlgCtrlID());
  EXPECT_EQ(5006u + n, first.editor->ReadinessTimerId());
  EXPECT_EQ(5007u + n, second.editor->ReadinessTimerId());
  EXPECT_FALSE(first.placeholder.IsWindowVisible()) << "the editor takes the placeholder's place";
}

TEST(HtmlEditorWindow, TheFirstReadinessIsToldOnceThenEveryLoadEndsWithTheAddress) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  ASSERT_TRUE(f.editor->IsReady());
  // State changes come posted in between; the first readiness is told once, the load right after.
  const auto ready = std::find(f.host.codes.begin(), f.host.codes.end(), (UINT)HTML_EDITOR_FIRST_READY);
  ASSERT_NE(f.host.codes.end(), ready);
  // There must be an entry after the first readiness before the next line may read it.
  ASSERT_NE(f.host.codes.end(), ready + 1);
  EXPECT_EQ(HTML_EDITOR_LOADED, *(ready + 1));
  EXPECT_EQ(1, std::count(f.host.codes.begin(), f.host.codes.end(), (UINT)HTML_EDITOR_FIRST_READY));
  // Other codes may come between, but the address change is the last one told for a load.
  EXPECT_EQ(HTML_EDITOR_ADDRESS_CHANGED, f.host.codes.back());
  // Emptied so that the counts below cover the second load alone.
  f.host.codes.clear();
  f.Load("<HTML><BODY><P>second</P></BODY></HTML>");
  EXPECT_EQ(0, std::count(f.host.codes.begin(), f.host.codes.end(), (UINT)HTML_EDITOR_FIRST_READY));
  EXPECT_EQ(HTML_EDITOR_ADDRESS_CHANGED, f.host.codes.back());
  EXPECT_NE(std::string::npos, f.Html().find("second"));
}

TEST(HtmlEditorWindow, TheInitialDocumentIsAnEmptyParagraphInDesignMode) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  // 2127 is the design view, 2126 the read-only one and 2139 the source view. QueryViewCommand
  // answers 4 for the current view and 0 for the two others.
  EXPECT_EQ(2127, f.editor->GetViewMode());
  EXPECT_EQ(4u, f.editor->QueryViewCommand(2127));
  EXPECT_EQ(0u, f.editor->QueryViewCommand(2126));
  EXPECT_EQ(0u, f.editor->QueryViewCommand(2139));
  const std::string html = f.Html();
  EXPECT_NE(std::string::npos, html.find("MSThemeCompatible")) << html;
  EXPECT_NE(std::string::npos, html.find("<BODY")) << html;
}

TEST(HtmlEditorWindow, TheSourceViewShowsEachBreakOnItsOwnLineAndLoadsTheEditedSource) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  f.Load("<HTML><BODY><P>one<BR>two</P></BODY></HTML>");
  // A first argument of 1 asks for the source view and 0 for the design view.
  f.editor->SetViewMode(1, 1);
  EXPECT_EQ(2139, f.editor->GetViewMode());
  // The two windows trade places: one is shown while the other is hidden.
  EXPECT_TRUE(f.editor->SourceWindow().IsWindowVisible());
  EXPECT_FALSE(f.editor->IsWindowVisible());
  CString source;
  f.editor->SourceWindow().GetWindowText(source);
  // The line break before BR is not in the loaded HTML; the source view adds it.
  EXPECT_NE(-1, source.Find("one\r\n<BR>two")) << (LPCSTR)source;
  source.Replace("two", "three");
  f.editor->SourceWindow().SetWindowText(source);
  // Going back loads whatever text the source window holds, so the edit must be set before the
  // switch.
  f.editor->SetViewMode(0, 1);
  // The document may still be loading when SetViewMode returns, so the test waits until the new
  // word is there.
  f.Settle([&] { return f.Html().find("three") != std::string::npos; });
  EXPECT_NE(std::string::npos, f.Html().find("three")) << f.Html();
  EXPECT_EQ(2127, f.editor->GetViewMode());
  EXPECT_TRUE(f.editor->IsWindowVisible());
}

TEST(HtmlEditorWindow, AReadOnlyDocumentBecomesEditableWithItsText) {
  // The 0 starts the editor read-only, and the view then reports 2126.
  EditorFixture f(0);
  ASSERT_TRUE(f.created);
  EXPECT_EQ(2126, f.editor->GetViewMode());
  f.Load("<HTML><BODY><P>kept</P></BODY></HTML>");
  f.editor->SetViewMode(0, 1);
  // The switch to design mode isn't taken as done on return, so the test waits for the view before
  // checking that the text survived.
  f.Settle([&] { return f.editor->GetViewMode() == 2127; });
  EXPECT_EQ(2127, f.editor->GetViewMode());
  EXPECT_NE(std::string::npos, f.Html().find("kept"));
}

TEST(HtmlEditorKeys, OnlyADesignModeDocumentTakesTheEditorKeys) {
  EditorFixture readOnly(0);
  ASSERT_TRUE(readOnly.created);
  {
    HeldKeys ctrl{VK_CONTROL};
    MSG msg = KeyMessage(readOnly.editor, 'H');
    // Ctrl+H inserts a rule in design mode. Here it must be left for others to handle.
    EXPECT_FALSE(readOnly.editor->GetServerWindow()->PreTranslateMessage(&msg));
  }
  MSG space = KeyMessage(readOnly.editor, VK_SPACE);
  EXPECT_FALSE(readOnly.editor->GetServerWindow()->PreTranslateMessage(&space));
}

TEST(HtmlEditorKeys, CtrlKeysOfTheTableActAndOtherCombinationsPassOn) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  f.Load("<HTML><BODY><P>ab</P></BODY></HTML>");
  platform::web::HtmlDocument* doc = f.editor->Document().GetDocument();
  // Offset 1 puts the caret between "a" and "b", which is where the keys below insert.
  doc->SetCaret({doc->Body()->ElementsByTag(L"P").at(0)->FirstChild(), 1});
  CHtmlServerWnd* server = f.editor->GetServerWindow();
  {
    HeldKeys keys{VK_CONTROL, VK_SHIFT};
    MSG z = KeyMessage(f.editor, 'Z');
    // Shift beside Ctrl is enough to make it a different combination, and the key passes on.
    EXPECT_FALSE(server->PreTranslateMessage(&z)) << "Ctrl+Shift+Z is not the editor's";
  }
  {
    HeldKeys keys{VK_CONTROL};
    MSG n = KeyMessage(f.editor, 'N');
    EXPECT_TRUE(server->PreTranslateMessage(&n));
    MSG space = KeyMessage(f.editor, VK_SPACE);
    EXPECT_TRUE(server->PreTranslateMessage(&space));
    // Ctrl+Space put its no-break space at the caret, splitting "ab" into a&nbsp;b.
    EXPECT_NE(std::string::npos, f.Html().find("a&nbsp;b")) << f.Html();
    MSG h = KeyMessage(f.editor, 'H');
    EXPECT_TRUE(server->PreTranslateMessage(&h));
    EXPECT_NE(std::string::npos, f.Html().find("<HR")) << f.Html();
  }
  // HeldKeys has ended by now, so this is a bare letter, which the editor leaves for normal
  // typing.
  MSG letter = KeyMessage(f.editor, 'Q');
  EXPECT_FALSE(server->PreTranslateMessage(&letter));
}

// The space key is typed like a letter, as the program's own loop hands keys on: a sentence
// keeps plain spaces between its words (so a reader's page wraps it) and a no-break space only
// where a plain one would collapse; Ctrl+Space asks for a no-break space.
TEST(HtmlEditorKeys, TheSpaceKeyTypesPlainSpacesBetweenWords) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  f.Load("<HTML><BODY><P></P></BODY></HTML>");
  // Typed keys go to the window with the focus, so the browser window must have it first.
  f.editor->GetBrowserWindow()->SetFocus();
  // Each message goes to the application's PreTranslateMessage first, and one that is taken there
  // is not dispatched as well.
  auto pumpAsProgram = [&] {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (f.app.PreTranslateMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  };
  platform::desktop::TypeText(" rose  strongly, brokers led ");
  pumpAsProgram();
  // The leading and trailing spaces would collapse at the paragraph's edges and become no-break
  // ones. Of the two after "rose" the second does, and the single spaces between words stay plain.
  EXPECT_NE(std::string::npos, f.Html().find(">&nbsp;rose &nbsp;strongly, brokers led&nbsp;</P>")) << f.Html();
  {
    HeldKeys ctrl{VK_CONTROL};
    MSG space = KeyMessage(f.editor, VK_SPACE);
    EXPECT_TRUE(f.editor->GetServerWindow()->PreTranslateMessage(&space));
  }
  platform::desktop::TypeText("x");
  pumpAsProgram();
  // The trailing no-break space and the one from Ctrl+Space both remain once the letter follows.
  EXPECT_NE(std::string::npos, f.Html().find("brokers led&nbsp;&nbsp;x</P>")) << f.Html();
}

TEST(HtmlEditorWindow, SavingWritesTheDocumentWholeWhereTheUserSays) {
  EditorFixture f;
  ASSERT_TRUE(f.created);
  f.Load("<HTML><BODY><P>保存的正文</P></BODY></HTML>");
  platform::TempFolder folder;
  std::string target = folder.Windows("item.htm");
  platform::ModalWatch modals;
  // The step runs for a dialog while SaveToFile is still waiting on it, so it must be set
  // beforehand. It acts only on the first visit to a dialog with a file name field; returning
  // false leaves any other dialog unhandled.
  modals.step = [&](HWND modal, const std::string& caption, int visit) {
    if (visit > 0 || ::GetDlgItem(modal, kFileDlgName) == nullptr) return false;
    ::SetDlgItemText(modal, kFileDlgName, target.c_str());
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
  f.editor->SaveToFile();
  EXPECT_TRUE(modals.Unexpected().empty());
  // The file must equal the document's HTML exactly, not merely contain the text.
  EXPECT_EQ(f.Html(), folder.Read("item.htm"));
  EXPECT_NE(std::string::npos, folder.Read("item.htm").find("保存的正文"));
}
