// The walk over a compiled tree: the dispatch through the operation table, the nodes that are not
// element-wise operators, and the computation of one output line over a range of bars.
#include <algorithm>
#include <atomic>

#include "formula/CompileMessages.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/Lexer.h"
#include "formula/Operations.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "foundation/RunLog.h"

#include <exception>
#include <new>

namespace {
// Problems become messages only in a slot that asks for them, or without a slot.
bool Raises(const CalcSeries* out) { return out == nullptr || out->TestFlag(CALC_RAISE_ERRORS); }
}  // namespace

double CExpressionBase::Evaluate(ExpNode*, CalcSeries*) { return FORMULA_INVALID; }
CQvDataSource* CExpressionBase::GetDataSource() { return nullptr; }

namespace {
// Shared by all job contexts and atomic so that one thread can set it while others read it. Only
// the pointer is guarded: the source must outlive the calculations that use it.
std::atomic<CQvDataSource*> g_jobDataSource{nullptr};
}

void SetJobDataSource(CQvDataSource* source) { g_jobDataSource.store(source); }
CQvDataSource* CJobExpressionContext::GetDataSource() { return g_jobDataSource.load(); }

// One step of the recursive walk. The operation found for the node's code gets this object and two
// operand slots, and calls back here for its children; a code without an operation is taken as a
// name.
double CExpression::Evaluate(ExpNode* node, CalcSeries* out) {
  if (node == nullptr || node->op == 0) {
    if (out && !out->TestFlag(CALC_RAISE_ERRORS)) return FORMULA_INVALID;
    AddCompileMessage(-1000, -1, -1, nullptr, nullptr);
    return FORMULA_INVALID;
  }
  // Each level of the walk has its own operand slots, so nested operators do not overwrite one
  // another's operands.
  CalcSeries left(out), right(out);
  double leftValue = FORMULA_INVALID, rightValue = FORMULA_INVALID;
  // The memory handlers must stand before the CException one, which as the base class would
  // otherwise swallow CMemoryException. What they rethrow ends in EvaluateWhole; other failures
  // make just this node invalid.
  try {
    OperationFn operation = GetOperation(node->op);
    if (operation) return operation(node, out, this, &leftValue, &rightValue, &left, &right);
    return EvaluateName(node, out);
  } catch (CMemoryException*) {
    throw;  // running out of memory fails the whole calculation, it is no invalid value
  } catch (const std::bad_alloc&) {
    throw;
  } catch (CException* e) {
    // MFC exceptions are thrown by pointer, and whoever catches one for good has to free it.
    e->Delete();
  } catch (const std::exception&) {
  }
  return FORMULA_INVALID;
}

CValue* CExpression::LookupForEvaluation(const CString& name, WORD* type) const {
  CString key = NormalizeName(name);
  struct Stage {
    const CFormulaNameMap* map;
    WORD type;
  } stages[] = {{m_pVariables, NAME_VARIABLE},
                {m_pParameters, NAME_PARAMETER},
                {GetGlobalValueMap(), NAME_GLOBAL_VALUE},
                {GetGlobalFunctionMap(), NAME_FUNCTION}};
  // The first map that knows the name wins, so a variable hides a parameter, and a parameter hides
  // a global value or function. The parent is asked after all four maps, so its names are found
  // only when none of these has them.
  for (const Stage& stage : stages) {
    if (stage.map == nullptr) continue;
    if (CValue* value = stage.map->LookupValue(key)) {
      *type = stage.type;
      return value;
    }
  }
  if (m_pParent) return m_pParent->LookupForEvaluation(key, type);
  *type = NAME_NOWHERE;
  return nullptr;
}

