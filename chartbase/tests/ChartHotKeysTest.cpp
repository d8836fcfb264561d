/*
 * Exercises the hot key tables from default actions through key parsing and dispatch to saving and
 * loading template files. The tables are process-wide, so the fixture clears them before and after
 * each of its tests. A fake list view and a fake target record what the code under test sends
 * them, and a temporary folder holds the template files. The file tests rely on one rule above the
 * others: a load that fails must leave the current keys as they were.
 */
#include "chartbase/ChartHotKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

// Keeps rows in memory in place of a window. It reports that it has a window, so code that asks
// first will go on to fill it.
class ListView : public CHotKeyListView {
 public:
  BOOL HasWindow() override { return TRUE; }
  int GetItemCount() override { return (int)rows.size(); }
  int InsertItem(const CString& text, HotKeyAction* data) override {
    rows.push_back({std::string(text), "", "", data});
    return (int)rows.size() - 1;
  }
  void SetItemText(int item, int column, const CString& text) override {
    (column == 1 ? rows[item].key : rows[item].wizard) = std::string(text);
  }
  HotKeyAction* GetItemData(int item) override { return rows[item].data; }
  struct Row {
    std::string name, key, wizard;
    HotKeyAction* data;
  };
  std::vector<Row> rows;
};

// Logs the arguments in the order the handler receives them and returns 10 plus the action code,
// so a result such as 16 shows that handler 6 ran.
class Target : public CHotKeyTarget {
 public:
  int OnHotKeyAction0(INT_PTR c, INT_PTR z) override { return calls.push_back({0, c, z, 0}), 10; }
  int OnHotKeyAction6(INT_PTR c, INT_PTR a, INT_PTR b) override { return calls.push_back({6, c, a, b}), 16; }
  int OnHotKeyAction8(INT_PTR c) override { return calls.push_back({8, c, 0, 0}), 18; }
  struct Call {
    int code;
    INT_PTR x, y, z;
  };
  std::vector<Call> calls;
};

class ChartHotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramDirCaches();
    ClearHotKeys();
  }
  void TearDown() override {
    ClearHotKeys();
    ResetProgramDirCaches();
  }
  platform::TempFolder folder;
};

TEST_F(ChartHotKeysTest, DefaultActionsAreListedOnceAndShownEachTime) {
  ListView view;
  BuildDefaultHotKeyActions(&view);
  ASSERT_EQ(view.rows.size(), 9u);
  EXPECT_EQ(view.rows[0].name, std::string(CString("成交明细")));
  EXPECT_EQ(view.rows[8].name, std::string(CString("个股资料")));
  for (auto& r : view.rows) {
    EXPECT_EQ(r.key, "");
    EXPECT_EQ(r.wizard, "");
  }
  BuildDefaultHotKeyActions(&view);
  EXPECT_EQ(view.rows.size(), 18u);
  // The second call shows the nine actions again, giving 18 rows, but must not add them to the
  // shared array again.
  EXPECT_EQ(GetHotKeyActions().GetSize(), 9);
}

TEST_F(ChartHotKeysTest, KeyTextsParseAndFormat) {
  ChartHotKey k{};
  k.ParseText("ctrl+shift+f12");
  // Both modifier bits are set together, and the lower-case names come back capitalised when
  // formatted.
  EXPECT_EQ(k.wModifiers, 0x0C);
  EXPECT_EQ(k.wKey, 0x7B);
  EXPECT_STREQ(CChartHotKeyMap::FormatKeyText(k), "Ctrl+Shift+F12");
  k.ParseText("");
  EXPECT_EQ(k.wModifiers, 0);
  EXPECT_EQ(k.wKey, 0);
  struct Case {
    UINT code;
    const char* text;
  } cases[] = {{0x65, "5"}, {0x72, "F3"}, {0x60, ""}, {0x41, "A"}, {0x39, "9"}, {0x7B, "F12"}};
  for (auto& c : cases) EXPECT_STREQ(KeyCodeToName(c.code), c.text) << c.code;
  // A letter gives its own character code, so "a" is 0x61 and not the key code 0x41 that is named
  // "A" above.
  EXPECT_EQ(KeyNameToCode("a"), 0x61u);
  EXPECT_EQ(KeyNameToCode("f1"), 0x70u);
}

