#pragma once
// Compile messages: what the compiler and the evaluator report, with the fixed text of each code.
// Each thread keeps its own list, so a calculation worker never tears or frees the list that a
// compilation on the UI thread is filling; one thread sees exactly what it always saw.
#include "mfc/Afx.h"

struct CompileError {
  int code = 0;
  int position = -1;
  int length = -1;
  CString* token = nullptr;  // null when empty
  CString* text = nullptr;   // null when empty

  CompileError(int code, int position, int length, LPCSTR token, LPCSTR text);
  ~CompileError();
  CompileError(const CompileError&) = delete;
  CompileError& operator=(const CompileError&) = delete;
};

// Message sent to the registered window for each new record (lParam: the record).
constexpr UINT WM_FORMULA_COMPILE_MESSAGE = 1125;

LPCSTR GetCompileErrorText(int code);
void AddCompileMessage(CompileError* record);  // the list owns the record
void AddCompileMessage(int code, int position, int length, LPCSTR token, LPCSTR text);
void ClearCompileMessages();
int GetCompileMessageCount();
bool HasCompileMessages();
const CompileError* GetCompileMessage(int index);
void SetCompileMessageWindow(HWND window);
