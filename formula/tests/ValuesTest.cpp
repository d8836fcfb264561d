/*
 * Exercises the formula library's ground layer: blocks from the host allocator, values with their
 * extensions, series and output line buffers, expression trees, name maps and the built-in
 * function table. Plain helpers follow at the end: word and period parsing, condition texts,
 * shared records and the period combo. Tests on the fixture run after FormulaMaps() has been
 * called, because some of them look functions up or compile a formula. The expected numbers also
 * pin down edge cases such as X entries, zero sizes and calls repeated on freed data.
 */
#include <gtest/gtest.h>

#include "formula/Builtins.h"
#include "formula/ConditionRecords.h"
#include <algorithm>
#include "formula/HostMemory.h"
#include "formula/Lexer.h"
#include "formula/Values.h"
#include "mfc/Controls.h"
#include "FormulaTestSupport.h"

namespace {


class ValuesTest : public ::testing::Test {
 protected:
  // Called for its effect alone; BuiltinTable later reads its functions through the same accessor.
  void SetUp() override { FormulaMaps(); }
};

TEST_F(ValuesTest, CountedArraysFromTheHost) {
  auto* values = static_cast<FormulaValue*>(FormulaAlloc(5, FORMULA_MEM_VALUES));
  ASSERT_NE(nullptr, values);
  // CountedArraySize gets nothing but the pointer, so the count of 5 has to travel with the block.
  EXPECT_EQ(5, CountedArraySize(values));
  // Even the last of the five entries is X, so a fresh block is filled with the mark that
  // FirstValidIndex skips, not with zeros.
  EXPECT_EQ(X, values[4].value);
  FormulaValueExt text;
  text.SetText("mark");
  values[1].SetExt(&text, 0);
  // The local lets go of its text before the check below, so the extension in the block must keep
  // "mark" readable by itself.
  text.Release();
  EXPECT_STREQ("mark", (LPCSTR)*values[1].ext->text);
  FormulaFree(values, FORMULA_MEM_VALUES);  // frees the extension with the block
  // A zero or negative count gives null instead of an empty block, and so does the kind 9.
  EXPECT_EQ(nullptr, FormulaAlloc(0, FORMULA_MEM_VALUES));
  EXPECT_EQ(nullptr, FormulaAlloc(-1, FORMULA_MEM_VALUES));
  EXPECT_EQ(nullptr, FormulaAlloc(0, FORMULA_MEM_RAW));
  EXPECT_EQ(nullptr, FormulaAlloc(1, 9));
  CPtrArray blocks;
  // For this kind the first argument is no count but the address of a pointer array, in which the
  // new block is recorded.
  void* block = FormulaAlloc((INT_PTR)&blocks, FORMULA_MEM_BLOCK256);
  EXPECT_EQ(block, blocks[0]);
  FormulaFree(block, FORMULA_MEM_BLOCK256);
  // Here the first argument is the address of a text, and the result is a CString holding it.
  auto* copy = static_cast<CString*>(FormulaAlloc((INT_PTR) "abc", FORMULA_MEM_TEXTCOPY));
  EXPECT_STREQ("abc", (LPCSTR)*copy);
  FormulaFree(copy, FORMULA_MEM_TEXTCOPY);
}

TEST_F(ValuesTest, SeriesFreeAnExtensionOnlyTheyHold) {
  // No other extension alive: the block's own must still be found and freed (the leak check sees it).
  auto* values = static_cast<FormulaValue*>(FormulaAlloc(4, FORMULA_MEM_VALUES));
  ASSERT_NE(nullptr, values);
  // With a null source SetExt still creates an extension here and returns it.
  ASSERT_NE(nullptr, values[3].SetExt(nullptr, 1));
  EXPECT_FALSE(FormulaValueExt::NoneLive());
  FormulaFree(values, FORMULA_MEM_VALUES);
}

TEST_F(ValuesTest, ValuesAndTheirExtensions) {
  FormulaValue v;
  EXPECT_EQ(X, v.value);
  EXPECT_EQ(nullptr, v.ext);
  v.SetExt(nullptr, 1);
  ASSERT_NE(nullptr, v.ext);
  v.ext->SetItemCount(3);
  FormulaValue w(2.0);
  w.Assign(&v);
  ASSERT_NE(nullptr, w.ext);
  // Assign gives w an extension of its own: the pointers differ while the item count of 3 is the
  // same.
  EXPECT_NE(v.ext, w.ext);
  EXPECT_EQ(3, w.ext->count);
  v.FreeExt();
  // The second call finds ext already null; freeing twice has to be harmless.
  v.FreeExt();
  EXPECT_EQ(nullptr, v.ext);
  w.FreeExt();
  EXPECT_EQ(256.0, PowInt(2, 8));
  // A negative exponent gives the reciprocal: 2 to the power -2 is 1/4, or 0.25.
  EXPECT_EQ(0.25, PowInt(2, -2));
  EXPECT_EQ(1.0, PowInt(7, 0));
}

TEST_F(ValuesTest, FirstValidIndex) {
  FormulaValue a[3] = {X, X, 3.0};
  EXPECT_EQ(2, FirstValidIndex(a, 3));
  FormulaValue all[7];
  // Without a valid entry the result is the length itself, here 7, so callers can tell by
  // comparing with the count.
  EXPECT_EQ(7, FirstValidIndex(all, 7));
  // A null array gives 0 whatever the length, so a result of 0 alone does not prove that there is
  // an entry to read.
  EXPECT_EQ(0, FirstValidIndex(nullptr, 7));
  FormulaValue late[9];
  late[8] = 1.0;
  EXPECT_EQ(8, FirstValidIndex(late, 9));
}

TEST_F(ValuesTest, CalcSeriesSizesAndFills) {
  CalcSeries parent(CALC_ONE_BAR);
  parent.index = 4;
  parent.rangeStart = 2;
  parent.rangeEnd = 9;
  // A child takes over the parent's range of 2 to 9 but starts with flags and index at 0.
  CalcSeries child(&parent);
  EXPECT_EQ(0u, child.flags);
  EXPECT_EQ(0, child.index);
  EXPECT_EQ(2, child.rangeStart);
  EXPECT_EQ(9, child.rangeEnd);

  // The unsigned literal keeps this on the flags constructor, since a plain 0 is a null pointer as
  // well.
  CalcSeries s(0u);
  s.SetSize(4, 1.0);
  FormulaValue* data = s.data;
  s.SetSize(4, 2.0);
  EXPECT_EQ(data, s.data);  // same length: refilled in place
  EXPECT_EQ(2.0, s.data[3].value);
  // A head of 0 entries or of the whole length 4 changes nothing: data[0] is still 2.0 afterwards.
  s.FillHead(0, X);
  s.FillHead(4, X);
  EXPECT_EQ(2.0, s.data[0].value);
  // A head of 2 overwrites entries 0 and 1 and leaves entry 2 at 2.0.
  s.FillHead(2, X);
  EXPECT_EQ(X, s.data[1].value);
  EXPECT_EQ(2.0, s.data[2].value);
  s.SetSize(0, 0.0);
  EXPECT_EQ(nullptr, s.data);

  FormulaValue borrowed[2];
  // The borrowed array lives on the stack, so handing it to the heap would corrupt memory.
  s.Borrow(borrowed, 2);
  s.Free();  // must not free the borrowed array
  EXPECT_EQ(nullptr, s.data);
  // The borrowed mark outlives Free, although the pointer is gone.
  EXPECT_TRUE(s.TestFlag(CALC_BORROWED));
}

TEST_F(ValuesTest, FormulaSeriesResize) {
  FormulaSeries series;
  series.Resize(3, 0, FALSE);
  series.data[0] = 1.0;
  series.Resize(3, 3, TRUE);
  EXPECT_EQ(X, series.data[0].value);  // same count: refilled
  series.data[1] = 5.0;
  // Growing from 3 to 6 keeps the old entries, so the 5.0 survives, unlike the refill at an
  // unchanged count.
  series.Resize(6, 3, TRUE);
  EXPECT_EQ(5.0, series.data[1].value);
  EXPECT_EQ(6, series.count);
  EXPECT_EQ(nullptr, series.Resize(0, 6, TRUE));
  EXPECT_TRUE(series.IsNull());
}

TEST_F(ValuesTest, ArgumentHolder) {
  PtrArrayHolder holder;
  EXPECT_EQ(0, holder.GetCount());
  EXPECT_EQ(nullptr, holder.GetAt(0));
  // Locals are enough here because the holder stores the addresses without freeing what they point
  // to.
  int a, b;
  holder.Add(&a);
  // A null pointer is not stored, which is why three calls leave a count of 2.
  holder.Add(nullptr);
  holder.InsertAt(0, &b);
  EXPECT_EQ(2, holder.GetCount());
  EXPECT_EQ(&b, holder.GetAt(0));
  EXPECT_EQ(nullptr, holder.GetAt(-1));
  EXPECT_EQ(nullptr, holder.GetAt(2));
}

TEST_F(ValuesTest, OutputLines) {
  FormulaLine line;
  line.SetSize(500, 0);
  // The capacity is the asked 500 plus 1000 spare entries, and the spare ones are X too.
  EXPECT_EQ(1500, line.capacity);
  EXPECT_EQ(500, line.count);
  EXPECT_EQ(X, line.values[1499].value);
  FormulaValue* values = line.values;
  // 800 fits in the capacity of 1500, so the block must not move.
  line.SetSize(800, 500);
  EXPECT_EQ(values, line.values);
  EXPECT_EQ(800, line.count);
  line.values[0] = 12.9;
  line.values[1] = -3.7;
  // GetAt cuts towards zero: 12.9 becomes 12 and -3.7 becomes -3. Entry 2 was given no number and
  // reads as 0.
  EXPECT_EQ(12, line.GetAt(0));
  EXPECT_EQ(-3, line.GetAt(1));
  EXPECT_EQ(0, line.GetAt(2));
  // Without a format text a number gets three decimals, and X gives an empty text.
  EXPECT_STREQ("5.000", (LPCSTR)line.FormatValue(5.0));
  EXPECT_STREQ("", (LPCSTR)line.FormatValue(X));
  line.SetText("%d");
  EXPECT_STREQ("5", (LPCSTR)line.FormatValue(5.0));
  line.SetText("%.2f");
  EXPECT_STREQ("5.00", (LPCSTR)line.FormatValue(5.0));
  line.SetText("%s%s");  // formats come from formula texts; these read nothing
  EXPECT_STREQ("5.000", (LPCSTR)line.FormatValue(5.0));
  // The doubled percent sign takes no argument, so this format still has a single conversion and
  // is accepted.
  line.SetText("%d%%");
  EXPECT_STREQ("5%", (LPCSTR)line.FormatValue(5.0));
}

TEST_F(ValuesTest, OutputLinesTakeNumbersAsTheyAreSized) {
  const FormulaValue numbers[3] = {1.5, X, -2.0};
  FormulaLine line;
  line.SetSize(3, 0, numbers);
  ASSERT_EQ(1003, line.capacity);
  EXPECT_EQ(3, line.count);
  const double expected[] = {1.5, X, -2.0, X};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], line.values[i].value) << i;
  EXPECT_EQ(X, line.values[1002].value);
  // The source starts at the second number, so the line now reads X and -2.0.
  line.SetSize(2, 3, numbers + 1);  // within the capacity: same block, new numbers
  EXPECT_EQ(2, line.count);
  EXPECT_EQ(X, line.values[0].value);
  EXPECT_EQ(-2.0, line.values[1].value);
}

