/*
 * Collects error records in a list held by the calling thread and maps error codes to fixed texts.
 * Adding a record first announces it to the registered window, if there is one, then appends it.
 * The window handle is shared by all threads, while counting, reading and clearing touch the
 * caller's list alone.
 */
#include "formula/CompileMessages.h"

#include <atomic>
#include <vector>

#include "formula/HostWindow.h"

namespace {

struct CodeText {
  int code;
  LPCSTR text;
};

const CodeText kTexts[] = {
    {-1001, "被 0 除"},
    {-1002, "未知错误"},
    {-1003, "变量未定义"},
    {-1004, "log 参数错"},
    {-1005, "变量已经存在"},
    {-1006, "函数已经存在"},
    {-1007, "操作单元复制失败"},
    {-1008, "无效变量"},
    {-1009, "函数不存在"},
    {-1010, "变量不存在"},
    {-1011, "操作符错误"},
    {-1012, "函数参数错误"},
    {-1013, "不能识别的字符"},
    {-1014, "+加号右边错误"},
    {-1015, "-减号右边错误"},
    {-1016, "+乘号右边错误"},
    {-1017, "-除号右边错误"},
    {-1018, "^乘方右边错误"},
    {-1019, "(左括号错误"},
    {-1021, ")右括号错误"},
    {-1022, "| |绝对值左边错误"},
    {-1023, "| |绝对值右边错误"},
    {-1024, "逻辑操作符右边错误(< > = == >= <= <> !=)"},
    {-1025, "逗号右边错误"},
    {-1026, "or || 逻辑或右边错误"},
    {-1027, "and && 逻辑并且右边错误"},
    {-1028, ":=赋值表达式右边错误"},
    {-1029, ":绘图操作符右边错误"},
    {-1030, "!取反右边错误"},
    {-1031, "标识符已经存在"},
    {-1032, "标识符未定义"},
    {-1033, "注释错误/**/ //"},
    {-1034, "至少需要一个表达式"},
    {-1035, "至少需要一个绘图表达式"},
    {-1036, "缺少引用符号"},
    {-1037, "缺少引用参数"},
    {-1038, "不能识别的周期"},
};

// One list per thread: workers evaluating formulas add to their own list only.
struct MessageList {
  std::vector<CompileError*> records;
  ~MessageList() {
    for (auto it = records.rbegin(); it != records.rend(); ++it) delete *it;
  }
};
thread_local MessageList t_messages;

std::atomic<HWND> g_messageWindow{nullptr};

// An empty string gives null just as a null pointer does, so readers of token and text must test
// for null.
CString* CopyOrNull(LPCSTR s) { return (s && *s) ? new CString(s) : nullptr; }

}  // namespace

CompileError::CompileError(int code_, int position_, int length_, LPCSTR token_, LPCSTR text_)
    : code(code_), position(position_), length(length_), token(CopyOrNull(token_)), text(CopyOrNull(text_)) {}

CompileError::~CompileError() {
  delete token;
  delete text;
}

// A code without an entry, such as -1020, gives an empty string, not null.
LPCSTR GetCompileErrorText(int code) {
  for (const CodeText& entry : kTexts)
    if (entry.code == code) return entry.text;
  return "";
}

void AddCompileMessage(CompileError* record) {
  if (record == nullptr) return;
  // One load serves both the check and the send, so a handle stored meanwhile by another thread
  // cannot come between them.
  HWND window = g_messageWindow.load();
  if (window && FormulaIsWindow(window))
    FormulaSendMessage(window, WM_FORMULA_COMPILE_MESSAGE, 0, (LPARAM)record);
  // The append follows the send, so during that call GetCompileMessageCount does not yet count
  // this record.
  t_messages.records.push_back(record);
}

void AddCompileMessage(int code, int position, int length, LPCSTR token, LPCSTR text) {
  AddCompileMessage(new CompileError(code, position, length, token, text));
}

void ClearCompileMessages() {
  auto& records = t_messages.records;
  while (!records.empty()) {
    delete records.back();
    records.pop_back();
  }
  // Popping leaves the vector's capacity allocated; this asks for it to be released.
  records.shrink_to_fit();
}

int GetCompileMessageCount() { return (int)t_messages.records.size(); }

bool HasCompileMessages() { return !t_messages.records.empty(); }

// The list keeps ownership: the pointer is good until this thread clears its messages or ends. An
// index outside the list gives null.
const CompileError* GetCompileMessage(int index) {
  const auto& records = t_messages.records;
  return index >= 0 && index < (int)records.size() ? records[index] : nullptr;
}

void SetCompileMessageWindow(HWND window) { g_messageWindow.store(window); }
