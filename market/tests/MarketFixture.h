#pragma once
// Small markets built in memory for the tests, and a fixture that empties the market table.
#include "foundation/ProgramPaths.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct StockSpec {
  WORD type;
  const char* code;  // padded with blanks to six characters
  const char* name;
  const char* pinyin;
  int prevClose;
};

// Copies at most size bytes of the text; the field keeps NUL padding when the text is shorter.
inline void CopyText(char* field, const char* text, size_t size) {
  memset(field, 0, size);
  memcpy(field, text, strnlen(text, size));
}

inline void FillCode(CodeInfo& code, WORD type, const char* text) {
  code.wMarketType = type;
  memset(code.szCode, ' ', 6);
  memcpy(code.szCode, text, strnlen(text, 6));
}

// A stock type entry with the usual Shanghai sessions 09:30-11:30 and 13:00-15:00.
inline StockTypeInfo MakeTypeEntry(const char* name, WORD type, int first, int count, int unit = 1000) {
  StockTypeInfo entry{};
  CopyText(entry.szName, name, sizeof entry.szName - 1);
  entry.wType = type;
  entry.nFirst = (SHORT)first;
  entry.nCount = (SHORT)count;
  entry.nPriceUnit = (SHORT)unit;
  entry.nDayMinutes = 240;
  for (auto& s : entry.sessions) s.nOpen = s.nClose = -1;
  entry.sessions[0] = {570, 690};
  entry.sessions[1] = {780, 900};
  return entry;
}

// Adds a market whose stocks are the given ones, keyed as the code lists key them.
inline CStockList* AddTestMarket(WORD type, const std::vector<StockTypeInfo>& entries,
                                 const std::vector<StockSpec>& stocks, int date = 20240105) {
  auto* list = new CStockList(type);
  list->m_info.wType = type;
  list->m_info.nDate = date;
  strcpy(list->m_info.szName, "test");
  list->m_info.nTypeCount = (SHORT)entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    list->m_info.types[i] = entries[i];
    memcpy(list->m_info.szDisplayNames[i], entries[i].szName, 20);
  }
  if (!stocks.empty()) list->Allocate((int)stocks.size());
  for (size_t i = 0; i < stocks.size(); ++i) {
    CStockInfo* stock = list->GetStock((int)i);
    FillCode(stock->m_code, stocks[i].type, stocks[i].code);
    CopyText(stock->m_szName, stocks[i].name, 16);
    CopyText(stock->m_szPinyin, stocks[i].pinyin, 16);
    stock->m_nPrevClose = stocks[i].prevClose;
    list->AddStockKeys(GetCodeText(&stock->m_code), stock->GetName(), stocks[i].pinyin, (int)i);
  }
  EXPECT_TRUE(AddMarket(list));
  return list;
}

// Renames the Shanghai test market's first kind "A股" under the market name "上海" and adds a
// Shenzhen market "深圳" with its own "A股" (one stock 000001) and "债券" (one stock 100101): two
// markets that name a kind alike. Gives the Shenzhen list.
inline CStockList* AddAlikeNamedMarket(CStockList* shanghai) {
  strcpy(shanghai->m_info.szName, "上海");
  strcpy(shanghai->m_info.szDisplayNames[0], "A股");
  CStockList* other = AddTestMarket(0x1200, {MakeTypeEntry("A股", 0x1201, 0, 1), MakeTypeEntry("债券", 0x1203, 1, 1)},
                                    {{0x1201, "000001", "平安银行", "PAYH", 0}, {0x1203, "100101", "国债", "GZ", 0}});
  strcpy(other->m_info.szName, "深圳");
  return other;
}

class MarketTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramDirCaches(); }
  void TearDown() override {
    FreeMarketTable();
    ResetProgramDirCaches();
  }
  platform::TempFolder m_folder;
};