// Reads a variable's finished values, evaluates a formula bound to a parameter, or asks any other
// value for its number at the slot's bar.
double CExpression::EvaluateName(ExpNode* node, CalcSeries* out) {
  const CString* name = node->Text();
  if (name == nullptr || name->IsEmpty()) {
    if (Raises(out)) AddCompileMessage(-1032, -1, -1, nullptr, nullptr);
    return FORMULA_INVALID;
  }
  WORD type = NAME_NOWHERE;
  CValue* value = LookupForEvaluation(*name, &type);
  if (value == nullptr || type == NAME_NOWHERE) {
    if (Raises(out)) AddCompileMessage(-1003, -1, -1, *name, nullptr);
    return FORMULA_INVALID;
  }
  if (type == NAME_VARIABLE) {
    auto* variable = DYNAMIC_DOWNCAST(CExpValue, value);
    // A variable is not calculated from here. Its line must have been calculated before, which is
    // why a formula's lines have to run in their order.
    if (variable == nullptr || variable->GetCalcValues() == nullptr || variable->GetCalcCount() <= 0)
      return FORMULA_INVALID;
    FormulaValue* values = variable->GetCalcValues();
    int count = variable->GetCalcCount();
    if (out && out->TestFlag(CALC_ONE_BAR))
      return out->index >= 0 && out->index < count ? values[out->index].value : FORMULA_INVALID;
    // A series needs a slot to be handed over in; without one there is no single number to return.
    if (out == nullptr) return FORMULA_INVALID;
    out->Borrow(values, count);
    return FORMULA_SERIES;
  }
  // A formula value (a parameter bound to an argument) computes itself in this slot.
  if (auto* bound = DYNAMIC_DOWNCAST(CExpValue, value)) {
    CExpression* expression = bound->GetCompiledExpression();
    if (expression == nullptr || expression->GetRoot() == nullptr) return FORMULA_INVALID;
    // The bound formula walks its own tree as its own object, so the names in it are looked up
    // from there and not from the formula that uses the parameter.
    return expression->Evaluate(expression->GetRoot(), out);
  }
  return value->GetValue(out ? out->index : 0);
}

double CExpression::EvaluateCall(ExpNode* node, CalcSeries* out) {
  FunctionCallRecord* record = static_cast<FunctionCallRecord*>(node->object);
  if (record == nullptr || record->function == nullptr) {
    AddCompileMessage(-1009, -1, -1, node->Text() ? (LPCSTR)*node->Text() : nullptr, nullptr);
    return FORMULA_INVALID;
  }
  double result = FORMULA_INVALID;
  int status = record->function->Calc(this, record->args, out, &result);
  // Calc reports success by a negative status; zero and above discard the result.
  return status >= 0 ? FORMULA_INVALID : result;
}

// Calls the function on the node's right side with another data source in place of the formula's
// own, then puts the own source back.
double CExpression::EvaluateOtherSource(ExpNode* node, CalcSeries* out) {
  if (node->right == nullptr) return FORMULA_INVALID;
  DataSourceHolder* holder = node->Holder();
  if (holder && holder->source) {
    holder->source->SetReferenceSource(GetDefaultDataSource());
    holder->source->LoadOtherStock("");
  }
  auto* record = static_cast<FunctionCallRecord*>(node->right->object);
  if (node->right->op != OP_CALL || record == nullptr || record->function == nullptr) {
    AddCompileMessage(-1009, -1, -1, nullptr, nullptr);
    return FORMULA_INVALID;
  }
  // The slot's own source would win over the formula's; both point at the other stock meanwhile.
  DataSourceHolder* savedHolder = m_pHolder;
  CQvDataSource* savedSource = out ? out->source : nullptr;
  m_pHolder = holder;
  if (out && holder) out->source = holder->source;
  double result = FORMULA_INVALID;
  int status = record->function->Calc(this, record->args, out, &result);
  m_pHolder = savedHolder;
  if (out) out->source = savedSource;
  return status < 0 ? result : FORMULA_INVALID;
}

// Calculates another formula's lines in order up to the wanted one, whose series lands in the
// caller's slot through the mirror argument of CalcLines.
double CExpression::EvaluateReference(ExpNode* node, CalcSeries* out) {
  FormulaRef* ref = node->Ref();
  CExpression* referenced = (ref && ref->value) ? ref->value->GetCompiledExpression() : nullptr;
  CFormulaNameMap* variables = referenced ? referenced->GetVariableMap() : nullptr;
  CPtrList* order = variables ? variables->GetOrderList() : nullptr;
  DataSourceHolder* holder = node->right ? node->right->Holder() : nullptr;
  // A reference without qualifier reads the referring formula's own data.
  if (referenced == nullptr || order == nullptr || order->IsEmpty() || variables->CountVisibleItems() <= 0 ||
      (node->right && holder == nullptr)) {
    AddCompileMessage(-1037, -1, -1, nullptr, nullptr);
    return FORMULA_INVALID;
  }
  CValue* target = ref->lineName.IsEmpty() ? referenced->GetVariableAt(-1) : referenced->FindLine(ref->lineName);
  if (target == nullptr) {
    AddCompileMessage(-1037, -1, -1, nullptr, nullptr);
    return FORMULA_INVALID;
  }
  // The source already in the slot goes first, then the formula's own; a qualifier on the
  // reference replaces both below.
  CQvDataSource* source = out ? out->source : nullptr;
  if (source == nullptr) source = GetDataSource();
  if (holder && holder->source) {
    // Another period of the same stock: the source has no code of its own and takes ours.
    CQvDataSource* own = source ? source : GetDefaultDataSource();
    CString code = holder->source->GetCodeText().IsEmpty() && own ? own->GetCodeText() : CString();
    holder->source->SetReferenceSource(GetDefaultDataSource());
    holder->source->LoadOtherStock(code);
    source = holder->source;
  }
  // The calculated lines are kept until the loop is over, because a later line may read the values
  // of an earlier variable.
  CPtrArray lines;
  for (POSITION pos = order->GetHeadPosition(); pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    auto* line = new FormulaLine;
    line->source = source;
    lines.Add(line);
    bool isTarget = value == target;
    // With an empty line and the range 0, 0, CExpression::CalcLines computes all bars. Lines ahead
    // of the target get no mirror: they run only for what the target may read from them.
    value->CalcLines(line, 0, 0, isTarget ? out : nullptr);
    if (isTarget) break;
  }
  for (INT_PTR i = lines.GetSize() - 1; i >= 0; --i) delete static_cast<FormulaLine*>(lines[i]);
  // The lines are gone; no variable may keep reading them.
  for (POSITION pos = order->GetHeadPosition(); pos;)
    if (auto* value = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos))))
      value->ResetCalcState();
  // The target's series is in the slot; say so, or operators would take it for a scalar.
  return (out && out->data) ? FORMULA_SERIES : 0.0;
}