TEST_F(ValuesTest, TreesCloneWithoutOwningObjects) {
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("MA(C,5)")));
  ExpNode* copy = f.CloneRoot();
  EXPECT_EQ(f.GetRoot()->object, copy->object);
  // The clone shares the call record but lacks the owning flag, so freeing the clone must leave
  // the record alone. The argument count of 2 read after FreeTree shows that it does.
  EXPECT_EQ(0, copy->flags & NODE_OWNS_CALL);
  EXPECT_NE(0, f.GetRoot()->flags & NODE_OWNS_CALL);
  FreeTree(copy);
  EXPECT_EQ(2, static_cast<FunctionCallRecord*>(f.GetRoot()->object)->args->GetCount());
}

TEST_F(ValuesTest, FormulaKeysAndLookups) {
  CExpression f;
  f.SetName("KDJ");
  EXPECT_STREQ("KDJ", (LPCSTR)f.GetKeyName());
  f.SetKind(FORMULA_KIND_EXPLORER);
  // The explorer kind puts a "3" in front of the name, which lets formulas of different kinds
  // share one name in a map.
  EXPECT_STREQ("3KDJ", (LPCSTR)f.GetKeyName());
  CFormulaNameMap map;
  auto* system = new CExpValue;
  auto* explorer = new CExpValue;
  map.SetAt("2KDJ", system);
  map.SetAt("3KDJ", explorer);
  // With both kinds present the system formula is found before the explorer one.
  EXPECT_EQ(system, map.LookupAnyKind("KDJ"));
  // Removal takes the value out of the map without deleting it, so the test deletes system itself.
  EXPECT_TRUE(map.RemoveByKind("KDJ", FORMULA_KIND_SYSTEM));
  EXPECT_EQ(explorer, map.LookupAnyKind("KDJ"));
  delete system;
  DestroyNameMap(&map, FALSE);
}

