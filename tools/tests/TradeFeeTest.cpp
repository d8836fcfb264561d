// Fees and break-even prices against the arithmetic written out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/TradeFee.h"

namespace {

// The fee rule in plain arithmetic: the proportional fee unless it is below the minimum, both sides
// counted in whole hundred-thousandths.
double PlainFee(double amount, double rate, double minimum) {
  const double fee = amount * rate;
  return std::trunc(fee * 100000) < std::trunc(minimum * 100000) ? minimum : fee;
}

TEST(TradeFee, ProportionalFeeOrTheMinimum) {
  struct Case {
    int quantity;
    float price, rate, minimum;
  } cases[] = {
      {1000, 10, 0.003f, 5},   // 30
      {100, 10, 0.003f, 5},    // 3 is below 5
      {100, 20, 0.25f, 500},   // exactly the minimum
      {5000, 3.21f, 0.0015f, 5},
      {1, 0.01f, 0.003f, 0},
  };
  for (const Case& c : cases) {
    const double expected = PlainFee((double)c.quantity * c.price, c.rate, c.minimum);
    EXPECT_NEAR(TradeFee(c.quantity, c.price, c.rate, c.minimum), expected, 1e-9) << c.quantity << " " << c.price;
  }
  EXPECT_NEAR(TradeFee(1000, 10, 0.003f, 5), 30, 1e-4);
  EXPECT_EQ(TradeFee(100, 10, 0.003f, 5), 5);
  EXPECT_NEAR(TradeFee(100, 20, 0.25f, 500), 500, 1e-9);
}

TEST(TradeFee, ComparesWholeHundredThousandths) {
  // 4.999995 is 499,999 against 500,000: the minimum. A rate of 1 makes the amount the fee.
  EXPECT_EQ(TradeFee(1, 4.999995f, 1, 5), 5.0);
  const float above = 5.000004f;
  EXPECT_EQ(TradeFee(1, above, 1, 5), (double)above);
}

TEST(BreakEvenPrice, SellingThereReturnsWhatWasPaid) {
  struct Case {
    int quantity;
    float price, rate, minimum;
  } cases[] = {{1000, 10, 0.003f, 5},  {1000, 10, 0.003f, 50},  {100, 12.5f, 0.0055f, 10},
               {20000, 7.77f, 0.001f, 1}, {300, 8, 0.01f, 5},      {100000, 9.5f, 0.0075f, 0}};
  for (const Case& c : cases) {
    const double q = c.quantity, p = c.price, r = c.rate, m = c.minimum;
    const double paid = q * p + PlainFee(q * p, r, m);
    const double price = BreakEvenPrice(c.quantity, c.price, c.rate, c.minimum);
    // What a sale at that price brings after its own fee.
    const double back = q * price - PlainFee(q * price, r, m);
    EXPECT_NEAR(back, paid, 1e-6 * paid) << c.quantity << " " << c.price << " " << c.rate << " " << c.minimum;
  }
  EXPECT_NEAR(BreakEvenPrice(1000, 10, 0.003f, 5), 1.003 * 10 / 0.997, 1e-5);
  EXPECT_NEAR(BreakEvenPrice(1000, 10, 0.003f, 50), 10.1, 1e-9);
}

TEST(BreakEvenPrice, NoSharesOrNoSaleLeftGiveZeroAndHugeInputsStayDefined) {
  EXPECT_EQ(BreakEvenPrice(0, 10, 0.003f, 5), 0);
  // A rate of 1 or more leaves nothing of a sale: no division by 1 - r.
  EXPECT_EQ(BreakEvenPrice(100, 10, 1.0f, 5), 0);
  EXPECT_EQ(BreakEvenPrice(100, 10, 2.5f, 5), 0);
  EXPECT_EQ(BreakEvenPrice(100, 10, std::numeric_limits<float>::quiet_NaN(), 5), 0);
  // Ten per mille is computed like any other rate.
  EXPECT_NEAR(BreakEvenPrice(10000, 10, 0.01f, 5), 10 * (1 + (double)0.01f) / (1 - (double)0.01f), 1e-6);
  // Amounts beyond 32 bits of hundred-thousandths still compare in order.
  const double big = BreakEvenPrice(2000000000, 3e6f, 0.003f, 5);
  EXPECT_NEAR(big, 3e6 * 1.003 / 0.997, 1);
  EXPECT_NEAR(TradeFee(2000000000, 3e30f, 0.003f, 1e30f), 2e9 * 3e30 * (double)0.003f, 1e30);
  EXPECT_EQ(TradeFee(1, 1, 0.001f, 3e30f), (double)3e30f);
}

}  // namespace
