/*
 * Writes formulas, numeric values, condition groups and whole packs to an archive in memory, then
 * compares the bytes with a hand-built list or loads them into a fresh object. Store and Load wrap
 * the archive, and the same Serialize method serves both directions. Packs are maps from a key to
 * a CExpValue that holds an expression or a condition group. The final test takes the same road
 * through a real file with CompileFile, including a save that fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "formula/ConditionRecords.h"
#include "formula/Expression.h"
#include "formula/Persistence.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"
#include "mfc/Exceptions.h"

namespace {

using Bytes = std::vector<BYTE>;

// The archive may still hold buffered data, so it is closed, and its block ended, before the bytes
// are taken from the stream.
template <class F>
Bytes Store(F write) {
  MemoryStream stream;
  {
    CArchive ar(&stream, CArchive::store);
    write(ar);
    ar.Close();
  }
  return stream.bytes;
}

template <class F>
void Load(const Bytes& bytes, F read) {
  MemoryStream stream;
  stream.bytes = bytes;
  CArchive ar(&stream, CArchive::load);
  read(ar);
}

void Put(Bytes& b, std::initializer_list<int> values) {
  for (int v : values) b.push_back((BYTE)v);
}
// The length goes in front as one byte, so this suits texts shorter than 255 bytes. The caller
// passes it because a text may contain NULs, and it counts bytes, not characters: 均线 takes 4.
void PutText(Bytes& b, const char* text, size_t n) {
  b.push_back((BYTE)n);
  b.insert(b.end(), text, text + n);
}
void PutDouble(Bytes& b, double d) {
  BYTE raw[8];
  std::memcpy(raw, &d, 8);
  b.insert(b.end(), raw, raw + 8);
}

CNumericValue* Numeric(double value, double minimum, double maximum, double step) {
  auto* v = new CNumericValue;
  v->SetValue(value);
  v->SetMinimum(minimum);
  v->SetMaximum(maximum);
  v->SetStep(step);
  return v;
}

// MA2: a moving average of the close with one parameter N.
void MakeFormula(CExpression& f) {
  f.SetName("MA2");
  f.SetKind(FORMULA_KIND_TECH);
  f.SetTexts("均线", "", "");
  // N has to exist before the text that uses it is compiled. The ASSERT below leaves just this
  // helper when it fails; the calling test goes on.
  f.AddParameter("N", Numeric(5, 1, 100, 1));
  ASSERT_EQ(0, f.Compile(CString("MA(C,N)")));
}

class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }
};

TEST_F(PersistenceTest, StoredFormulaArchivesToItsBytes) {
  CExpression f;
  MakeFormula(f);
  Bytes stored = Store([&](CArchive& ar) { f.Serialize(ar); });
  Bytes expected;
  Put(expected, {2, 0, 0, 0, 1});
  PutText(expected, "MA2", 3);
  Put(expected, {0});  // text 5
  PutText(expected, "MA(C,N)\0\0;", 10);  // as held after compiling, with the separator
  PutText(expected, "均线", 4);
  Put(expected, {0, 0, 0});  // notes, wizard text, text 6
  // Two short values, 0 and 64, then the style 16 and the parameter count 1 in four bytes each,
  // low byte first. The parameters follow the count.
  Put(expected, {0, 0, 64, 0, 16, 0, 0, 0, 1, 0, 0, 0});
  PutText(expected, "N", 1);
  // The value 5 comes first, then the maximum 100. Minimum and step are both 1 here and stand on
  // either side of the zero byte, which is the length of the empty description.
  PutDouble(expected, 5);
  PutDouble(expected, 100);
  PutDouble(expected, 1);
  Put(expected, {0});
  PutDouble(expected, 1);
  EXPECT_EQ(expected, stored);
}

TEST_F(PersistenceTest, ReadsBackEqualAndKeepsItsLength) {
  CExpression f;
  MakeFormula(f);
  Bytes first = Store([&](CArchive& ar) { f.Serialize(ar); });
  CExpression g;
  Load(first, [&](CArchive& ar) { g.Serialize(ar); });
  EXPECT_STREQ("MA2", (LPCSTR)g.GetName());
  EXPECT_STREQ("均线", (LPCSTR)g.GetDescription());
  EXPECT_EQ(FORMULA_KIND_TECH, g.GetKind());
  EXPECT_EQ(16u, g.GetStyle());
  EXPECT_EQ(1, g.GetParamCount());
  EXPECT_EQ(5.0, g.GetParameterMap()->LookupValue("N")->GetValue(0));
  // The tree is not part of the archive, so a loaded formula has to be compiled before its root is
  // used. The stored text already ends with its NULs and separator, and compiling it again must
  // not add more of them.
  EXPECT_FALSE(g.IsCompiled());
  EXPECT_EQ(0, g.Compile());
  EXPECT_EQ(OP_CALL, g.GetRoot()->op);
  Bytes second = Store([&](CArchive& ar) { g.Serialize(ar); });
  EXPECT_EQ(first, second);  // no growth from one load and store to the next
}

TEST_F(PersistenceTest, VersionOneResetsTheTwoValues) {
  CExpression f;
  f.SetName("V1");
  Bytes bytes = Store([&](CArchive& ar) { f.Serialize(ar); });
  bytes[0] = 1;
  // This formula has no parameters, so the archive ends with the two short values, the style and a
  // count of zero: 2 + 2 + 4 + 4 = 12 bytes. With the version set to 1, the 9 must be ignored on
  // loading and 0 and 64 take its place.
  bytes[bytes.size() - 12] = 9;  // value A
  CExpression g;
  Load(bytes, [&](CArchive& ar) { g.Serialize(ar); });
  Bytes again = Store([&](CArchive& ar) { g.Serialize(ar); });
  EXPECT_EQ(0, again[again.size() - 12]);
  EXPECT_EQ(64, again[again.size() - 10]);
}

TEST_F(PersistenceTest, UnsetNumbersStoreAsZeroAndReadBack) {
  CNumericValue value;
  value.SetValue(3);
  Bytes bytes = Store([&](CArchive& ar) { value.Serialize(ar); });
  EXPECT_EQ(33u, bytes.size());  // four doubles and an empty description
  CNumericValue copy;
  Load(bytes, [&](CArchive& ar) { copy.Serialize(ar); });
  EXPECT_EQ(3.0, copy.GetValue(0));
  EXPECT_EQ(0.0, copy.GetMaximum());
}

TEST_F(PersistenceTest, TruncatedArchiveThrowsAndLeaksNothing) {
  CExpression f;
  MakeFormula(f);
  Bytes bytes = Store([&](CArchive& ar) { f.Serialize(ar); });
  // The cuts fall inside different fields: 3 bytes end within the four-byte version, 20 bytes end
  // one short of the formula text, which fills bytes 11 to 20, and the last cut halves the final
  // double.
  for (size_t cut : {size_t(3), size_t(20), bytes.size() - 4}) {
    Bytes part(bytes.begin(), bytes.begin() + (long)cut);
    CExpression g;
    bool thrown = false;
    try {
      Load(part, [&](CArchive& ar) { g.Serialize(ar); });
    } catch (CException* e) {
      // MFC exceptions are thrown as pointers, and the handler that ends one must call Delete on
      // it.
      e->Delete();
      thrown = true;
    }
    EXPECT_TRUE(thrown) << cut;
  }
}

TEST_F(PersistenceTest, PacksKeepExpressionsGroupsAndEmptyEntries) {
  CFormulaNameMap map;
  auto* formula = new CExpValue;
  auto* f = new CExpression;
  MakeFormula(*f);
  formula->SetHeldObject(f);
  map.SetAt("1MA2", formula);
  auto* group = new CExpValue;
  auto* conditions = new ConditionGroup;
  conditions->name = "G";
  conditions->items->Add(new ConditionItem);
  group->SetConditionGroup(conditions);
  map.SetAt("5G", group);
  auto* hidden = new CExpValue;
  auto* h = new CExpression;
  h->SetName("H");
  h->AddStyle(0x8000);
  hidden->SetHeldObject(h);
  map.SetAt("H", hidden);

  Bytes pack = Store([&](CArchive& ar) { EXPECT_EQ(1, StoreFormulaPack(ar, &map)); });
  CFormulaNameMap loaded;
  // The key is already taken when the pack loads. The entry from the pack must replace this one,
  // so the map ends with 3 entries and 1MA2 has an expression, which the stale value lacks.
  auto* stale = new CExpValue;
  loaded.SetAt("1MA2", stale);
  Load(pack, [&](CArchive& ar) { EXPECT_EQ(1, LoadFormulaPack(ar, &loaded, nullptr, nullptr, nullptr)); });
  ASSERT_EQ(3, (int)loaded.GetCount());
  auto* ma = static_cast<CExpValue*>(loaded.LookupValue("1MA2"));
  ASSERT_NE(nullptr, ma->GetExpression());
  EXPECT_STREQ("MA2", (LPCSTR)ma->GetExpression()->GetName());
  auto* g = static_cast<CExpValue*>(loaded.LookupValue("5G"));
  ASSERT_NE(nullptr, g->GetConditionGroup());
  EXPECT_EQ(1, (int)g->GetConditionGroup()->items->GetSize());
  EXPECT_EQ(-1.0, g->GetValue(0));
  auto* empty = static_cast<CExpValue*>(loaded.LookupValue("H"));
  EXPECT_STREQ("H", (LPCSTR)empty->GetExpression()->GetName());
  DestroyNameMap(&loaded, FALSE);
  DestroyNameMap(&map, FALSE);

  CFormulaNameMap none;
  Bytes nothing = Store([&](CArchive& ar) { EXPECT_EQ(0, StoreFormulaPack(ar, &none)); });
  EXPECT_TRUE(nothing.empty());
}

TEST_F(PersistenceTest, ConditionGroupArchiveForm) {
  ConditionGroup group;
  group.name = "G";
  auto* item = new ConditionItem;
  item->text = "T";
  item->a = 1, item->d = 2, item->e = 3;
  item->items->Add(new FormulaItemInfo);
  item->items->Add(new FormulaItemInfo);
  group.items->Add(item);
  Bytes bytes = Store([&](CArchive& ar) { group.Serialize(ar); });
  Bytes expected;
  PutText(expected, "G", 1);
  Put(expected, {1, 0, 0, 0});
  PutText(expected, "T", 1);
  // The last four bytes are the number of nested records, 2. Their 11-byte default forms follow
  // one after the other.
  Put(expected, {1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 2, 0, 0, 0});
  for (int i = 0; i < 2; ++i) Put(expected, {0, 0, 0, 0, 0x80, 64, 0, 0, 255, 0, 0});
  EXPECT_EQ(expected, bytes);
  ConditionGroup copy;
  Load(bytes, [&](CArchive& ar) { copy.Serialize(ar); });
  EXPECT_EQ(2, (int)static_cast<ConditionItem*>(copy.items->GetAt(0))->items->GetSize());
}

TEST_F(PersistenceTest, ParameterTexts) {
  CExpression f;
  f.AddParameter("SHORT", Numeric(12, 0, 250, 1));
  f.AddParameter("LONG", Numeric(26.0, 1, 250, 1));
  f.AddParameter("M", Numeric(-2.7, 1, 99.5, 1));
  // The fraction is cut off towards zero, so -2.7 gives -2 and not -3. The value is not forced
  // into its range either: -2 lies below the minimum of 1.
  EXPECT_STREQ("12,26,-2", (LPCSTR)CExpression::GetParamValuesText(&f));
  CStringArray* prompt = CExpression::BuildParamPrompt(&f);
  ASSERT_EQ(4, (int)prompt->GetSize());
  EXPECT_STREQ(" 请设置计算参数：", (LPCSTR)prompt->GetAt(0));
  // A minimum of 0 is left out of the range, which leaves (-250) for 0 to 250.
  EXPECT_STREQ("SHORT:Param#1(-250)", (LPCSTR)prompt->GetAt(1));
  EXPECT_STREQ("LONG:Param#2(1-250)", (LPCSTR)prompt->GetAt(2));
  EXPECT_STREQ("M:Param#3(1-99.5)", (LPCSTR)prompt->GetAt(3));
}

}  // namespace

#include "testing/TempFolder.h"
#include "win32/Paths.h"
#include "foundation/FileRoutines.h"

namespace {

TEST_F(PersistenceTest, PackFileRoundTrip) {
  platform::TempFolder folder;
  const std::string previousTemp = platform::TempFilesFolder();
  platform::SetTempFilesFolder(folder.WindowsPath());
  std::string pack = folder.Windows("CompileFile.exp");
  CFormulaNameMap map;
  // The first argument chooses the direction, 1 to save and 0 to load. An empty map saves nothing,
  // so the load after it finds no pack and also returns 0.
  EXPECT_EQ(0, CExpression::CompileFile(1, &map, nullptr, nullptr, nullptr, pack.c_str(), nullptr, nullptr));
  EXPECT_EQ(0, CExpression::CompileFile(0, &map, nullptr, nullptr, nullptr, pack.c_str(), nullptr, nullptr));
  auto* value = new CExpValue;
  auto* f = new CExpression;
  MakeFormula(*f);
  f->AddStyle(0x1);
  value->SetHeldObject(f);
  map.SetAt(f->GetKeyName(), value);
  ASSERT_EQ(1, CExpression::CompileFile(1, &map, nullptr, nullptr, nullptr, pack.c_str(), nullptr, nullptr));
  CFormulaNameMap loaded;
  // Static so that the callback can count without a capture, since a lambda with captures does not
  // convert to a function pointer. It is reset by hand because a static keeps its value if the
  // test is repeated.
  static int reported;
  reported = 0;
  auto count = [](CValue*, int, int, int kind) { return reported += kind == 43; };
  ASSERT_EQ(1, CExpression::CompileFile(0, &loaded, nullptr, nullptr, nullptr, pack.c_str(), count, nullptr));
  EXPECT_EQ(1, reported);
  ASSERT_NE(nullptr, loaded.LookupValue("1MA2"));
  EXPECT_STREQ("MA2", (LPCSTR)loaded.LookupValue("1MA2")->GetExpression()->GetName());
  EXPECT_NE(nullptr, loaded.LookupValue("1MA2")->GetCompiledExpression());
  DestroyNameMap(&loaded, FALSE);
  // The pack holds the user's formulas: a save that cannot finish (its temporary name taken, as a
  // full disk or a kill would leave it) keeps the old pack byte for byte, and a read-only pack loads.
  const std::string old = folder.Read("CompileFile.exp");
  ASSERT_FALSE(old.empty());
  // A folder under the temporary name keeps the save from creating its file there. The save must
  // then return 0 before it touches the old pack.
  folder.MakeFolder("CompileFile.exp" WHOLE_FILE_TEMP_SUFFIX);
  EXPECT_EQ(0, CExpression::CompileFile(1, &map, nullptr, nullptr, nullptr, pack.c_str(), nullptr, nullptr));
  EXPECT_EQ(folder.Read("CompileFile.exp"), old);
  ASSERT_TRUE(SetFileAttributes(pack.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(1, CExpression::CompileFile(0, &loaded, nullptr, nullptr, nullptr, pack.c_str(), nullptr, nullptr));
  EXPECT_NE(nullptr, loaded.LookupValue("1MA2"));
  SetFileAttributes(pack.c_str(), FILE_ATTRIBUTE_NORMAL);
  DestroyNameMap(&loaded, FALSE);
  DestroyNameMap(&map, FALSE);
  platform::SetTempFilesFolder(previousTemp);
}

}  // namespace
