#pragma once
// The exchange calculation ("Compile Data" 66): one formula evaluated for one stock over a date
// range, there and then, its main line and two operand lines copied into the caller's container.
#include <memory>

#include "mfc/Afx.h"

class CExpression;
struct KLineRecord;

// Three arrays of values (main line, operand 1, operand 2) of one capacity; counts never pass it.
class CValueArrayContainer {
 public:
  CValueArrayContainer() = default;
  explicit CValueArrayContainer(const CValueArrayContainer* other);
  CValueArrayContainer(const CValueArrayContainer&) = delete;
  CValueArrayContainer& operator=(const CValueArrayContainer&) = delete;

  // Room for n values per array; FALSE (and nothing held) when it could not be had.
  BOOL Allocate(int n);
  void Free();
  // The first n values into the pair (1 operand 1, 2 operand 2, else the main line); 0 when the pair
  // has no array or n does not fit it.
  int CopyValues(const double* source, int n, int which);
  int CopyFrom(const CValueArrayContainer* other);

  int id = 0;
  int GetCapacity() const { return m_capacity; }
  int GetCount(int which) const { return m_pairs[Pair(which)].count; }
  const double* GetValues(int which) const { return m_pairs[Pair(which)].values.get(); }

 private:
  static int Pair(int which) { return which == 1 ? 1 : which == 2 ? 2 : 0; }
  struct ValuePair {
    int count = 0;
    std::unique_ptr<double[]> values;
  };
  int m_capacity = 0;
  ValuePair m_pairs[3];
};

struct ExchangeCalcRequest {
  const CodeInfo* code = nullptr;
  CExpression* formula = nullptr;
  CString lineName;  // empty: the last output
  CString operand1;
  CString operand2;
  int endDate = 0;
  int startDate = 0;
  int valueCapacity = 0;
  int rangeArgument = 1;
  int period = 1;  // chart period number
  const KLineRecord* firstRecord = nullptr;  // set by the calculation: the first bar of the range (the loader's)
  std::unique_ptr<CValueArrayContainer> result;
  int loaderOption = 0;

  // A result container of the value capacity.
  void Allocate();
};

enum : int {
  EXCHANGE_DONE = 0,
  EXCHANGE_COPY_FAILED = 1,
  EXCHANGE_NO_DATA = 100,
  EXCHANGE_BAD_REQUEST = 101,
  EXCHANGE_EVALUATION_FAILED = 103,
};
int ExchangeCalc(ExchangeCalcRequest* request);
