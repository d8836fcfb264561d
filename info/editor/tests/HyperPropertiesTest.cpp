// The property dialogs run modally: what they show, what OK hands back, the line-spacing presets
// of the paragraph dialog, and the new table's HTML built from the table dialog.
#include "info/editor/HyperProperties.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/ModalWatch.h"

namespace {

// Reads at most 255 characters, as the buffer also holds the terminator. The buffer starts zeroed,
// so a wrong control id gives the same empty string as an empty control.
std::string TextOf(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}
void SetText(HWND dialog, int id, const char* text) { ::SetDlgItemText(dialog, id, text); }
// Sent rather than posted, so the dialog's OK handler has run by the time this returns. A step
// must therefore read and edit its controls before calling it.
void Ok(HWND dialog) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, IDOK)); }
// Picks an entry of a combo box the way a user's click does: selection, then the notification.
void Choose(HWND dialog, int id, int index) {
  // CB_SETCURSEL raises no CBN_SELCHANGE of its own, so without the second message the dialog's
  // handler for the pick would not run.
  HWND box = ::GetDlgItem(dialog, id);
  ::SendMessage(box, CB_SETCURSEL, index, 0);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box);
}

// Gives the dialogs an application object and a visible parent window to run over. The application
// is declared first, so it outlives the parent and the watch.
struct HyperPropertiesTest : ::testing::Test {
  HyperPropertiesTest() { parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0); }
  ~HyperPropertiesTest() override { parent.DestroyWindow(); }
  CWinApp app{"Merowlind"};
  CWnd parent;
  // With the Cancel ending, a box whose step returns false is cancelled. A dialog that a step
  // fails to close therefore comes back as IDCANCEL and fails the IDOK check.
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
};

