// The service answers' column lists: an answer's columns in any order and any letter case fill
// the listed fields; one missing refuses the table; the operators' passwords are never asked for.
#include <gtest/gtest.h>

#include "globals/ServiceFields.h"

namespace {

TEST(ServiceFieldsTest, ColumnsInAnyOrderAndCaseFillTheirOwnFields) {
  const ServiceFieldList* operators = FindServiceFieldList(20003);
  ASSERT_NE(operators, nullptr);
  // The service's full operator table, passwords included, reversed, one name in capitals.
  std::vector<CString> columns = {"L_MODIPWD_DATE", "l_login_times", "vc_passwords", "l_cancel_date",
                                  "l_registe_date", "c_status", "c_operator_kind", "l_depart_no",
                                  "vc_operator_name", "vc_operator_no"};
  std::vector<int> at;
  CString error;
  ASSERT_TRUE(MatchServiceFields(*operators, columns, at, error));
  for (int f = 0; f < operators->count; ++f) {
    ASSERT_GE(at[f], 0);
    EXPECT_STRCASEEQ(columns[at[f]], operators->names[f]);
    EXPECT_STRNE(operators->names[f], "vc_passwords");
  }
  // One listed column missing: refused.
  columns.erase(columns.begin() + 5);
  EXPECT_FALSE(MatchServiceFields(*operators, columns, at, error));
  EXPECT_EQ(error, "返回表结构,和内部存储表格不匹配");
}

TEST(ServiceFieldsTest, EveryKeptFunctionHasItsListAndTheResultOnlyFunctionsShareOne) {
  const struct {
    WORD function;
    int count;
  } cases[] = {{20003, 9},  {20010, 10}, {20018, 9},  {20020, 4}, {20027, 10}, {20037, 10}, {20054, 8},
               {20056, 16}, {20061, 5},  {20105, 3},  {20030, 2}, {20082, 2},  {20157, 2}};
  for (const auto& c : cases) {
    const ServiceFieldList* list = FindServiceFieldList(c.function);
    ASSERT_NE(list, nullptr) << c.function;
    EXPECT_EQ(list->count, c.count) << c.function;
  }
  EXPECT_EQ(FindServiceFieldList(20030)->names, FindServiceFieldList(20157)->names);
  EXPECT_EQ(FindServiceFieldList(12345), nullptr);
  EXPECT_STREQ(g_UserFields[11], "l_falg");
}

}  // namespace
