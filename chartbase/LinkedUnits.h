#pragma once
// A page view whose analysis units link to each other: a stock offered to one goes to the units
// linked to it and their requests leave as one batch. The shell and the report grids offer a
// stock through this without knowing the view's class.
class CStockInfo;

class CLinkedUnitsView {
 public:
  virtual ~CLinkedUnitsView() = default;
  // Selector 13: the linked units take the stock and send their requests; 34: the same with this
  // view's own requests; 41: only the requests. Null gives an empty stock. The number of units.
  virtual int LinkUnitsToStock(int selector, const CStockInfo* value, int send) = 0;
};
