/*
 * Feeds hand-built answers to the answer tables and checks the rights and login kept by the
 * service account. Answer lays out the bytes and Parse hands them to a table, so each table test
 * starts from a known wire image. The tests cover column mapping, the error text and number of
 * each failure, zero rows, over-long declarations and lookups by code or type. The account tests
 * call the setters directly and need no answer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "info/service/AnswerTable.h"
#include "info/service/ServiceAccount.h"

namespace {

// A 19-byte service head and its text, laid out by hand: the function at 4, the text length at 11,
// the error field at 15; the text's fields each end with 0x01.
std::vector<BYTE> Answer(SHORT function, const std::vector<std::string>& fields, int error = 0, int extraLength = 0) {
  std::string text;
  // The 0x01 ends a field rather than separating two, so an empty field still leaves one byte.
  for (const std::string& f : fields) text += f + '\x01';
  std::vector<BYTE> bytes(19, 0);
  bytes[0] = 1;
  bytes[2] = 1;
  memcpy(&bytes[4], &function, 2);
  // extraLength makes the head declare more text than follows it.
  const int length = (int)text.size() + extraLength;
  memcpy(&bytes[11], &length, 4);
  memcpy(&bytes[15], &error, 4);
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

int Parse(AnswerTable& table, const std::vector<BYTE>& answer) { return table.Parse(answer.data(), (int)answer.size()); }

TEST(AnswerTableTest, ColumnsInAnotherOrderAndCaseMapOntoTheTableFields) {
  ReservationTable table;
  // Four columns and two rows, with an unknown column in between. Table fields 0, 1 and 2 must map
  // to answer columns 2, 3 and 0, the names being matched without regard to case.
  const auto answer = Answer(20105, {"4", "2", "VC_COMMENTS", "extra", "l_reservation_no", "vc_reservation_name",
                                     "call back", "x", "7", "Fund advice", "visit", "y", "9", "Margin"});
  ASSERT_EQ(Parse(table, answer), 1);
  EXPECT_TRUE(table.IsParsed());
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetColumnCount(), 4);
  const char* expected[2][3] = {{"7", "Fund advice", "call back"}, {"9", "Margin", "visit"}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(table.GetValue(r, table.ColumnOf(k)), expected[r][k]) << r << k;
  CStringArray row;
  EXPECT_EQ(table.GetRow(1, row), 4);
  EXPECT_EQ(row[1], "y");  // the extra column stays in the row
  EXPECT_EQ(table.GetRow(2, row), -1);
  // Column 4 is one past the last and reads as empty text.
  EXPECT_EQ(table.GetValue(0, 4), "");
}

TEST(AnswerTableTest, FailuresSayWhyAndLeaveNothingParsed) {
  // The counts must fit exactly: three columns and one row need 2 + 3 + 3 = 8 fields, so 7 and 9
  // both fail. An error answer that carries its own number and text reports those, here -3, in
  // place of the head's 1; without them the head's number stays.
  struct Case {
    std::vector<BYTE> answer;
    const char* error;
    int errorNo;
  } cases[] = {
      {Answer(20100, {"2", "1", "error_no", "error_info", "0", "ok"}), "无效,或者功能号错误!!", 0},
      {Answer(20105, {"only"}), "only", 0},
      {Answer(20105, {}, 5), "20105 待解析的数据不完整!!", 5},
      {Answer(20105, {"2", "1", "error_no", "error_info", "-3", "没有此预约"}, 1), "没有此预约", -3},
      // An error answer too short to carry its number and text.
      {Answer(20105, {"2", "1", "error_no", "-3"}, 1), "20105 待解析的数据不完整!!", 1},
      {Answer(20105, {"3", "1", "l_reservation_no", "vc_reservation_name", "vc_comments", "1", "a"}),
       "数据分解完成,传回数据个数和行列不匹配", 0},
      // One surplus field is rejected, though the page frame's map parser lets it pass.
      {Answer(20105, {"3", "1", "l_reservation_no", "vc_reservation_name", "vc_comments", "1", "a", "b", "c"}),
       "数据分解完成,传回数据个数和行列不匹配", 0},
      {Answer(20105, {"2", "1", "l_reservation_no", "vc_comments", "1", "a"}), "返回表结构,和内部存储表格不匹配", 0},
      {Answer(20105, {"0", "0"}), "数据分解完成,传回数据个数和行列不匹配", 0},
      {Answer(20105, {"3", "-1", "a", "b", "c"}), "数据分解完成,传回数据个数和行列不匹配", 0},
  };
  for (const Case& c : cases) {
    // A new table for each case keeps one failure's text and number from showing up in the next.
    ReservationTable table;
    EXPECT_EQ(Parse(table, c.answer), 0) << c.error;
    EXPECT_FALSE(table.IsParsed());
    EXPECT_EQ(table.GetErrorText(), c.error);
    EXPECT_EQ(table.GetErrorNo(), c.errorNo) << c.error;
    EXPECT_EQ(table.GetRowCount(), -1);
  }
  ReservationTable table;
  EXPECT_EQ(table.Parse(nullptr, 0), 0);
  const auto whole = Answer(20105, {"3", "1", "l_reservation_no", "vc_reservation_name", "vc_comments", "1", "a", "b"});
  // Ten bytes cannot hold the 19-byte head, although the vector behind them is whole.
  EXPECT_EQ(table.Parse(whole.data(), 10), 0);  // a head cut short
}

TEST(AnswerTableTest, ZeroRowsSucceedWithoutParsedAndALongDeclarationReadsWhatCame) {
  ReservationTable table;
  // Zero rows return 1 but leave the table unparsed with counts of -1, so a result of 1 alone does
  // not mean there are rows to read.
  EXPECT_EQ(Parse(table, Answer(20105, {"3", "0", "l_reservation_no", "vc_reservation_name", "vc_comments"})), 1);
  EXPECT_FALSE(table.IsParsed());
  EXPECT_EQ(table.GetRowCount(), -1);
  EXPECT_EQ(table.GetColumnCount(), -1);
  // The head declares 5000 bytes more than the text has; the fields that came are still enough for
  // the one row.
  const auto longer = Answer(20105, {"3", "1", "l_reservation_no", "vc_reservation_name", "vc_comments", "1", "a", "b"},
                             0, 5000);
  EXPECT_EQ(Parse(table, longer), 1);
  EXPECT_EQ(table.GetField(0, 2), "b");
}

TEST(AnswerTableTest, TreeRowsByCodeLength) {
  const char* names[] = {"name", "code", "text"};
  AnswerTable table(names, 3);
  std::vector<std::string> fields = {"3", "5", "name", "code", "text"};
  // A code's length is its level. The children of "01" are "010" and "01A" in rows 1 and 2; "0100"
  // is two characters longer and does not count. Level 2 finds "01" and "02", and level 0 takes
  // all five rows.
  for (const char* code : {"01", "010", "01A", "0100", "02"}) fields.insert(fields.end(), {"n", code, "t"});
  const auto answer = Answer(-1, fields);
  ASSERT_EQ(Parse(table, answer), 1);
  CDWordArray rows;
  EXPECT_EQ(table.GetChildRows("01", rows), 2);
  EXPECT_EQ(rows[0], 1u);
  EXPECT_EQ(rows[1], 2u);
  EXPECT_EQ(table.GetChildRows("", rows), -1);
  EXPECT_EQ(table.GetRowsAtLevel(2, rows), 2);
  CStringArray a, b, c;
  EXPECT_EQ(table.GetFieldsAtLevel(0, a, b, c), 5);
  EXPECT_EQ(table.GetFieldsAtLevel(3, a, b, c), 2);
  EXPECT_EQ(b[1], "01A");
}

TEST(AnswerTableTest, RightsOfATypeAndKeyValueLines) {
  RightTable rights;
  const auto answer = Answer(20061, {"5", "3", "c_func_type", "vc_operator_no", "l_service_no", "vc_operator_name",
                                     "vc_service_name", "1", "op", "11", "A", "S1", "2", "op", "12", "A", "S2", "12",
                                     "op", "13", "A", "S3"});
  ASSERT_EQ(Parse(rights, answer), 1);
  CStringArray f0, f2, f4;
  // The whole type field has to match: '1' finds the first row but not the one of type "12". The
  // 'x' below selects all three rows.
  EXPECT_EQ(rights.GetRightsOfType('1', f0, f2, f4), 1);
  EXPECT_EQ(f4[0], "S1");
  EXPECT_EQ(rights.GetRightsOfType('x', f0, f2, f4), 3);

  CStringArray lines;
  lines.Add("TOTAL=3");
  lines.Add("count=");
  lines.Add("COUNT==12");
  CString value;
  // The empty "count=" is passed over, and "COUNT==12" matches without regard to case and gives
  // "12" without the second equals sign.
  EXPECT_EQ(FindKeyValue("count", value, lines), 1);
  EXPECT_EQ(value, "12");
  EXPECT_EQ(GetAnswerInt("total", value, lines), 3);
  EXPECT_EQ(GetAnswerText("none", value, lines), nullptr);
}

TEST(ServiceAccountTest, RightsAreDeniedUntilTheItemListIsActive) {
  CServiceAccount account;
  EXPECT_EQ(account.IsItemDenied(5), 1);
  EXPECT_EQ(account.IsNamedItemDenied("信息速递"), 1);
  EXPECT_EQ(account.GetNamedValue("x"), 1);
  account.SetItemRight(5, 1);
  account.SetNamedItemRight("信息速递", 1);
  account.SetNamedItemRight("研报", 0);
  account.SetNamedValue("order", 3);
  // The right is already set, but it has no effect until the item list is made active.
  EXPECT_EQ(account.IsItemDenied(5), 1);
  account.SetItemListActive(1);
  EXPECT_EQ(account.IsItemDenied(5), 0);
  EXPECT_EQ(account.IsItemDenied(6), 1);
  EXPECT_EQ(account.IsNamedItemDenied("信息速递"), 0);
  EXPECT_EQ(account.IsNamedItemDenied("研报"), 1);
  EXPECT_EQ(account.GetNamedValue("order"), 3);
  // With "order" set, a permitted item gives 1 and an unknown one 0; a name that was never set
  // gives 1 even for an unknown item.
  EXPECT_EQ(account.GetNamedItemValue("order", "信息速递"), 1);
  EXPECT_EQ(account.GetNamedItemValue("order", "missing"), 0);
  EXPECT_EQ(account.GetNamedItemValue("absent", "missing"), 1);
  account.SetReportSite("http://127.0.0.1:1", "", 0, 5, 2, 3, 9);
  EXPECT_EQ(account.GetReportSite(2).topCount, 3);
  // Reset drops the site's address and also the named rights, so the item permitted above is
  // denied again.
  account.Reset();
  EXPECT_TRUE(account.GetReportSite(1).url.IsEmpty());
  EXPECT_EQ(account.IsNamedItemDenied("信息速递"), 1);
}

TEST(ServiceAccountTest, ThePasswordIsKeptScrambled) {
  CServiceAccount account;
  account.SetLogin("u01", "张三", 10, 1, "a|b|c");
  account.SetLoginPassword("secret1");
  EXPECT_EQ(account.RevealPassword(), "secret1");
  // Views the object's own bytes. The size is passed to the string because a zero byte would
  // otherwise end it early.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&account);
  const std::string raw(reinterpret_cast<const char*>(bytes), sizeof account);
  EXPECT_EQ(raw.find("secret1"), std::string::npos);
  account.ClearLogin();
  EXPECT_EQ(account.RevealPassword(), "");
}

}  // namespace
