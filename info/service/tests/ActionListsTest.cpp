/*
 * Checks how action texts are cut into codes and rests, and how those paired arrays then fill the
 * rank and service lists.
 */
#include <gtest/gtest.h>

#include "info/service/ActionLists.h"

namespace {

TEST(ActionListsTest, ListLinesSplitIntoCodesAndRests) {
  CString header;
  CStringArray codes, rests;
  EXPECT_EQ(ParseActionText("getdepartment=1|A", header, codes, rests), 1);
  EXPECT_EQ(header, "Action=getdepartment\r\n");
  ASSERT_EQ(codes.GetSize(), 1);
  EXPECT_EQ(codes[0], "1");
  EXPECT_EQ(rests[0], "A");
  EXPECT_EQ(ParseActionText("getdepartment=", header, codes, rests), 0);
  EXPECT_EQ(ParseActionText("no sign", header, codes, rests), 0);
  // 0x02 ends a line and only the first bar splits it. The literal is broken before the 3 because
  // "\x023" would be read as one hex escape.
  EXPECT_EQ(ParseActionText("x=7|a|b\x02" "3\x02\x02", header, codes, rests), 1);
  ASSERT_EQ(codes.GetSize(), 2);
  EXPECT_EQ(rests[0], "a|b");
  EXPECT_EQ(codes[1], "3");
  EXPECT_EQ(rests[1], "");
}

TEST(ActionListsTest, RanksNeedTenFieldsAndServicesSkipFlaggedOnes) {
  CodeNameMap ranks;
  CStringArray first, second, codes, rests;
  codes.Add("4");
  rests.Add("gold|1|2|3|4|5|6|7|8");  // nine fields
  FillRankList(ranks, first, second, codes, rests);
  EXPECT_TRUE(ranks.IsEmpty());
  // Nine fields were refused above; the tenth makes the rank valid, while the short line added
  // next to it is skipped without spoiling it.
  rests[0] = "gold|1|2|3|4|5|6|7|8|9";
  codes.Add("5");
  rests.Add("short|1");
  FillRankList(ranks, first, second, codes, rests);
  ASSERT_EQ(ranks.GetCount(), 1);
  EXPECT_EQ(ranks.Find(4)->m_strName, "gold");

  CMap<int, int, int, int> category;
  CodeNameMap services, categories;
  CStringArray c, r;
  // The 1 after the comma keeps service 11 out of the list; the 0 on the next line lets 12 in.
  c.Add("1"), r.Add("研究|11|晨会纪要,1|x");
  c.Add("1"), r.Add("研究|12|行业报告,0|text");
  c.Add("2"), r.Add("公告|13|公司公告||more");
  // A repeated service number must not replace the first entry's name.
  c.Add("2"), r.Add("公告|13|again||more");
  FillServiceList(category, services, categories, c, r);
  ASSERT_EQ(services.GetCount(), 2);
  EXPECT_EQ(services.Find(11), nullptr);
  ASSERT_NE(services.Find(12), nullptr);
  EXPECT_EQ(services.Find(12)->m_nValue, 1);
  EXPECT_EQ(services.Find(12)->m_strText, "text");
  EXPECT_EQ(services.Find(13)->m_strName, "公司公告");
  EXPECT_EQ(services.Find(13)->m_nValue, 0);
  EXPECT_EQ(categories.GetCount(), 2);
  int of = 0;
  EXPECT_TRUE(category.Lookup(13, of));
  EXPECT_EQ(of, 2);
}

}  // namespace
