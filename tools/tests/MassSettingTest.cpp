// The large-order class pair: which pairs the dialog takes, and which message refuses the others
// (the order of the bounds is checked before their range).
#include <gtest/gtest.h>

#include <cstring>

#include "tools/MassSettingDlg.h"

namespace {

TEST(MassSettingTest, APairIsValidOnlyInOrderAndInsideFourToThirtyThousand) {
  const char* order = "您设置的区间不是有效区间，右区间必须大于左区间！";
  const char* range = "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕";
  const struct {
    int lower, upper;
    const char* refusal;
  } cases[] = {
      {4, 8, nullptr},      {4, 5, nullptr},     {29999, 30000, nullptr}, {8, 8, order},
      {9, 8, order},        {3, 8, range},       {4, 30001, range},       {0, 0, order},
      {40000, 30001, order}, {-5, 10, range},
  };
  for (const auto& c : cases) {
    LPCSTR refusal = CheckMassClasses(c.lower, c.upper);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, nullptr) << c.lower << " " << c.upper;
    } else {
      EXPECT_TRUE(refusal && strcmp(refusal, c.refusal) == 0) << c.lower << " " << c.upper;
    }
  }
}

}  // namespace