TEST_F(HyperPropertiesTest, RuleDialogShowsItsTextsAndHandsBackTheEditedOnes) {
  CHyperHrProperties dialog(&parent);
  dialog.m_width = "80%";
  dialog.m_color = "#FF0000";
  dialog.m_size = "2";
  // The shade is the index of the combo box entry: 1 is shown as "无阴影", and picking entry 0 below
  // brings back 0.
  dialog.m_shade = 1;
  std::string seen;
  modals.step = [&](HWND modal, const std::string& caption, int visit) {
    if (visit > 0) return false;
    seen = caption + "|" + TextOf(modal, IDC_HR_WIDTH) + "|" + TextOf(modal, IDC_HR_COLOR) + "|" +
           TextOf(modal, IDC_HR_SIZE) + "|" + TextOf(modal, IDC_HR_SHADE);
    SetText(modal, IDC_HR_SIZE, "5");
    Choose(modal, IDC_HR_SHADE, 0);
    Ok(modal);
    return true;
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ("分隔符属性|80%|#FF0000|2|无阴影", seen);
  EXPECT_STREQ("5", dialog.m_size);
  EXPECT_EQ(0, dialog.m_shade);
  // A field the step leaves alone must survive the trip into the control and back.
  EXPECT_STREQ("80%", dialog.m_width);
}

TEST_F(HyperPropertiesTest, TableDialogKeepsTheSizeFixedForAnExistingTableAndStoresTheRulesChoice) {
  CHyperTableProperties dialog(&parent);
  dialog.m_rows = "3";
  dialog.m_columns = "2";
  dialog.m_rules = 2;
  dialog.m_width = "300";
  // Both start as TRUE, the opposite of what is expected, so a step that never ran cannot pass for
  // disabled edits.
  BOOL rowsEnabled = TRUE, columnsEnabled = TRUE;
  std::string rules;
  modals.step = [&](HWND modal, const std::string&, int visit) {
    if (visit > 0) return false;
    rowsEnabled = ::IsWindowEnabled(::GetDlgItem(modal, IDC_TABLE_ROWS));
    columnsEnabled = ::IsWindowEnabled(::GetDlgItem(modal, IDC_TABLE_COLUMNS));
    // Rules value 2 shows as the text checked below. The next call selects entry 3 without a
    // notification, so the dialog has to read the combo box itself when OK is pressed.
    rules = TextOf(modal, IDC_TABLE_RULES);
    ::SendDlgItemMessage(modal, IDC_TABLE_RULES, CB_SETCURSEL, 3, 0);
    SetText(modal, IDC_TABLE_BORDER, "1");
    Ok(modal);
    return true;
  };
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_FALSE(rowsEnabled);
  EXPECT_FALSE(columnsEnabled);
  EXPECT_EQ("垂直线和边框", rules);
  EXPECT_EQ(3, dialog.m_rules);
  EXPECT_STREQ("1", dialog.m_borderWidth);
  EXPECT_STREQ("300", dialog.m_width);
  EXPECT_STREQ("3", dialog.m_rows);
}

// The row count typed here must not reach the member after a cancel. The test never sets rows or
// columns, so the two "4" values are the dialog's own defaults.
TEST_F(HyperPropertiesTest, CancelledTableDialogLeavesItsValues) {
  CHyperTableProperties dialog(&parent);
  // With this flag set the size edits are enabled. The test above leaves it alone and finds them
  // disabled.
  dialog.m_sizeEditable = 1;
  BOOL rowsEnabled = FALSE;
  modals.step = [&](HWND modal, const std::string&, int visit) {
    if (visit > 0) return false;
    rowsEnabled = ::IsWindowEnabled(::GetDlgItem(modal, IDC_TABLE_ROWS));
    SetText(modal, IDC_TABLE_ROWS, "9");
    return false;  // the watch cancels
  };
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(rowsEnabled);
  EXPECT_STREQ("4", dialog.m_rows);
  EXPECT_STREQ("4", dialog.m_columns);
}

TEST_F(HyperPropertiesTest, LineSpacingPresetsFillTheLineHeightEdit) {
  struct Case {
    int choice;
    const char* typed;
    const char* expected;
  };
  // Choices 2, 3 and 4 write 1, 1.5 and 2 over whatever stands in the edit, choice 1 empties it,
  // and choice 0 leaves the starting 1.8 alone.
  const Case cases[] = {{2, "", "1"}, {3, "", "1.5"}, {4, "3", "2"}, {1, "3", ""}, {0, "", "1.8"}};
  for (const Case& c : cases) {
    CHyperParagraphProp dialog(&parent);
    dialog.m_lineHeight = "1.8";
    dialog.m_align = 3;
    std::string shownAtStart, shownAfter;
    // 99 is neither an entry's index nor the -1 expected below, so it shows up if the step never
    // reads the list.
    int listSelection = 99;
    modals.step = [&](HWND modal, const std::string&, int visit) {
      if (visit > 0) return false;
      shownAtStart = TextOf(modal, IDC_PARA_LINE_HEIGHT);
      // The comma puts both assignments under the if: edit and member hold the same typed text
      // before the preset is picked.
      if (*c.typed) SetText(modal, IDC_PARA_LINE_HEIGHT, c.typed), dialog.m_lineHeight = c.typed;
      Choose(modal, IDC_PARA_LINE_SPACING, c.choice);
      shownAfter = TextOf(modal, IDC_PARA_LINE_HEIGHT);
      listSelection = (int)::SendDlgItemMessage(modal, IDC_PARA_LINE_SPACING, CB_GETCURSEL, 0, 0);
      Ok(modal);
      return true;
    };
    ASSERT_EQ(IDOK, dialog.DoModal()) << c.choice;
    EXPECT_EQ("1.8", shownAtStart);
    EXPECT_EQ(c.expected, shownAfter) << c.choice;
    // -1 is CB_ERR, no selection. The list works like a menu: each pick changes the edit and the
    // list then drops its selection, choice 0 included.
    EXPECT_EQ(-1, listSelection) << c.choice;
    EXPECT_STREQ(c.expected, dialog.m_lineHeight) << c.choice;
    EXPECT_EQ(3, dialog.m_align);
  }
}

TEST_F(HyperPropertiesTest, ParagraphDialogHandsBackTypedLineHeightAndAlignment) {
  CHyperParagraphProp dialog(&parent);
  dialog.m_spaceBefore = "6px";
  std::string align;
  modals.step = [&](HWND modal, const std::string&, int visit) {
    if (visit > 0) return false;
    align = TextOf(modal, IDC_PARA_ALIGN);
    SetText(modal, IDC_PARA_LINE_HEIGHT, "24px");
    SetText(modal, IDC_PARA_FIRST_INDENT, "2em");
    ::SendDlgItemMessage(modal, IDC_PARA_ALIGN, CB_SETCURSEL, 4, 0);
    Ok(modal);
    return true;
  };
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ("", align) << "alignment -1 selects nothing";
  EXPECT_STREQ("24px", dialog.m_lineHeight);
  EXPECT_STREQ("2em", dialog.m_firstIndent);
  EXPECT_STREQ("6px", dialog.m_spaceBefore);
  EXPECT_EQ(4, dialog.m_align);
}

// Number signs are dropped, other characters that are not hexadecimal digits become 0, and the
// result is cut or filled with zeros on the right to six digits. So "red" gives 0ed and then
// #0ed000, and "g1" gives 01 and then #010000. Text without a single hexadecimal digit gives an
// empty string, and the case of the digits is kept.
TEST(HtmlColorText, NormalizedToSixHexadecimalDigits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"FFF", "#FFF000"}, {"1234567", "#123456"}, {"red", "#0ed000"}, {"xyz", ""}, {"", ""},
      {"#", ""},          {"##aa#bb", "#aabb00"}, {"#CC8855", "#CC8855"}, {"g1", "#010000"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.out, NormalizeHtmlColor(c.in)) << c.in;
}

