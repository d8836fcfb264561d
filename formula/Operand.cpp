// The innermost parser level: numbers, names and definitions, string literals, quoted references
// to other formulas, stocks and periods, and the resolution of names against the maps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formula/CompileMessages.h"
#include "formula/Expression.h"
#include "formula/Lexer.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"

namespace {

bool IsAsciiDigit(BYTE c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(BYTE c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The data source of a reference to another stock or period. A period keyword is no code: the
// source of another period takes the referring stock's code when it loads.
DataSourceHolder* NewQualifiedSource(const CString& qualifier, WORD requestType, bool isPeriod) {
  SingleCodeRequest request{};
  request.requestType = requestType;
  // A qualifier that is no period keyword, such as a stock code, gives 9 here.
  request.period = GetPeriodOfKeyword(qualifier);
  // Six code characters without a terminator.
  if (!isPeriod)
    std::memcpy(request.code.szCode, qualifier, std::min<size_t>(qualifier.GetLength(), sizeof request.code.szCode));
  auto* holder = new DataSourceHolder;
  holder->source = new CQvDataSource(&request, 0x120000);
  return holder;
}

ExpNode* NewSourceNode(const CString& qualifier, WORD requestType, bool isPeriod) {
  ExpNode* node = NewTextNode(OP_OTHER_SOURCE, qualifier, NODE_OWNS_SOURCE);
  node->object = NewQualifiedSource(qualifier, requestType, isPeriod);
  return node;
}

}  // namespace

// The list receives pointers to the nodes of the tree, not copies, so the tree must outlive every
// use of the list.
void FlattenArguments(ExpNode* tree, PtrArrayHolder* list) {
  if (tree == nullptr || list == nullptr) return;
  if (tree->op != OP_COMMA) {
    list->Add(tree);
    return;
  }
  // The chain leans left: the deepest comma holds the first two elements.
  std::vector<ExpNode*> reversed;
  // For a,b,c the tree is ((a,b),c): the walk collects c and b, stops at a, adds a first and then
  // the collected nodes backwards, which restores a, b, c.
  ExpNode* node = tree;
  while (node && node->op == OP_COMMA) {
    reversed.push_back(node->right);
    node = node->left;
  }
  list->Add(node);
  for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) list->Add(*it);
}

// With FUNCTION_VARIABLE_ARGS the declared count is a minimum, otherwise it must match exactly: a
// declared 2 accepts 3 arguments only with the flag.
bool CheckArgumentCount(CFunExpresion* function, PtrArrayHolder* list) {
  if (function == nullptr || list == nullptr) return false;
  if (function->GetFlags() & FUNCTION_VARIABLE_ARGS)
    return list->GetCount() >= function->GetArgumentCount();
  return list->GetCount() == function->GetArgumentCount();
}

bool CheckCallArgumentCount(const CExpression* formula, PtrArrayHolder* list) {
  if (formula == nullptr || list == nullptr) return false;
  return list->GetCount() == formula->GetParamCount();
}

// With a kind only the formula map is searched. With -1 the maps are tried in the order of the
// stages, then the parent's, and the formula map is not consulted. So NAME_FORMULA comes only from
// a lookup that names a kind. *type tells the caller which class the value may be cast to.
CValue* CExpression::FindName(const CString& name, WORD* type, int kind) const {
  CString key = name;
  key.MakeUpper();
  *type = NAME_NOWHERE;
  if (kind != -1) {
    CValue* value = LookupFormulaName(GetGlobalFormulaMap(), key, kind);
    if (value) *type = NAME_FORMULA;
    return value;
  }
  // The first hit wins, so a global value or function hides a variable or parameter of the same
  // name.
  struct Stage {
    const CFormulaNameMap* map;
    WORD type;
  } stages[] = {{GetGlobalValueMap(), NAME_GLOBAL_VALUE},
                {GetGlobalFunctionMap(), NAME_FUNCTION},
                {m_pVariables, NAME_VARIABLE},
                {m_pParameters, NAME_PARAMETER}};
  for (const Stage& stage : stages) {
    if (stage.map == nullptr) continue;
    if (CValue* value = stage.map->LookupValue(key)) {
      *type = stage.type;
      return value;
    }
  }
  // A name unknown here may be a variable or parameter of the enclosing formula, at any depth of
  // parents.
  if (m_pParent) return m_pParent->FindName(key, type, -1);
  return nullptr;
}

// operand: number | NAME [':' | ':='] | '"' reference '"' | '\'' text '\'' | math-function primary
ExpNode* CExpression::ParseOperand() {
  // Null is returned both for an error and for the plain absence of an operand; callers tell them
  // apart with HasCompileMessages.
  if (HasCompileMessages()) return nullptr;
  SkipBlanks();
  const int start = m_nPosition;
  BYTE c = At(start);
  ExpNode* node = nullptr;

  // Numbers are tested before names because IsIdentifierChar also accepts full-width digits.
  if (IsAsciiDigit(c) || IsNumberStart((char)c, m_strSource, start)) {
    for (;;) {
      BYTE d = At(m_nPosition);
      if (IsAsciiDigit(d) || d == '.')
        ++m_nPosition;
      else if (IsLeadByte(d) && FindWideChar(GetFullWidthDigits(), m_strSource, m_nPosition) >= 0)
        m_nPosition += 2;
      else
        break;
    }
    // atof reads only ASCII digits and periods, so the full-width ones are folded first.
    CString text = NormalizeNumberText(m_strSource.Mid(start, m_nPosition - start));
    SkipBlanks();
    // A colon would make the number a defined name, as in 5:CLOSE, and a name must start with a
    // letter.
    if (MatchSymbol(':', m_strSource, m_nPosition)) {
      CString token;
      token.Format("\" %s \"为非法字符! (\" %s \"前面必须有字母)", (LPCSTR)text, (LPCSTR)text);
      AddCompileMessage(-1012, start, m_nPosition, token, nullptr);
      return nullptr;
    }
    node = NewConstNode(std::atof(text));
  } else if (IsAsciiLetter(c) || IsIdentifierChar((char)c, m_strSource, start)) {
    int end = ScanNameEnd(start);
    CString raw = m_strSource.Mid(start, end - start);
    CString name = NormalizeName(raw);
    // A word operator is no operand. The position goes back to its first byte so that
    // MatchAndOperator or MatchOrOperator can read it.
    if (name.CompareNoCase("AND") == 0 || name.CompareNoCase("OR") == 0 || name == "并且" || name == "或") {
      m_nPosition = start;
      return nullptr;
    }
    m_nPosition = end;
    SkipBlanks();
    // The colon is tested before any lookup, so a name being defined is never taken for a function
    // or an existing variable.
    if (int colon = MatchSymbol(':', m_strSource, m_nPosition)) {
      m_nPosition += colon;
      // Blanks may stand between ':' and '='. When no '=' follows, the position returns to just
      // after the colon, and the colon alone means an output line.
      int afterColon = m_nPosition;
      SkipBlanks();
      BYTE op = OP_OUTPUT;
      if (int equals = MatchSymbol('=', m_strSource, m_nPosition)) {
        m_nPosition += equals;
        op = OP_VARIABLE;
      } else {
        m_nPosition = afterColon;
      }
      // The definition keeps the name as it was written, while lookups below use the normalised
      // one.
      node = NewTextNode(op, raw);
    } else if ((node = ParseMathFunction(name)) != nullptr) {
      // Returned directly, without the position and blank steps at the end of this method.
      return node;
    } else {
      WORD type = NAME_NOWHERE;
      CValue* value = FindName(name, &type, -1);
      node = BuildNamed(value, type, name, CString(), start, end, nullptr, nullptr);
      if (node == nullptr) return nullptr;
    }
  } else if (int quote = MatchSymbol('"', m_strSource, start)) {
    m_nPosition += quote;
    node = ParseQuotedReference(m_nPosition);
    if (node == nullptr) return nullptr;
  } else if (int apostrophe = MatchSymbol('\'', m_strSource, start)) {
    int textStart = start + apostrophe;
    int pos = textStart;
    int close = 0;
    // Moves by whole characters, so the second byte of a double-byte character is never tested as
    // a closing apostrophe.
    while (At(pos) != 0 && (close = MatchSymbol('\'', m_strSource, pos)) == 0)
      pos += (IsLeadByte(At(pos)) && At(pos + 1) != 0) ? 2 : 1;
    if (close == 0) return nullptr;
    // Text and names share OP_NAME; NODE_LITERAL is what tells them apart.
    node = NewTextNode(OP_NAME, m_strSource.Mid(textStart, pos - textStart), NODE_LITERAL);
    m_nPosition = pos + close;
  } else {
    return nullptr;
  }
  // A negative position means none has been set; one set while the node was built is kept.
  if (node->position < 0) node->position = start;
  SkipBlanks();
  return node;
}

ExpNode* CExpression::BuildNamed(CValue* value, WORD type, const CString& name, const CString& line, int start,
                                 int end, const CString* codeQualifier, const CString* periodQualifier) {
  // The casts below are valid only because type comes from the FindName call that produced value;
  // the two must be passed on together.
  switch (type) {
    case NAME_GLOBAL_VALUE:
    case NAME_VARIABLE:
    case NAME_PARAMETER:
      return NewTextNode(OP_NAME, name);
    case NAME_FUNCTION:
      return BuildCall(static_cast<CFunExpresion*>(value), name, start, end, codeQualifier);
    case NAME_FORMULA: {
      // ParseQuotedReference sets at most one of the two qualifiers, as its state is either Code
      // or Period.
      const CString* qualifier = codeQualifier ? codeQualifier : periodQualifier;
      return BuildReference(static_cast<CExpValue*>(value), name, line, start, end, qualifier,
                            periodQualifier != nullptr);
    }
    default:
      AddCompileMessage(-1010, start, end, name, nullptr);
      return nullptr;
  }
}

// Arguments are whatever primary follows the name. When none does, nothing is consumed: a closing
// bar after a name must stay for the absolute value it closes.
ExpNode* CExpression::ParseArguments() {
  int saved = m_nPosition;
  ExpNode* args = ParsePrimary();
  if (args == nullptr && !HasCompileMessages()) m_nPosition = saved;
  return args;
}

ExpNode* CExpression::BuildCall(CFunExpresion* function, const CString& name, int start, int end,
                                const CString* codeQualifier) {
  // The arguments are read first, so a wrong count is reported only once they have parsed without
  // a message.
  ExpNode* args = ParseArguments();
  if (HasCompileMessages()) {
    FreeTree(args);
    return nullptr;
  }
  auto* record = new FunctionCallRecord;
  record->function = function;
  record->args = new PtrArrayHolder;
  if (args) {
    // For a function that declares at most one argument and no variable list, the whole tree is
    // added as one entry, even if it is a comma chain.
    if ((function->GetFlags() & FUNCTION_VARIABLE_ARGS) || function->GetArgumentCount() > 1)
      FlattenArguments(args, record->args);
    else
      record->args->Add(args);
  }
  if (!CheckArgumentCount(function, record->args)) {
    CString token;
    token.Format("\" %s \"函数参数错误! %s", (LPCSTR)name, (LPCSTR)function->GetDescription());
    AddCompileMessage(-1012, start, end, token, nullptr);
    // The record's list points into the argument tree, so the tree is freed separately, after the
    // record.
    delete record;
    FreeTree(args);
    return nullptr;
  }
  ExpNode* call = NewTextNode(OP_CALL, name, NODE_OWNS_CALL);
  call->object = record;
  if (codeQualifier == nullptr) {
    call->left = args;
    UpdateDepth(call);
    return Bounded(call);
  }
  // With a code the source node becomes the root: the arguments hang on its left and the call on
  // its right. call->left is not set, so the argument tree has a single parent.
  ExpNode* other = NewSourceNode(*codeQualifier, 0x412, false);
  other->left = args;
  other->right = call;
  UpdateDepth(other);
  return Bounded(other);
}

ExpNode* CExpression::BuildReference(CExpValue* value, const CString& name, const CString& line, int start,
                                     int end, const CString* qualifier, bool isPeriod) {
  // Null when the formula found under this name has no compiled form; the message then sends the
  // user to that formula.
  CExpression* referenced = value ? value->GetCompiledExpression() : nullptr;
  if (referenced == nullptr) {
    CString token;
    token.Format("公式\" %s \"里有错误,具体到\" %s \"查看! ", (LPCSTR)name, (LPCSTR)name);
    AddCompileMessage(-1037, start, end, token, nullptr);
    return nullptr;
  }
  // An empty line name means that no particular line was asked for and skips this check.
  if (!line.IsEmpty() && referenced->FindLine(line) == nullptr) {
    CString token;
    token.Format("公式\" %s \"里无\" %s \"变量! %s", (LPCSTR)name, (LPCSTR)line, (LPCSTR)referenced->GetNotes());
    AddCompileMessage(-1037, start, end, token, nullptr);
    return nullptr;
  }
  ExpNode* args = ParseArguments();
  if (HasCompileMessages()) {
    FreeTree(args);
    return nullptr;
  }
  auto* ref = new FormulaRef;
  ref->referenced = referenced;
  ref->lineName = line;
  // A formula without parameters gets no list, though the parsed tree still becomes the left child
  // of the node.
  if (args && referenced->GetParamCount() > 0) {
    ref->args = new PtrArrayHolder;
    FlattenArguments(args, ref->args);
  }
  // Each reference gets its own instance of the formula, instantiated with this expression and
  // these arguments, instead of using the shared one from the map.
  auto* instance = new CExpValue;
  auto* formula = new CExpression;
  instance->SetHeldObject(formula);
  formula->SetName(name);
  formula->InstantiateReference(this, ref);
  ref->value = instance;
  // The shared formula and the argument list are needed only while InstantiateReference runs.
  // Deleting the list leaves the nodes in place; they stay reachable through args, which the new
  // node takes over below.
  ref->referenced = nullptr;
  delete ref->args;
  ref->args = nullptr;
  // On failure neither the tree nor the record has a node to hold it yet, so both are released
  // here.
  if (instance->GetCompiledExpression() == nullptr) {
    AddCompileMessage(-1037, start, end, " 公式引用失败! ", nullptr);
    FreeTree(args);
    delete ref;
    return nullptr;
  }
  ExpNode* node = NewTextNode(OP_FORMULA_REF, name, NODE_OWNS_REF);
  node->object = ref;
  node->left = args;
  if (qualifier) node->right = NewSourceNode(*qualifier, 0, isPeriod);
  UpdateDepth(node);
  return Bounded(node);
}

// reference: segment { ('.' | '$' | '#') segment } '"'
ExpNode* CExpression::ParseQuotedReference(int textStart) {
  // Works in two passes: the text is first cut into segments up to the closing quote, then each
  // segment is given a role by the separator that follows it. In TECH.MACD.DIF#WEEK, TECH sets the
  // kind, MACD the name, DIF the line and state Period, and WEEK becomes the qualifier.
  struct Segment {
    CString text;
    char separator;
  };
  std::vector<Segment> segments;
  CString current;
  for (;;) {
    // The source ended before a closing quote.
    if (At(m_nPosition) == 0) {
      AddCompileMessage(-1036, textStart, m_nPosition, nullptr, nullptr);
      return nullptr;
    }
    // Any form of the double quote closes the reference, whichever one opened it. The last segment
    // gets separator 0.
    if (int quote = MatchSymbol('"', m_strSource, m_nPosition)) {
      segments.push_back({current, 0});
      m_nPosition += quote;
      break;
    }
    char separator = 0;
    int width = 0;
    for (char s : {'.', '$', '#'})
      if ((width = MatchSymbol(s, m_strSource, m_nPosition)) != 0) {
        separator = s;
        break;
      }
    if (separator) {
      segments.push_back({current, separator});
      current.Empty();
      m_nPosition += width;
      continue;
    }
    // Copies whole characters, so the second byte of one is never compared with a separator or
    // quote.
    int charWidth = (IsLeadByte(At(m_nPosition)) && At(m_nPosition + 1) != 0) ? 2 : 1;
    current += m_strSource.Mid(m_nPosition, charWidth);
    m_nPosition += charWidth;
  }

  enum { Plain, Code, Period } state = Plain;
  int kind = 0;
  bool functionMark = false;
  CString name, line, qualifier;
  auto fillNameOrLine = [&](const CString& text) {
    if (name.IsEmpty())
      name = text;
    else
      line = text;
  };
  for (size_t i = 0; i < segments.size(); ++i) {
    CString text = NormalizeKeyword(segments[i].text);
    switch (segments[i].separator) {
      case '.':
        // The kind words count only when a '.' follows; elsewhere the same text is an ordinary
        // name.
        if (text == "TECH") kind = FORMULA_KIND_TECH;
        else if (text == "SYSTEM") kind = FORMULA_KIND_SYSTEM;
        else if (text == "EXPLORER") kind = FORMULA_KIND_EXPLORER;
        else if (text == "KCOLOR") kind = FORMULA_KIND_KCOLOR;
        else if (text == "FUN") state = Code, functionMark = true;
        else fillNameOrLine(text);
        break;
      case '$':
        // In 123456$CLOSE the first segment becomes the qualifier and CLOSE, the last one, the
        // name.
        qualifier = text;
        state = Code;
        break;
      case '#':
        fillNameOrLine(text);
        state = Period;
        break;
      default:
        // After '#' the last segment must be the period. Otherwise it fills the first free place
        // in the order name, line, qualifier.
        if (state == Period) qualifier = text;
        else if (name.IsEmpty()) name = text;
        else if (line.IsEmpty()) line = text;
        else qualifier = text;
        break;
    }
  }
  if (state == Period && !IsPeriodKeyword(qualifier)) {
    AddCompileMessage(-1038, textStart, m_nPosition, qualifier, nullptr);
    return nullptr;
  }
  WORD type = NAME_NOWHERE;
  CValue* value = nullptr;
  // FUN, or a code without a kind word, searches functions, values, variables and parameters. All
  // other references search the formulas, with TECH as the kind when none was given.
  if (functionMark || (state == Code && kind == 0))
    value = FindName(name, &type, -1);
  else if (state == Code || state == Period)
    value = FindName(name, &type, FORMULA_KIND_TECH);
  else
    value = FindName(name, &type, kind ? kind : FORMULA_KIND_TECH);
  // Only a code given with '$' qualifies a call; the period qualifies formula lines.
  const CString* code = (state == Code && !qualifier.IsEmpty()) ? &qualifier : nullptr;
  const CString* period = state == Period ? &qualifier : nullptr;
  // The position is now past the closing quote, so arguments are read from the text after the
  // reference.
  return BuildNamed(value, type, name, line, textStart, m_nPosition, code, period);
}
