#pragma once
// The extra lines of an ETF's intraday page: the fund's and the basket's five bid and ask prices,
// their computed prices, the IOPV and two cost lines, each an int32 value per minute and a colour
// item, kept by line id; with the ids of up to four lines the page shows. Lines are walked in id
// order, so what is drawn and asked for never depends on a hash walk.
#include <map>

#include "mfc/Afx.h"

struct ColorSetting;

// Line ids: the vocabulary of the ETF requests.
enum : SHORT {
  ETF_LINE_PRICE = 0,
  ETF_LINE_VOLUME = 1,
  ETF_LINE_FUND_BID1 = 2,    // 2..6 ETF买1..5
  ETF_LINE_FUND_ASK1 = 7,    // 7..11 ETF卖1..5
  ETF_LINE_BASKET_BID1 = 12, // 12..16 股份买1..5
  ETF_LINE_BASKET_ASK1 = 17, // 17..21 股份卖1..5
  ETF_LINE_FUND_ASK_AUTO = 22,
  ETF_LINE_FUND_BID_AUTO = 23,
  ETF_LINE_BASKET_BID_AUTO = 24,
  ETF_LINE_BASKET_ASK_AUTO = 25,
  ETF_LINE_IOPV = 26,
  ETF_LINE_COST1 = 27,
  ETF_LINE_COST2 = 28,
  ETF_LINE_COUNT = 29,
};

// The process-wide colour item of a line id (null outside 0..28).
ColorSetting* GetEtfLineColour(int id);

struct EtfLine {
  int* Values = nullptr;  // owned
  int Count = 0;
  ColorSetting* Colour = nullptr;

  EtfLine() = default;
  EtfLine(const EtfLine&) = delete;
  EtfLine& operator=(const EtfLine&) = delete;
  ~EtfLine() { Release(); }
  // n < 1 releases; the same n keeps the values; another n starts from n zeros. 1 with a buffer.
  int Resize(int n);
  void Clear();
  void Release();
};

class CEtfFieldMap {
 public:
  CEtfFieldMap();
  ~CEtfFieldMap();
  CEtfFieldMap(const CEtfFieldMap&) = delete;
  CEtfFieldMap& operator=(const CEtfFieldMap&) = delete;

  // Adds a line for each id up to -1 that has none (an id outside 0..28 is left out).
  void AddLines(std::initializer_list<SHORT> ids);
  void AddLine(SHORT id);
  // The line's values and colour; null for an absent id.
  int* GetLine(SHORT id, ColorSetting** colour = nullptr) const;
  BOOL HasLine(SHORT id) const { return m_lines.count(id) != 0; }
  // Removes and deletes the line; FALSE when there was none.
  BOOL RemoveLine(SHORT id);
  // Ids of the lines that exist, but 0 and 1, in id order, at most `maximum`; their number.
  int GetLineIds(SHORT* out, int maximum) const;
  void SetShownIds(SHORT a, SHORT b, SHORT c, SHORT d);
  int GetShownIds(SHORT* out, int n) const;
  BOOL IsShown(SHORT id) const;
  int ResizeLines(int n);
  void ClearLines();
  void RemoveAllLines();
  int GetCount() const { return (int)m_lines.size(); }
  // Calls visit(id, line) in id order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [id, line] : m_lines) visit(id, *line);
  }

 private:
  std::map<SHORT, EtfLine*> m_lines;
  SHORT m_shownIds[4] = {0, 0, 0, 0};
};