TEST_F(ChartHotKeysTest, BoundKeysRunTheirActionWithTheirArguments) {
  Target t;
  SetKeyBinding(0, 0x70, 6);
  EXPECT_EQ(t.OnChartHotKey(0x70, 1, 2, 3), 16);
  ASSERT_EQ(t.calls.size(), 1u);
  // The last argument of the key call reaches the handler first: 1, 2, 3 arrive as 3, 1, 2.
  EXPECT_EQ(t.calls[0].x, 3);
  EXPECT_EQ(t.calls[0].y, 1);
  EXPECT_EQ(t.calls[0].z, 2);
  EXPECT_EQ(t.OnChartHotKey(0x71, 1, 2, 3), HOTKEY_NOT_HANDLED);
  EXPECT_EQ(RunHotKeyAction(0, &t, 0, 1, 2, 3), 10);
  EXPECT_EQ(t.calls.back().y, 0);
  EXPECT_EQ(RunHotKeyAction(16, &t, 0, 0, 0, 0), HOTKEY_NOT_HANDLED);
  EXPECT_EQ(RunHotKeyAction(8, nullptr, 0, 0, 0, 0), HOTKEY_NOT_HANDLED);
  SetKeyBinding(0, 0x70, 8);  // overwritten in place
  EXPECT_EQ(t.OnChartHotKey(0x70, 0, 0, 5), 18);
}

TEST_F(ChartHotKeysTest, TemplateRoundTripsAndFirstDuplicateWins) {
  ListView view;
  BuildDefaultHotKeyActions(&view);
  GetHotKeyActions()[0]->strWizardText = "CJMX";
  GetHotKeyActions()[0]->key = ChartHotKey{HOTKEY_CTRL, 0x74};
  ApplyHotKeyList(&view);
  std::string path = folder.Windows("keys.tmpl");
  // Mode 0 writes the tables to the file and mode 1 loads them. Clearing in between proves that
  // what is found afterwards came from the file.
  ASSERT_EQ(ApplyHotKeyTemplate(path.c_str(), 0), 1);
  ClearHotKeys();
  ASSERT_EQ(ApplyHotKeyTemplate(path.c_str(), 1), 1);
  EXPECT_EQ(GetHotKeyActions().GetSize(), 9);
  EXPECT_STREQ(GetHotKeyActions()[0]->strWizardText, "CJMX");
  int* code = nullptr;
  ASSERT_TRUE(GetChartHotKeyMap().Lookup("CJMX", code));
  EXPECT_EQ(*code, 0);
  // The lookup code holds the key in its high word and the modifiers in its low word.
  ASSERT_TRUE(GetHotKeyCodeMap().Lookup((0x74u << 16) | HOTKEY_CTRL, code));
  EXPECT_EQ(*code, 0);

  // Two entries of one key in a file: the first keeps it.
  std::string bytes = folder.Read("keys.tmpl");
  std::string tail = bytes.substr(bytes.size() - 12);  // k = 1, then the entry
  int two = 2;
  // Builds a count of 2, the original eight-byte entry, then the same key again with action 7. The
  // lookup must still give action 0.
  std::string doubled = bytes.substr(0, bytes.size() - 12) + std::string((char*)&two, 4) + tail.substr(4) +
                        tail.substr(4, 4) + std::string("\x07\0\0\0", 4);
  folder.Write("twice.tmpl", doubled);
  ASSERT_EQ(ApplyHotKeyTemplate(folder.Windows("twice.tmpl").c_str(), 1), 1);
  ASSERT_TRUE(GetHotKeyCodeMap().Lookup((0x74u << 16) | HOTKEY_CTRL, code));
  EXPECT_EQ(*code, 0);
}

