#pragma once
// One node of a compiled formula: an operator byte, two children, ownership flags, the node's
// object and its payload (a constant or a name text).
#include "formula/FormulaValue.h"

class CFunExpresion;
class CExpValue;

// Operator bytes of the tree.
enum : BYTE {
  OP_NOT = 33,
  OP_MUL = 42,
  OP_ADD = 43,
  OP_SUB = 45,
  OP_DIV = 47,
  OP_LT = 60,
  OP_EQ = 61,
  OP_GT = 62,
  OP_CONST = 64,
  OP_POW = 94,
  OP_NAME = 96,
  OP_ABS = 124,
  OP_SIN = 151,
  OP_COS = 152,
  OP_EXP = 153,
  OP_SQRT = 154,
  OP_LOGX = 155,
  OP_TG = 156,
  OP_CTG = 157,
  OP_ASIN = 158,
  OP_ACOS = 159,
  OP_ATAN = 160,
  OP_GE = 161,
  OP_LE = 162,
  OP_NE = 163,
  OP_OR = 164,
  OP_AND = 165,
  OP_STATEMENTS = 166,
  OP_COMMA = 167,
  OP_VARIABLE = 168,  // :=
  OP_OUTPUT = 169,    // :
  OP_CALL = 170,
  OP_FORMULA_REF = 171,
  OP_OTHER_SOURCE = 172,
  OP_RESERVED = 255,
};

// Node flags.
enum : BYTE {
  NODE_TEXT = 0x01,         // payload is an owned CString
  NODE_DEFINING = 0x02,     // the compiler is check-evaluating this definition
  NODE_OWNS_CALL = 0x04,
  NODE_OWNS_REF = 0x08,
  NODE_OWNS_SOURCE = 0x10,
  NODE_LITERAL = 0x20,      // an operator-96 text is a string literal, not a name
};

// Object of a call node: the function and the argument nodes (which belong to the tree).
struct FunctionCallRecord {
  CFunExpresion* function = nullptr;
  PtrArrayHolder* args = nullptr;
  ~FunctionCallRecord() { delete args; }
};

// Object of a reference to another formula's output line.
struct FormulaRef {
  CExpValue* value = nullptr;  // owned private instance (first the referenced formula itself)
  CString lineName;            // empty: the last line
  PtrArrayHolder* args = nullptr;  // arguments while the instance is bound; gone afterwards
  CExpression* referenced = nullptr;  // the referenced formula while the instance is bound
  ~FormulaRef();
};

// Object of an other-stock or other-period node.
struct DataSourceHolder {
  CQvDataSource* source = nullptr;
  ~DataSourceHolder();
};

struct ExpNode {
  ExpNode* left = nullptr;
  ExpNode* right = nullptr;
  BYTE op = 0;
  BYTE flags = 0;
  void* object = nullptr;
  union {
    double number;
    CString* text;
  } payload{0.0};
  int position = -1;  // where the operand started in the source; for messages about it
  int depth = 1;      // levels of the subtree, this node included: the parser bounds it

  ExpNode() = default;
  virtual ~ExpNode();
  ExpNode(const ExpNode&) = delete;
  ExpNode& operator=(const ExpNode&) = delete;

  // The name or literal text, null for other nodes.
  const CString* Text() const { return (flags & NODE_TEXT) ? payload.text : nullptr; }
  void SetText(LPCSTR text);
  FunctionCallRecord* Call() const { return op == OP_CALL ? static_cast<FunctionCallRecord*>(object) : nullptr; }
  FormulaRef* Ref() const { return op == OP_FORMULA_REF ? static_cast<FormulaRef*>(object) : nullptr; }
  DataSourceHolder* Holder() const {
    return op == OP_OTHER_SOURCE ? static_cast<DataSourceHolder*>(object) : nullptr;
  }
};

ExpNode* NewNode(BYTE op, ExpNode* left = nullptr, ExpNode* right = nullptr);
// Recomputes a node's depth after its children were set.
void UpdateDepth(ExpNode* node);
// Deepest tree the parser builds: every walk of a tree recurses once per level.
constexpr int kMaxTreeDepth = 1000;
ExpNode* NewConstNode(double value);
ExpNode* NewTextNode(BYTE op, LPCSTR text, BYTE extraFlags = 0);
void FreeTree(ExpNode* node);
ExpNode* CloneTree(const ExpNode* node);
void CopyNodePayload(ExpNode* to, const ExpNode* from);
// True when the node or one below it carries one of the first setLength bytes of the set.
bool TreeHasOperator(const ExpNode* node, const BYTE* set, int setLength);
