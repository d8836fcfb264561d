/*
 * Checks the table of shared objects that formulas work with, the lookup of formulas by name and
 * kind, and the order list of a named item map. Building the table needs an image strip, so a
 * small bitmap is served through the resource lookup. Name maps and public data are shared by the
 * whole program, so each test takes out what it put in, and the global maps are put back as they
 * were.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chartbase/CommonIndicators.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "mfc/ImageList.h"
#include "win32/Resources.h"

namespace {

// Two 16-pixel images in a 24-bit bitmap, served as the program's shared image strip.
std::vector<BYTE>& StripBytes() {
  // Built once and kept for the whole run, so the pointer StripLookup gives out stays valid. A
  // 24-bit bitmap has no palette, so the pixels follow the header directly. A row is 32 * 3 = 96
  // bytes, already a multiple of four, and needs no padding.
  static std::vector<BYTE> bytes = [] {
    BITMAPINFOHEADER head = {};
    head.biSize = sizeof(head);
    head.biWidth = 32;
    head.biHeight = 16;
    head.biPlanes = 1;
    head.biBitCount = 24;
    std::vector<BYTE> data((const BYTE*)&head, (const BYTE*)&head + sizeof(head));
    data.resize(data.size() + 32 * 3 * 16, 0x40);
    return data;
  }();
  return bytes;
}

bool StripLookup(HINSTANCE, LPCSTR name, const void** data, size_t* size) {
  // The name is an integer id made into a pointer, so it is compared as a number and must not be
  // read as text.
  if ((UINT_PTR)name != IDB_SHARED_IMAGES) return false;
  *data = StripBytes().data();
  *size = StripBytes().size();
  return true;
}

void RegisterImageStrip() { platform::SetBitmapResourceLookup(&StripLookup); }

}  // namespace

TEST(FormulaEnvironment, BuiltOnceWithMapsCommandSourceColoursImagesAndExtras) {
  RegisterImageStrip();
  HIMAGELIST probe = ImageList_LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_SHARED_IMAGES), 16, 0, RGB(0, 128, 128));
  // Without a loadable strip the image entry could not be checked, so the test is skipped instead
  // of failing.
  if (probe == nullptr) GTEST_SKIP() << "the layer cannot load the registered strip";
  ImageList_Destroy(probe);

  CPublicData* settings = GetPublicData();
  EXPECT_EQ(FindFormula("MACD", FORMULA_KIND_TECH), nullptr);  // before the environment exists
  int a = 1, b = 2, c = 3, d = 4;
  // The null ends the list of extras. The 11 entries are the name maps at 0 to 2, then command,
  // data source, colours and images up to 6, and the four extras at 7 to 10.
  ASSERT_EQ(BuildFormulaEnvironment(settings, &a, &b, &c, &d, nullptr), 11);
  CPtrArray& environment = settings->GetFormulaEnvironment();
  EXPECT_EQ(environment[0], settings->GetNameMap(0));
  EXPECT_EQ(environment[2], settings->GetNameMap(2));
  EXPECT_EQ(environment[3], GetCommonIndicatorCommand());
  EXPECT_EQ(environment[4], settings->GetDataSource());
  EXPECT_EQ(environment[5], settings->GetIndicatorLineColors());
  ASSERT_NE(settings->GetImageList(), nullptr);
  EXPECT_EQ(environment[6], settings->GetImageList());
  EXPECT_EQ(environment[10], &d);
  int other = 5;
  // A second call answers the same count but keeps the table: entry 7 is still the first extra,
  // not the new one.
  EXPECT_EQ(BuildFormulaEnvironment(settings, &other, nullptr), 11);
  EXPECT_EQ(environment[7], &a);

  auto* value = new CExpValue;
  auto* formula = new CExpression;
  formula->SetName("MACD");
  formula->SetKind(FORMULA_KIND_TECH);
  formula->SetSource("DIF:1+2;");
  value->SetHeldObject(formula);
  settings->GetNameMap(0)->SetAt(formula->GetKeyName(), value);
  // The lookup ignores case but not kind, as the explorer lookup below shows.
  EXPECT_EQ(FindFormula("macd", FORMULA_KIND_TECH), formula);
  EXPECT_EQ(FindFormulaObject("macd", FORMULA_KIND_TECH), formula->GetVariableMap());
  EXPECT_EQ(FindFormula("MACD", FORMULA_KIND_EXPLORER), nullptr);
  EXPECT_EQ(FindFormula("KDJ", FORMULA_KIND_TECH), nullptr);
  // The map belongs to the shared settings, so the formula is removed or a later test would find
  // it.
  DestroyNameMap(settings->GetNameMap(0), FALSE);
  platform::SetBitmapResourceLookup(nullptr);
}

// The formula library may start before the charts' maps exist and keep the store in its own map:
// formulas are found there too, the charts' map first.
TEST(FormulaEnvironment, FormulasOfTheLibrarysOwnMapAreFoundAfterTheChartsMap) {
  CFormulaNameMap library;
  auto add = [](CFormulaNameMap* map, const char* name, const char* source) {
    auto* value = new CExpValue;
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->SetKind(FORMULA_KIND_TECH);
    formula->SetSource(source);
    value->SetHeldObject(formula);
    map->SetAt(formula->GetKeyName(), value);
    return formula;
  };
  CExpression* kdj = add(&library, "KDJ", "K:1;");
  CExpression* libraryMacd = add(&library, "MACD", "DIF:2;");
  // Kept so the global map can be put back at the end. The array passed to the setter has the
  // formula map as its first entry.
  CFormulaNameMap* before = GetGlobalFormulaMap();
  CPtrArray maps;
  maps.Add(&library);
  SetGlobalNameMaps(&maps);
  EXPECT_EQ(FindFormula("kdj", FORMULA_KIND_TECH), kdj);
  EXPECT_EQ(FindFormula("KDJ", FORMULA_KIND_EXPLORER), nullptr);
  EXPECT_EQ(FindFormula("NOSUCH", FORMULA_KIND_TECH), nullptr);
  // The charts' map exists only if the environment has been built, which depends on the tests run
  // before. Both cases are valid: with the map its own MACD wins, without it the library's is
  // found.
  if (CFormulaNameMap* charts = GetPublicData()->GetNameMap(0)) {
    CExpression* chartsMacd = add(charts, "MACD", "DIF:1;");
    EXPECT_EQ(FindFormula("MACD", FORMULA_KIND_TECH), chartsMacd);
    DestroyNameMap(charts, FALSE);
  } else {
    EXPECT_EQ(FindFormula("MACD", FORMULA_KIND_TECH), libraryMacd);
  }
  CPtrArray restore;
  restore.Add(before);
  SetGlobalNameMaps(&restore);
  // The library map is a local, so the global maps are switched back first and only then are its
  // contents destroyed.
  DestroyNameMap(&library, FALSE);
}

TEST(NamedItemMapOrder, ReplacingKeepsTheOldValueAlive) {
  CNamedItemMap map;
  CExpValue first, second, third;
  map.SetAtKeepOld("A", &first);
  map.SetAtKeepOld("B", &second);
  // Replacing A drops its old value from the order and puts the new one at the end: first, second
  // becomes second, third.
  map.SetAtKeepOld("A", &third);
  ASSERT_EQ(map.GetOrderList()->GetCount(), 2);
  EXPECT_EQ(map.GetOrderList()->GetHead(), &second);
  EXPECT_EQ(map.GetOrderList()->GetTail(), &third);
  map.GetOrderList()->AddTail(&third);
  map.GetOrderList()->AddTail(&first);
  // Removes every occurrence: second, third, third, first shrinks to second, first.
  map.RemoveFromOrder(&third);
  ASSERT_EQ(map.GetOrderList()->GetCount(), 2);
  EXPECT_EQ(map.GetOrderList()->GetTail(), &first);
  // The values live on the stack, so the base class version is named explicitly: it drops the
  // pointers without deleting the objects.
  map.CMapStringToOb::RemoveAll();
}