TEST_F(ValuesTest, AttributeParametersKeepSourceOrderReversed) {
  CExpValue value;
  value.AddParameter(new CNumericValue);
  value.AddParameter(new CNumericValue);
  value.AddParameter(new CNumericValue);
  CFormulaNameMap* params = value.GetParameterMap();
  CPtrList* order = params->GetOrderList();
  std::vector<std::string> keys;
  // Unnamed parameters are numbered from PARAM0 as they are added, while the order list runs from
  // the newest to the oldest.
  for (POSITION pos = order->GetHeadPosition(); pos;)
    keys.push_back((LPCSTR)params->FindKeyOf(static_cast<CObject*>(order->GetNext(pos))));
  EXPECT_EQ((std::vector<std::string>{"PARAM2", "PARAM1", "PARAM0"}), keys);
  CExpValue group;
  group.SetConditionGroup(new ConditionGroup);
  EXPECT_EQ(-1.0, group.GetValue(0));
}

TEST_F(ValuesTest, BuiltinTable) {
  int rows = 0;
  const BuiltinEntry* table = GetBuiltinTable(&rows);
  int names = 0;
  // One row can carry several names joined by '=', so a row counts its separators plus one; 177
  // rows give 188 names.
  for (int i = 0; i < rows; ++i) names += 1 + (int)std::count(table[i].names, table[i].names + std::strlen(table[i].names), '=');
  EXPECT_EQ(177, rows);
  EXPECT_EQ(188, names);
  auto* bk = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue("BK_NUM"));
  ASSERT_NE(nullptr, bk);
  EXPECT_EQ(0xFFFF, bk->GetId());
  EXPECT_EQ(0, bk->GetFamily());
  auto* ma = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue("MA"));
  EXPECT_EQ(3, ma->GetFamily());
  CString text;
  // With arguments the result is the name's length plus 2, just past the bracket and blank: 4 for
  // MA, 5 for SMA.
  EXPECT_EQ(4, ma->BuildInsertText(text));
  EXPECT_STREQ("MA( , )", (LPCSTR)text);
  auto* sma = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue("SMA"));
  EXPECT_EQ(5, sma->BuildInsertText(text));
  EXPECT_STREQ("SMA( , , )", (LPCSTR)text);
  auto* abs = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue("ABS"));
  abs->BuildInsertText(text);
  EXPECT_STREQ("ABS(  )", (LPCSTR)text);
  auto* close = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue("CLOSE"));
  // CLOSE takes no arguments and gets no brackets; the result is its five letters plus 1.
  EXPECT_EQ(6, close->BuildInsertText(text));
  EXPECT_STREQ("CLOSE", (LPCSTR)text);
}

