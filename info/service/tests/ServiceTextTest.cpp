/*
 * Pins down the edge cases of the text helpers: empty input, missing separators, start indexes at
 * the end, and calls without a window or buffer. Outputs are often preset to a recognisable value,
 * so that a test can tell an output left untouched from one that was cleared.
 */
#include <gtest/gtest.h>

#include "info/service/ServiceText.h"

namespace {

// Copies the array into standard strings, so that a whole list can be compared and printed in one
// expectation.
std::vector<std::string> Parts(const CStringArray& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.GetSize(); ++i) out.emplace_back((LPCSTR)a[i]);
  return out;
}

TEST(ServiceTextTest, SplitByStringKeepsInnerEmptyPartsButNoTrailingOne) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"a||b", {"a", "", "b"}},
      {"a|b|", {"a", "b"}},
      {"|a", {"", "a"}},
      {"plain", {"plain"}},
      {"a|||", {"a", "", ""}},
  };
  for (const Case& c : cases) {
    CStringArray parts;
    EXPECT_EQ(SplitByString(c.text, parts, "|"), (int)c.parts.size()) << c.text;
    EXPECT_EQ(Parts(parts), c.parts) << c.text;
  }
  // An empty text or separator returns before the array is cleared, so the old content must
  // survive.
  CStringArray untouched;
  untouched.Add("keep");
  EXPECT_EQ(SplitByString("", untouched, "|"), 0);
  EXPECT_EQ(SplitByString("a|b", untouched, ""), 0);
  EXPECT_EQ(Parts(untouched), std::vector<std::string>{"keep"});
}

TEST(ServiceTextTest, SplitAtFirstLeavesLaterSeparatorsInTheRight) {
  CString left = "x", right = "y";
  EXPECT_EQ(SplitAtFirst("", "|", left, right), 0);
  EXPECT_EQ(left, "x");
  EXPECT_EQ(SplitAtFirst("a|b|c", "|", left, right), 1);
  EXPECT_EQ(left, "a");
  EXPECT_EQ(right, "b|c");
  EXPECT_EQ(SplitAtFirst("abc", "|", left, right), 1);
  EXPECT_EQ(left, "abc");
  EXPECT_EQ(right, "");
}

TEST(ServiceTextTest, FindStringNoCaseAndUnsignedArrays) {
  CStringArray names;
  names.Add("vc_user_no");
  names.Add("L_DEPART_NO");
  EXPECT_EQ(FindStringNoCase(names, "l_depart_no", 0), 1);
  // The match at index 0 lies before the start and is not found.
  EXPECT_EQ(FindStringNoCase(names, "vc_user_no", 1), -1);
  EXPECT_EQ(FindStringNoCase(names, "vc_user_no", 2), -1);  // the count itself is outside
  EXPECT_EQ(FindStringNoCase(names, "", 0), -1);

  CStringArray texts;
  texts.Add("12");
  texts.Add("x");
  DWORD values[2] = {};
  EXPECT_EQ(ParseUIntArray(texts, values), 1);
  EXPECT_EQ(values[0], 12u);
  // Text without a number gives all ones and does not stop the conversion.
  EXPECT_EQ(values[1], 0xFFFFFFFFu);
  EXPECT_EQ(ParseUIntArray(texts, nullptr), 0);
}

TEST(ServiceTextTest, ComboHelpersWithoutAWindowSayNo) {
  // The preset 7 shows that the data is zeroed even when the call fails.
  DWORD_PTR data = 7;
  EXPECT_FALSE(GetComboSelData(nullptr, data, -1));
  EXPECT_EQ(data, 0u);
  CodeNameMap map;
  int code = 5;
  EXPECT_FALSE(FindComboItemByData(0, code, &map));
  // The map owns both items and deletes them at the end of the test. Code and position differ on
  // purpose: position 1 must give code 42.
  map.Put(42, new CodeNameItem(1, "b", 0, ""));
  map.Put(7, new CodeNameItem(0, "a", 0, ""));
  EXPECT_TRUE(FindComboItemByData(1, code, &map));
  EXPECT_EQ(code, 42);
  EXPECT_FALSE(FindComboItemByData(2, code, &map));
  // A failed search overwrites the 42 found before.
  EXPECT_EQ(code, -1);
}

}  // namespace
