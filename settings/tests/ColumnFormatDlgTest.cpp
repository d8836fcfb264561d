// The column format dialog and the input box on the headless desktop: the flag bits read back as
// the dialog's choices, a format written into the catalogue and its property file, and the input
// box's refusals.
#include "settings/ColumnFormatDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "settings/DlgPublicInput.h"
#include "settings/tests/DialogFixture.h"
#include "settings/tests/ModalSteps.h"
#include "testing/TempFolder.h"

namespace {

// The type and property combos read the flag word by the first bit set, as in a table.
TEST(ColumnFormatFlags, TypeAndPropertyIndicesReadFromTheFlagBits) {
  struct Case {
    int flags, type, property;
  } cases[] = {
      {0x10000 | 0x100, 0, 0}, {0x20000 | 0x200, 1, 1}, {0x40000 | 0x400, 2, 2},   {0x80000 | 0x800, 3, 3},
      {0x100000 | 0x600, 4, 4}, {0x2000000 | 0xC00, 5, 5}, {0x4000000 | 0xE00, 6, 5}, {0x8000000, 7, 5},
      {0x10000 | 0x40000, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CColumnFormatDlg::TypeIndexOf(c.flags), c.type) << std::hex << c.flags;
    EXPECT_EQ(CColumnFormatDlg::PropertyIndexOf(c.flags), c.property) << std::hex << c.flags;
  }
  // Written back, an index reads as itself.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CColumnFormatDlg::PropertyIndexOf(CColumnFormatDlg::PropertyBits(i)), i);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CColumnFormatDlg::TypeIndexOf(CColumnFormatDlg::TypeBits(i)), i);
}

using ColumnFormatDlgTest = ColumnDialogTest;

// A field shown and changed: the absolute-sort check follows the type, and OK writes the new
// caption, type, property, alignments and width into the entry and the property file.
TEST_F(ColumnFormatDlgTest, OkWritesTheFormatIntoTheCatalogueAndItsFile) {
  BuildColumnCatalogue();
  CColumnFormatDlg dialog(&owner);
  dialog.SetField("股票行情字段", "现价");
  BOOL absEnabledForText = TRUE, absEnabledForFloat = FALSE;
  using Steps = ModalSteps<CColumnFormatDlg>;
  const INT_PTR result = Steps().Run(dialog, {[&](CColumnFormatDlg& d) {
    CString shown;
    d.GetDlgItemText(IDC_COLFMT_CAPTION, shown);
    EXPECT_EQ(shown, "现价");
    d.SendDlgItemMessage(IDC_COLFMT_TYPE, CB_SETCURSEL, 0);
    Steps::Notify(d, IDC_COLFMT_TYPE, CBN_SELCHANGE);
    absEnabledForText = d.GetDlgItem(IDC_COLFMT_ABS_SORT)->IsWindowEnabled();
    d.SendDlgItemMessage(IDC_COLFMT_TYPE, CB_SETCURSEL, 2);
    Steps::Notify(d, IDC_COLFMT_TYPE, CBN_SELCHANGE);
    absEnabledForFloat = d.GetDlgItem(IDC_COLFMT_ABS_SORT)->IsWindowEnabled();
    d.CheckDlgButton(IDC_COLFMT_ABS_SORT, BST_CHECKED);
    d.SendDlgItemMessage(IDC_COLFMT_PROPERTY, CB_SETCURSEL, 4);
    d.CheckRadioButton(IDC_COLFMT_HEAD_LEFT, IDC_COLFMT_HEAD_LEFT + 2, IDC_COLFMT_HEAD_LEFT + 1);
    d.CheckRadioButton(IDC_COLFMT_TEXT_LEFT, IDC_COLFMT_TEXT_LEFT + 2, IDC_COLFMT_TEXT_LEFT + 2);
    d.SetDlgItemText(IDC_COLFMT_WIDTH, "11");
    d.SetDlgItemText(IDC_COLFMT_CAPTION, "最新价");
    Steps::Click(d, IDOK);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(absEnabledForText);
  EXPECT_TRUE(absEnabledForFloat);
  CQvColumnDef* entry = GetColumnDefinition(COLID_LAST);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_caption, "最新价");
  EXPECT_EQ(entry->m_flags & 0x0E1F0000, 0x40000);
  EXPECT_EQ(entry->m_flags & 0xF00, 0x600);
  EXPECT_TRUE(entry->m_flags & 0x800000);
  EXPECT_EQ(entry->m_headFormat & 3, 1);
  EXPECT_EQ(entry->m_cellFormat & 3, 2);
  EXPECT_EQ(entry->m_width, 11);
  CString record;
  ASSERT_TRUE(ReadColumnProperty("股票行情字段", COLID_LAST, record));
  ColumnPropertyRecord fields;
  ASSERT_TRUE(ParseColumnProperty(record, fields));
  EXPECT_EQ(fields.caption, "最新价");
  EXPECT_EQ(fields.flags, entry->m_flags);
}

// The input box refuses an empty text, letters where digits are asked for and a name in use; it
// takes digits with leading zeros.
TEST_F(ColumnFormatDlgTest, TheInputBoxRefusesWhatItCannotTake) {
  CStringArray used;
  used.Add("甲");
  struct Case {
    const char* typed;
    DWORD style;
    const char* refusal;  // null: accepted
  } cases[] = {
      {"", 0, "不允许空字符串"},
      {"12a", ES_NUMBER, "请输入数字"},
      {"甲", 0, "该命名已经存在，请重新输入"},
      {"007", ES_NUMBER, nullptr},
  };
  using Steps = ModalSteps<CDlgPublicInput>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host.asked.clear();
    CDlgPublicInput dialog(&owner);
    dialog.m_usedNames = &used;
    dialog.m_style = c.style;
    const INT_PTR result = Steps().Run(dialog, {[&](CDlgPublicInput& d) {
      d.SetDlgItemText(IDC_PUBLIC_INPUT_EDIT, c.typed);
      Steps::Click(d, IDOK);
    }});
    if (c.refusal) {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(host.asked.size(), 1u);
      EXPECT_EQ(host.asked[0], c.refusal);
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(dialog.m_text, c.typed);
      EXPECT_TRUE(host.asked.empty());
    }
  }
}

}  // namespace