TEST(LexerTest, WordsPeriodsAndTexts) {
  // Full-width letters, digits and the Chinese full stop become single ASCII characters, and small
  // letters become capitals.
  EXPECT_STREQ("ABC12.", (LPCSTR)NormalizeWord("aＢc１２。"));
  EXPECT_EQ(7, GetPeriodOfKeyword("week"));
  EXPECT_EQ(9, GetPeriodOfKeyword("MIN3"));
  EXPECT_TRUE(IsPeriodKeyword("Min15"));
  EXPECT_EQ(6, FindPeriodName("日线"));
  // An unknown name falls back to 6, the number of the daily period, so a 6 does not prove a
  // match.
  EXPECT_EQ(6, FindPeriodName("unknown"));
  EXPECT_EQ(1, FindPeriodName("1分钟线"));
  int index = 0;
  EXPECT_STREQ("多日线", (LPCSTR)GetPeriodName(9, &index));
  EXPECT_EQ(8, index);

  // The text takes four bytes: 1, 2 and 1. A length of 3 ends after the Chinese character; a
  // length of 2 would cut it in half and is moved up to 3.
  for (int n : {3, 2}) {
    int length = n;
    CString rest;
    CString head = ParseDelimitedFields("a中b", &length, &rest);
    EXPECT_STREQ("a中", (LPCSTR)head) << n;
    EXPECT_EQ(3, length);
    EXPECT_STREQ("b", (LPCSTR)rest);
  }
  // A full-width semicolon already counts as a separator, so nothing is added.
  CString source = "A:C；";
  EnsureTrailingSeparator(source);
  EXPECT_STREQ("A:C；", (LPCSTR)source);
  source = "MA(C,5)";
  EnsureTrailingSeparator(source);
  EXPECT_STREQ("MA(C,5);", (LPCSTR)source);
  // Empty tokens are dropped, and the new separator follows the last token too.
  EXPECT_STREQ("a-b-", (LPCSTR)JoinTokens(",a,,b", ",", "-"));
}

}  // namespace