// Evaluating a definition creates a variable instead of a value, so the result is invalid even on
// success. Without NODE_DEFINING the node does nothing, and a tree can be walked again without
// defining its names twice.
double CExpression::EvaluateDefinition(ExpNode* node, CalcSeries* out) {
  if (!(node->flags & NODE_DEFINING)) return FORMULA_INVALID;
  const CString* name = node->left ? node->left->Text() : nullptr;
  if (name == nullptr) return FORMULA_INVALID;
  WORD type = NAME_NOWHERE;
  // The name must be new everywhere the lookup reaches, the global maps and the parents included.
  if (LookupForEvaluation(*name, &type) != nullptr && type != NAME_NOWHERE) {
    if (Raises(out)) {
      // The message covers the name itself: a name of three letters at position 10 gives 10 to 13.
      // An unknown position stays -1 at both ends.
      int at = node->left->position;
      AddCompileMessage(-1031, at, at < 0 ? -1 : at + name->GetLength(), *name, nullptr);
    }
    return FORMULA_INVALID;
  }
  // The variable gets a copy of the right side, so its expression does not share nodes with the
  // statement being evaluated.
  ExpNode* copy = CloneTree(node->right);
  if (copy == nullptr) {
    if (Raises(out)) AddCompileMessage(-1007, -1, -1, nullptr, nullptr);
    return FORMULA_INVALID;
  }
  auto* expression = new CExpression;
  // With this formula as parent, the new line can find the variables and parameters defined here.
  expression->AttachToParent(this, copy);
  auto* value = new CExpValue;
  if (node->op == OP_OUTPUT) value->AddFlags(VALUE_OUTPUT_LINE);
  value->SetHeldObject(expression);
  AddVariable(*name, value);
  return FORMULA_INVALID;
}

namespace {
// True when the chain of left children from the node reaches the definition of the name.
bool LeftChainNames(const ExpNode* node, const CString& key) {
  for (; node; node = node->left)
    if (node->Text() && NormalizeName(*node->Text()) == key) return true;
  return false;
}
}  // namespace

// The comma has two meanings. Once the formula has variables, it attaches the items after a
// statement to the variable at the tail of the order list; before that, it picks one of two
// values.
double CExpression::EvaluateComma(ExpNode* node, CalcSeries* out) {
  CPtrList* order = m_pVariables ? m_pVariables->GetOrderList() : nullptr;
  if (order && !order->IsEmpty()) {
    auto* variable = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetTail()));
    // Attributes attach once: a later evaluation of the same statement adds nothing.
    if (variable == nullptr || (variable->GetParameterMap() && !variable->GetParameterMap()->IsEmpty()))
      return FORMULA_INVALID;
    // Stays null when the statement does not belong to the last variable, and then nothing is
    // attached.
    ExpNode* top = nullptr;
    if (variable->HasFlag(VALUE_UNNAMED_LINE)) {
      CExpression* own = variable->GetExpression();
      top = own ? own->GetRoot() : nullptr;
    } else if (LeftChainNames(node, m_pVariables->FindKeyOf(variable))) {
      top = node;
    }
    // Commas nest to the left, so the walk meets the items from last to first: X:A,B,C adds C,
    // then B, and stops at the definition.
    for (ExpNode* comma = top; comma && comma->op == OP_COMMA; comma = comma->left) {
      ExpNode* copy = CloneTree(comma->right);
      if (copy == nullptr) {
        if (Raises(out)) AddCompileMessage(-1007, -1, -1, nullptr, nullptr);
        continue;
      }
      auto* item = new CExpression;
      item->AttachToParent(this, copy);
      auto* itemValue = new CExpValue;
      itemValue->SetHeldObject(item);
      variable->AddParameter(itemValue);
    }
    return FORMULA_INVALID;
  }
  CalcSeries left(out), right(out);
  double a = Evaluate(node->left, &left);
  double b = Evaluate(node->right, &right);
  // Of two single numbers the first valid one is taken.
  if (left.data == nullptr && right.data == nullptr) return a != FORMULA_INVALID ? a : b;
  if (out == nullptr) return FORMULA_INVALID;
  // The left series wins and the right one serves only when the left is none. The result still has
  // the longer length: 100 bars on the left and 120 on the right give 100 values and 20 invalid
  // bars.
  CalcSeries* used = left.data ? &left : &right;
  out->SetSize(std::max(left.count, right.count), FORMULA_INVALID);
  out->SetFlag(used->flags & CALC_DRAWING);
  if (out->data)
    for (int i = 0; i < used->count && i < out->count; ++i) out->data[i].Assign(&used->data[i]);
  return FORMULA_SERIES;
}

