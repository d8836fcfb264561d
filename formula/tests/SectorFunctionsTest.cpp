// Sector statistics over the members' quote records hung on the first argument.
#include <cstring>
#include <array>
#include <map>

#include "market/Records.h"
#include "DataBuiltinsTestSupport.h"

namespace {


SectorMemberQuote Member(const char* code, int previousClose, int lastPrice, DWORD volume, float amount, int inLots) {
  SectorMemberQuote m{};
  m.code.wMarketType = 0x1101;
  std::memcpy(m.code.szCode, code, 6);
  m.previousClose = previousClose;
  m.lastPrice = lastPrice;
  m.volume = volume;
  m.amount = amount;
  m.volumeInLots = inLots;
  return m;
}

class SectorFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    members = {Member("600001", 990, 1100, 12345, 1000.5f, 0), Member("600002", 1000, 900, 5000, 500, 1),
               Member("600003", 1000, 0, 777, 7, 0)};
    // The stock record of 600001 carries the base price; 600002 has none and uses its own.
    stock.m_nPrevClose = 1000;
    finance["600001"][9] = 2.0f;   // capital 200
    finance["600001"][35] = 10.0f;  // price-earnings base
    finance["600002"][9] = 3.0f;   // capital 300
    for (auto& [code, block] : finance) block[0] = 1;
  }

  LRESULT Answer(UINT code, LPARAM argument) {
    switch (code) {
      case QUERY_STOCK_BY_CODE_TEXT:
        return *reinterpret_cast<const CString*>(argument) == "600001" ? (LRESULT)&stock : 0;
      case QUERY_FINANCE_BLOCK: {
        std::string key(reinterpret_cast<const CodeInfo*>(argument)->szCode, 6);
        auto found = finance.find(key);
        return found == finance.end() ? 0 : (LRESULT)found->second.data();
      }
      case QUERY_PRICE_UNIT: return 100;
      default: return 0;
    }
  }

  // The registered function called with a sector argument carrying the members, as a sector
  // calculation prepares it, and a data source of the formula's own when asked.
  double Value(const char* function, bool withSource = true, bool withMembers = true) {
    std::vector<const void*> pointers;
    for (const SectorMemberQuote& m : members) pointers.push_back(&m);
    pointers.push_back(nullptr);
    SectorMemberList list{pointers.data(), (int)pointers.size()};
    auto* entry = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue(function));
    EXPECT_NE(nullptr, entry) << function;
    if (entry == nullptr) return 0;
    ExpNode* sector = NewTextNode(OP_NAME, "自选股", NODE_LITERAL);
    sector->object = withMembers ? &list : nullptr;
    PtrArrayHolder args;
    args.Add(sector);
    CExpression formula;
    CQvDataSource source;
    DataSourceHolder holder;
    holder.source = withSource ? &source : nullptr;
    formula.SetDataSourceHolder(&holder);
    CalcSeries slot(0u);
    double result = 0;
    const int status = entry->Calc(&formula, &args, &slot, &result);
    holder.source = nullptr;
    sector->object = nullptr;
    FreeTree(sector);
    return status >= 0 ? FORMULA_INVALID : result;
  }

  std::vector<SectorMemberQuote> members;
  CStockInfo stock;
  std::map<std::string, std::array<float, 40>> finance{{"600001", {}}, {"600002", {}}};
};

TEST_F(SectorFunctionsTest, StatisticsOverTheCountedMembers) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return Answer(c, a); });
  const struct {
    const char* function;
    double value;
  } cases[] = {
      {"BK_VOL", 123 + 5000},  // the first volume is in shares, the second in lots
      {"BK_AMOUNT", 1500.5},
      {"BK_NUM", 4},  // every entry, skipped or not
      {"BK_DEAL", (12345.0 + 5000) / 500},
      {"BK_HUANSHOULV", (12345.0 / 200 + 5000.0 / 300) / 2},
      {"BK_SHIYING", 1100 / (10.0 * 100)},  // the member without earnings is left out
      {"BK_ZHANGDIEFUDU", 0},               // +10 % and -10 %
      {"BK_Q_ZHANGDIEFUDU", (200 * 10.0 + 300 * -10.0) / 500},
      {"BK_LINGZHANG", 0},
      {"BK_LINGDIE", 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, Value(c.function), 1e-9) << c.function;
}

TEST_F(SectorFunctionsTest, MembersWithoutFinanceData) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return Answer(c, a); });
  finance.erase("600002");
  EXPECT_EQ(X, Value("BK_DEAL"));
  EXPECT_EQ(X, Value("BK_HUANSHOULV"));
  EXPECT_NEAR((200 * 10.0 + 1 * -10.0) / 201, Value("BK_Q_ZHANGDIEFUDU"), 1e-9);  // weighed with 1
}

TEST_F(SectorFunctionsTest, NoMoverAndNoTrade) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return Answer(c, a); });
  members[0].lastPrice = 900;
  EXPECT_EQ(-1, Value("BK_LINGZHANG"));
  EXPECT_EQ(0, Value("BK_LINGDIE"));  // the first of two equal falls
  for (SectorMemberQuote& m : members) m.lastPrice = 0;
  for (const char* f : {"BK_VOL", "BK_AMOUNT", "BK_DEAL", "BK_HUANSHOULV", "BK_SHIYING", "BK_ZHANGDIEFUDU",
                        "BK_Q_ZHANGDIEFUDU"})
    EXPECT_EQ(X, Value(f)) << f;
  EXPECT_EQ(4, Value("BK_NUM"));
}

TEST_F(SectorFunctionsTest, WithoutMembersOrSource) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return Answer(c, a); });
  for (const char* f : {"BK_VOL", "BK_NUM", "BK_LINGZHANG"}) EXPECT_EQ(X, Value(f, true, false)) << f;
  EXPECT_EQ(123 + 5000, Value("BK_VOL", false));  // sums need no data source
  EXPECT_EQ(X, Value("BK_DEAL", false));
  EXPECT_EQ(X, Value("BK_ZHANGDIEFUDU", false));
}

}  // namespace