namespace {
// Stored numbers such as "1.500000" lose their trailing zeros in the text. For codes 6 and 7 the
// first text is the count of periods and the second the level; code 8 gives an empty text.
TEST(DescribeConditionTest, OperatorsAndNumbers) {
  const struct {
    BYTE op;
    const char* first;
    const char* second;
    const char* text;
  } cases[] = {{0, "5.000000", "", "大于5"},       {3, "1.500000", "2.000000", "介于1.5与2之间"},
               {4, "10.000000", "", "上穿10"},     {6, "3", "20.000000", "3周期后上穿20"},
               {7, "2", "0.500000", "2周期后下破0.5"}, {8, "1", "1", ""}};
  for (const auto& c : cases) {
    ByteTwoTexts condition;
    condition.mark = c.op;
    condition.first = c.first;
    condition.second = c.second;
    EXPECT_STREQ(c.text, (LPCSTR)DescribeCondition(&condition)) << (int)c.op;
  }
}
}  // namespace

#include "formula/SharedRecords.h"

namespace {
// A pair is valid when the ids match, the id is not -1 and the value is neither of the two marks.
// Zero is a real value, and -1 is refused even when both sides agree on it.
TEST(SharedRecordsTest, ValuePairsHoldOnlyRealValues) {
  const struct {
    int id;
    double value;
    int wanted;
    bool valid;
  } cases[] = {{3, 1.5, 3, true},        {3, 1.5, 4, false},           {-1, 1.5, -1, false},
               {3, FORMULA_INVALID, 3, false}, {3, FORMULA_LOWMARK, 3, false}, {3, 0.0, 3, true}};
  for (const auto& c : cases) {
    ValuePair pair{c.id, c.value};
    EXPECT_EQ(c.valid, pair.IsValidFor(c.wanted)) << c.id << " " << c.value;
  }
  EXPECT_FALSE(ValuePair().IsValidFor(-1));
  EXPECT_EQ(0x1000, MarketCategory(0x1201));
  EXPECT_EQ(0x1200, MarketWithoutKind(0x1201));
}
// The period combo's position is the period number less one, so a pick reads back as its period;
// a combo that has no window yet (or any more) is left alone.
TEST(PeriodComboTest, PositionsReadBackAsTheirPeriods) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300),
                              nullptr, 0));
  CComboBox combo;
  // The combo object has no window at this point, so this call must add nothing; the count of 9
  // below would reveal a double fill.
  FillPeriodCombo(&combo);
  FillPeriodCombo(nullptr);
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 120, 200), &parent, 77));
  FillPeriodCombo(&combo);
  ASSERT_EQ(9, combo.GetCount());
  const char* const expected[] = {"1分钟线", "5分钟线", "15分钟线", "30分钟线", "60分钟线",
                                  "日线",    "周线",    "月线",     "多日线"};
  for (int i = 0; i < 9; ++i) {
    CString text;
    combo.GetLBText(i, text);
    EXPECT_STREQ(expected[i], (LPCSTR)text) << i;
    EXPECT_EQ(i + 1, FindPeriodName(text)) << i;
  }
  // Destroying the parent takes the child combo's window with it, so the next call meets an object
  // without a window.
  parent.DestroyWindow();
  FillPeriodCombo(&combo);
}

}  // namespace