// Returns 0 when the walk finished, even with an invalid result, -1 without a tree and -2 when
// memory ran out.
int CExpression::EvaluateRoot(double* result, CalcSeries* slot) {
  if (m_pRoot == nullptr) return -1;
  return EvaluateWhole(m_pRoot, slot, result) ? 0 : -2;
}

// The outer end of a calculation, where the memory errors that Evaluate passes on are caught and
// become a false return.
bool CExpression::EvaluateWhole(ExpNode* root, CalcSeries* slot, double* result) {
  try {
    *result = Evaluate(root, slot);
    return true;
  } catch (CMemoryException* e) {
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  // Gives back what the slot had gathered, so a half-built series is not taken for a result.
  if (slot) slot->ReleaseData();
  *result = FORMULA_INVALID;
  WriteRunLog("formula calculation stopped: out of memory");
  return false;
}

// Fills a line in one of two ways: an empty line with the range 0, 0 is sized and filled whole,
// any other call writes just the bars from first up to end. Returns 0 when nothing could be
// calculated, else 1.
int CExpression::CalcLines(FormulaLine* line, int first, int end, CalcSeries* mirror, int* range) {
  if (line == nullptr || first < 0) return 0;
  // A slot without flags does not ask for messages, so the problems that Raises decides on pass
  // silently and show as invalid values.
  CalcSeries slot(0u);
  slot.rangeStart = first;
  slot.rangeEnd = end;
  slot.source = line->source;
  slot.lineTag = line->rangeRecord;
  if (m_pRoot == nullptr) return 0;
  double result;
  if (!EvaluateWhole(m_pRoot, &slot, &result)) return 0;
  line->style |= slot.flags & CALC_DRAWING;
  const bool full = line->values == nullptr && first == 0 && end == 0;
  // The formula came out as one number. A range is filled with it, while a whole calculation
  // leaves the line unsized.
  if (slot.data == nullptr) {
    if (result == 2147483647.0 || full) return 1;
    for (int i = first; i < end && i < line->count; ++i) {
      FormulaValue v(result);
      line->values[i].Assign(&v);
    }
    return 1;
  }
  const int length = slot.count;
  if (full) {
    if (mirror) {
      mirror->SetSize(length, FORMULA_INVALID);
      // The mirror receives copies of its own, since the slot they come from ends with this call.
      mirror->ClearFlag(CALC_BORROWED);
    }
    if (range) {
      range[0] = 0;
      range[1] = length;
    }
    // Without extensions anywhere only numbers move, and the line takes them as it is sized.
    const bool numbersOnly = FormulaValueExt::NoneLive();
    line->SetSize(length, 0, numbersOnly ? slot.data : nullptr);
    // The second target is null when SetSize above has already given the line its numbers;
    // otherwise both are filled value by value, extensions included.
    FormulaValue* targets[2] = {mirror ? mirror->data : nullptr, numbersOnly ? nullptr : line->values};
    for (FormulaValue* target : targets) {
      if (target == nullptr) continue;
      if (numbersOnly)
        CopyNumbers(target, slot.data, length);
      else
        for (int i = 0; i < length; ++i) target[i].Assign(&slot.data[i]);
    }
    return 1;
  }
  // Three limits apply to the range: for first 90, end 120, a series of 100 bars and a line of
  // 110, bars 90 to 99 are written and the rest keep what they had.
  int stop = length != end ? std::min(length, end) : end;
  for (int i = first; i < stop && i < line->count; ++i) line->values[i].Assign(&slot.data[i]);
  return 1;
}