TEST_F(ChartHotKeysTest, DamagedTemplateIsRefusedKeptOnDiskAndTheKeysStay) {
  SetWizardText("KEEP", 4);
  SetKeyBinding(0, 0x71, 4);
  ASSERT_EQ(ApplyHotKeyTemplate(folder.Windows("good.tmpl").c_str(), 0), 1);
  std::string good = folder.Read("good.tmpl");
  // The cuts cover an empty file, a few leading bytes, the middle, and a file short of a single
  // byte. KEEP must survive each of them, so a loader cannot clear the tables before it has read
  // the whole file.
  for (size_t cut : {size_t(0), size_t(3), size_t(17), good.size() / 2, good.size() - 1}) {
    folder.Write("bad.tmpl", good.substr(0, cut));
    EXPECT_EQ(ApplyHotKeyTemplate(folder.Windows("bad.tmpl").c_str(), 1), 0) << cut;
    EXPECT_TRUE(folder.Exists("bad.tmpl"));
    int* code = nullptr;
    EXPECT_TRUE(GetChartHotKeyMap().Lookup("KEEP", code)) << cut;
  }
  std::string huge = good;
  // Bytes 16 to 19 become 0x7FFFFFFF in little-endian order, which must be refused by checking the
  // count and not by trying to allocate for it.
  huge[16] = '\xFF';
  huge[17] = '\xFF';
  huge[18] = '\xFF';
  huge[19] = '\x7F';  // an action count no file could hold
  folder.Write("bad.tmpl", huge);
  EXPECT_EQ(ApplyHotKeyTemplate(folder.Windows("bad.tmpl").c_str(), 1), 0);
  EXPECT_TRUE(folder.Exists("Setting/runlog.dat"));
}

TEST_F(ChartHotKeysTest, RandomBytesNeverLoadHalfATemplate) {
  SetWizardText("KEEP", 4);
  ASSERT_EQ(ApplyHotKeyTemplate(folder.Windows("good.tmpl").c_str(), 0), 1);
  std::string good = folder.Read("good.tmpl");
  // A fixed seed makes the 300 rounds repeatable, so a failing pattern of damaged bytes comes back
  // on the next run.
  unsigned seed = 11;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245 + 12345;
      bytes[(seed >> 8) % bytes.size()] = (char)(seed >> 16);
    }
    folder.Write("noise.tmpl", bytes);
    if (ApplyHotKeyTemplate(folder.Windows("noise.tmpl").c_str(), 1) == 0) {
      int* code = nullptr;
      EXPECT_TRUE(GetChartHotKeyMap().Lookup("KEEP", code));
    } else {
      // Some damage still leaves a loadable file, whose contents then replace the tables. KEEP is
      // put back so that the next refused round has something to check.
      ClearHotKeys();
      SetWizardText("KEEP", 4);
    }
  }
}

TEST_F(ChartHotKeysTest, ReadOnlyTargetIsReportedAndLeftAlone) {
  folder.Write("ro.tmpl", "old");
  chmod(folder.Linux("ro.tmpl").c_str(), 0444);
  SetWizardText("X", 1);
  EXPECT_EQ(ApplyHotKeyTemplate(folder.Windows("ro.tmpl").c_str(), 0), 0);
  EXPECT_EQ(folder.Read("ro.tmpl"), "old");
  EXPECT_EQ(ApplyHotKeyTemplate(folder.Windows("missing.tmpl").c_str(), 1), 0);
}

// The tables own their entries: a table that goes frees what it holds (the leak check of the
// sanitizer build sees any entry left behind).
TEST(ChartHotKeyTables, ATableThatGoesTakesItsEntriesWithIt) {
  {
    CHotKeyCodeMap codes;
    codes.SetAt(0x10041, new int(7));
    codes.SetAt(0x10042, new int(8));
    CChartHotKeyMap texts;
    texts.SetAt("60", new int(3));
    CHotKeyActionArray actions;
    // Nothing here deletes the entries, so the containers have to do it when the block ends.
    actions.Add(new HotKeyAction{4, "K", "KX", {0, 'K'}});
    EXPECT_EQ(codes.GetCount(), 2);
    EXPECT_EQ(texts.GetCount(), 1);
    EXPECT_EQ(actions.GetSize(), 1);
  }
  // The process-wide tables may be cleared and refilled as before.
  ClearHotKeys();
  SetWizardText("KEEP", 4);
  int* code = nullptr;
  ASSERT_TRUE(GetChartHotKeyMap().Lookup("KEEP", code));
  EXPECT_EQ(*code, 4);
  ClearHotKeys();
}

}  // namespace
