#pragma once
// A query window on a thread of its own that answers "Compile Data" queries through a function the
// test gives, as the page frame answers the data source; and formulas evaluated over a source.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "formula/DataBuiltins.h"
#include "formula/HostWindow.h"
#include "FormulaTestSupport.h"

using QueryAnswer = std::function<LRESULT(UINT code, LPARAM argument)>;

inline QueryAnswer& CurrentQueryAnswer() {
  static QueryAnswer answer;
  return answer;
}

inline LRESULT CALLBACK DataQueryProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == GetCompileDataMessage() && CurrentQueryAnswer()) return CurrentQueryAnswer()((UINT)w, l);
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(h, m, w, l);
}

// While it lives, the data source's queries reach the answer function.
class QueryWindowHost {
 public:
  explicit QueryWindowHost(QueryAnswer answer) {
    CurrentQueryAnswer() = std::move(answer);
    std::promise<HWND> created;
    m_thread = std::thread([&created] {
      WNDCLASS wc{};
      wc.lpfnWndProc = DataQueryProc;
      wc.lpszClassName = "DataBuiltinsQueryWindow";
      RegisterClass(&wc);
      created.set_value(
          CreateWindow("DataBuiltinsQueryWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    m_window = created.get_future().get();
    SetFormulaQueryWindow(m_window);
  }
  ~QueryWindowHost() {
    SetFormulaQueryWindow(nullptr);
    PostMessage(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
    CurrentQueryAnswer() = nullptr;
  }
  QueryWindowHost(const QueryWindowHost&) = delete;
  QueryWindowHost& operator=(const QueryWindowHost&) = delete;

 private:
  std::thread m_thread;
  HWND m_window = nullptr;
};

// The value a formula's root gives over the source: one number, or FORMULA_SERIES with the series
// left in `series` when given.
inline double EvaluateRootOver(const char* text, CQvDataSource* source, std::vector<double>* series = nullptr) {
  FormulaMaps();
  CExpression f;
  EXPECT_EQ(0, f.Compile(CString(text))) << text;
  CalcSeries slot(0u);
  slot.source = source;
  double result = FORMULA_INVALID;
  f.EvaluateRoot(&result, &slot);
  if (series) {
    series->clear();
    for (int i = 0; i < slot.count; ++i) series->push_back(slot.data[i].value);
  }
  return result;
}
