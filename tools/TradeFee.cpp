#include "tools/TradeFee.h"

#include <cmath>
#include <cstdint>

namespace {

// An amount in whole hundred-thousandths, truncated toward zero. Amounts too large for 64 bits (or
// not numbers) saturate, so the comparison stays defined and ordered for any input.
int64_t HundredThousandths(double amount) {
  const double scaled = amount * 100000.0;
  if (std::isnan(scaled)) return 0;
  constexpr double kLimit = 9.0e18;
  if (scaled >= kLimit) return INT64_MAX;
  if (scaled <= -kLimit) return INT64_MIN;
  return (int64_t)std::trunc(scaled);
}

}  // namespace

double TradeFee(int quantity, float price, float rate, float minimumFee) {
  const double fee = (double)quantity * price * rate;
  return HundredThousandths(fee) < HundredThousandths(minimumFee) ? (double)minimumFee : fee;
}

double BreakEvenPrice(int quantity, float price, float rate, float minimumFee) {
  // A rate of 1 or more takes the whole sale as fee: no price breaks even (and 1 - r would be 0).
  if (quantity == 0 || !(rate < 1.0f)) return 0;
  const double r = rate, p = price, q = quantity;
  const double even = (r + 1) * p / (1 - r);
  if (HundredThousandths(q * even * r) >= HundredThousandths(minimumFee)) return even;
  // Both trades pay the minimum fee.
  return (q * p + 2.0 * minimumFee) / (double)(float)quantity;
}
