#pragma once
// Costs of a share trade: the fee of one trade (a rate with a minimum) and the selling price at
// which a holding returns what it cost after both fees.

// The fee of one trade of `quantity` shares at `price`: the proportional fee, or the minimum when
// the fee stays below it (both compared in whole hundred-thousandths).
double TradeFee(int quantity, float price, float rate, float minimumFee);

// The selling price per share at which quantity x price plus the buying fee comes back after the
// selling fee; 0 for no shares and for a rate that leaves nothing of a sale (1 or more, or not a
// number).
double BreakEvenPrice(int quantity, float price, float rate, float minimumFee);