// The dialog object only carries the values here; it is never run.
TEST_F(HyperPropertiesTest, NewTableHtmlFollowsTheDialog) {
  struct Case {
    const char *rows, *columns, *width, *height, *border, *borderColor, *background, *spacing, *padding;
    int rules;
    const char* start;  // the start tag; "" when nothing is inserted
  };
  // Empty fields and rules -1 leave their attribute out. A plain height of 300 gets px, a width of
  // 150% is held at 100%, and a width of 5 is dropped. The background "xyz" normalizes to nothing,
  // so it adds no bgColor. Zero rows, 101 columns or a row count that is no number produce no
  // table at all.
  const Case cases[] = {
      {"1", "1", "80%", "300", "", "", "", "", "", -1, "<TABLE  style=\"WIDTH: 80%;HEIGHT: 300px;\">"},
      {"1", "1", "150%", "", "", "", "", "", "", -1, "<TABLE  style=\"WIDTH: 100%;\">"},
      {"1", "1", "5", "40PX", "", "", "", "", "", -1, "<TABLE  style=\"HEIGHT: 40px;\">"},
      {"1", "1", "", "", "2", "red", "xyz", "3", "4", 0,
       "<TABLE  cellSpacing=3 cellPadding=4 rules=all border=2 borderColor=#0ed000>"},
      {"1", "1", "", "", "", "", "#AAFFBB", "", "", 3, "<TABLE  rules=none bgColor=#AAFFBB>"},
      {"0", "4", "", "", "", "", "", "", "", 0, ""},
      {"4", "101", "", "", "", "", "", "", "", 0, ""},
      {"abc", "2", "", "", "", "", "", "", "", 0, ""},
  };
  for (const Case& c : cases) {
    CHyperTableProperties dialog(&parent);
    dialog.m_rows = c.rows, dialog.m_columns = c.columns, dialog.m_width = c.width, dialog.m_height = c.height;
    dialog.m_borderWidth = c.border, dialog.m_borderColor = c.borderColor, dialog.m_backgroundColor = c.background;
    dialog.m_cellSpacing = c.spacing, dialog.m_cellPadding = c.padding, dialog.m_rules = c.rules;
    const CString html = MakeNewTableHtml(dialog);
    if (*c.start == 0) {
      EXPECT_TRUE(html.IsEmpty()) << c.rows << "x" << c.columns;
      continue;
    }
    const std::string text = (LPCSTR)html;
    // The start tag ends at the first '>'. If there were none, npos + 1 would wrap to 0 and the
    // empty result would fail the comparison.
    EXPECT_EQ(c.start, text.substr(0, text.find('>') + 1));
  }
}

TEST_F(HyperPropertiesTest, NewTableHasTheAskedRowsOfEmptyParagraphCells) {
  CHyperTableProperties dialog(&parent);
  dialog.m_rows = "3";
  dialog.m_columns = "2";
  // Rules 0 would add rules=all to the start tag; -1 keeps it bare.
  dialog.m_rules = -1;
  std::string expected = "<TABLE >";
  for (int r = 0; r < 3; ++r) {
    expected += "<TR>";
    for (int c = 0; c < 2; ++c) expected += "<TD><P>&nbsp;</P></TD>";
    expected += "</TR>";
  }
  expected += "</TABLE>";
  EXPECT_EQ(expected, std::string((LPCSTR)MakeNewTableHtml(dialog)));
}

}  // namespace
