// The formula parser: recursive descent, one function per precedence level, loosest first.
// Every level returns null at once when a message is already listed, so the first problem ends
// the parse; the level that finds a problem reports it and frees what it built.
#include <cstring>

#include "formula/CompileMessages.h"
#include "formula/Expression.h"
#include "formula/Lexer.h"
#include "formula/Values.h"

namespace {
// The set GetDefinitionOperators hands out until MarkDefinitionOperators has added a first byte.
const BYTE kDefaultDefinitionOperators[] = {OP_VARIABLE, OP_OUTPUT};

// Nesting the parser descends into (brackets, signs, negations, arguments, and the formulas a
// reference compiles), as compact compilers bound their C levels: deeper text is refused with a
// message instead of running out of stack.
constexpr int kMaxNesting = 200;
// Reported as the general error, with what went wrong as its token.
constexpr int kTooDeep = -1002;
constexpr char kTooDeepText[] = "表达式嵌套太深";
// Counted per thread rather than per CExpression, so a formula compiled while another one is being
// parsed on the same thread adds to the same count.
thread_local int t_nesting = 0;

// The destructor takes the level back on whichever return leaves the scope. TooDeep is asked after
// the constructor has counted, so 200 open levels pass and the 201st is refused.
struct NestingLevel {
  NestingLevel() { ++t_nesting; }
  ~NestingLevel() { --t_nesting; }
  bool TooDeep() const { return t_nesting > kMaxNesting; }
};
}

// ---- compiling

int CExpression::Compile(const CString& text) {
  // Messages are cleared first because the parse functions give up as soon as one is listed. The
  // result is the number of messages, so 0 means success; what ParseProgram returns is dropped.
  // The two NUL characters count in GetLength, but the parse ends at the first.
  ClearCompileMessages();
  m_strSource = text;
  m_strSource.AppendChar('\0');
  m_strSource.AppendChar('\0');
  ParseProgram();
  return GetCompileMessageCount();
}

// Parses the text already held, such as one that Serialize has just loaded; Serialize drops the
// old tree and leaves the compiling to this call.
int CExpression::Compile() {
  ClearCompileMessages();
  ParseProgram();
  return GetCompileMessageCount();
}

int CExpression::Compile(LPCSTR text) {
  ClearCompileMessages();
  m_strSource.Format("%s", text ? text : "");
  ParseProgram();
  return GetCompileMessageCount();
}

// Takes over partial and frees it, then returns null so that a level can report and leave in one
// statement. The caller must not touch the node afterwards.
ExpNode* CExpression::Fail(int code, LPCSTR token, ExpNode* partial) {
  AddCompileMessage(code, m_nPosition, m_strSource.GetLength(), token, nullptr);
  FreeTree(partial);
  return nullptr;
}

// Limits the depth of the tree, which NestingLevel can't do: 1+1+1+1 is read by a loop without
// deeper nesting, yet each further '+' puts the earlier sum one level lower. A node that is too
// deep is freed here, so a caller that gets null just returns. A null node passes through without
// a message.
ExpNode* CExpression::Bounded(ExpNode* node) {
  if (node == nullptr || node->depth <= kMaxTreeDepth) return node;
  return Fail(kTooDeep, kTooDeepText, node);
}

// Runs the statement once during the compile and drops its value together with the local slot.
void CExpression::CheckEvaluate(ExpNode* statement) {
  CalcSeries slot(CALC_RAISE_ERRORS | CALC_DEFINE);
  Evaluate(statement, &slot);
}

// program: statements <end>
int CExpression::ParseProgram() {
  // Returns -1 after a full parse and otherwise the position where it stopped. Empty text counts
  // as no error: it returns 0 before the old tree is freed, so m_pRoot stays as it was.
  if (m_strSource.IsEmpty() || At(0) == 0) return 0;
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  m_nPosition = 0;
  ExpNode* root = ParseStatements();
  SkipBlanks();
  // A problem reported below has already ended the parse; only a clean parse is judged here.
  bool failed = HasCompileMessages();
  // Text is left over when no level could use the next character: in 1+2) the sum is complete and
  // the bracket remains. The tree built so far is then dropped, and both messages carry the rest
  // of the text as their token.
  if (!failed && At(m_nPosition) != 0) {
    AddCompileMessage(-1013, m_nPosition, m_strSource.GetLength(), (LPCSTR)m_strSource + m_nPosition, nullptr);
    FreeTree(root);
    root = nullptr;
    AddCompileMessage(-1034, m_nPosition, m_strSource.GetLength(), (LPCSTR)m_strSource + m_nPosition, nullptr);
    return m_nPosition;
  }
  if (failed) {
    FreeTree(root);
    return m_nPosition;
  }
  // Neither a tree nor a message: no level found anything to read and none reported it, so it is
  // reported here.
  if (root == nullptr) {
    AddCompileMessage(-1034, m_nPosition, m_strSource.GetLength(), (LPCSTR)m_strSource + m_nPosition, nullptr);
    return m_nPosition;
  }
  m_pRoot = root;
  // ParseStatements registers statements only once it meets a ';', so a formula of one statement
  // gets its output line here. If the parse has already created m_pVariables, nothing is added.
  if (m_pVariables == nullptr && root->op != OP_STATEMENTS) RegisterUnnamedStatement(root);
  m_nPosition = -1;
  return -1;
}

// statements: list { ';' list } [';']
ExpNode* CExpression::ParseStatements() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseList();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  while (int width = MatchSymbol(';', m_strSource, m_nPosition)) {
    ExpNode* sequence = NewNode(OP_STATEMENTS, node);
    // From the second ';' on, node is the sequence built in the round before, whose parts are
    // already registered. A;B;C becomes (A;B);C: A and B are registered in the first round, C in
    // the second.
    if (node->op != OP_STATEMENTS) RegisterUnnamedStatement(node);
    // Evaluated before the text after the ';' is parsed. In later rounds this runs the whole
    // sequence so far again.
    CheckEvaluate(node);
    m_nPosition += width;
    sequence->right = ParseList();
    UpdateDepth(sequence);
    if (Bounded(sequence) == nullptr) return nullptr;
    // A closing ';' with nothing after it is allowed and leaves right null. A failed statement
    // also ends here; its message is listed, so ParseProgram frees the returned sequence.
    if (sequence->right == nullptr) return sequence;
    RegisterUnnamedStatement(sequence->right);
    CheckEvaluate(sequence->right);
    node = sequence;
    SkipBlanks();
  }
  return node;
}

// list: definition { ',' definition }
ExpNode* CExpression::ParseList() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseDefinition();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  while (int width = MatchSymbol(',', m_strSource, m_nPosition)) {
    node = NewNode(OP_COMMA, node);
    m_nPosition += width;
    node->right = ParseDefinition();
    // Unlike ';', a ',' must be followed by another definition. The new node already owns the left
    // part, so freeing it frees both.
    if (node->right == nullptr) return Fail(-1025, CString((char)OP_COMMA, 1), node);
    // The right child was attached after NewNode, so the depth has to be worked out again before
    // Bounded reads it.
    UpdateDepth(node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

// definition: or | NAME ':' or | NAME ':=' or
ExpNode* CExpression::ParseDefinition() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseOr();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  // The ':' or ':=' is not looked for here: a childless text node with one of these two operators
  // is the name itself, and the text at the current position is its body. The definition takes the
  // same operator and keeps the name as its left child.
  bool isNameNode = (node->op == OP_VARIABLE || node->op == OP_OUTPUT) && node->left == nullptr &&
                    node->right == nullptr && (node->flags & NODE_TEXT);
  if (!isNameNode) return node;
  ExpNode* definition = NewNode(node->op, node);
  definition->right = ParseOr();
  if (definition->right == nullptr) {
    bool variable = definition->op == OP_VARIABLE;
    // With a message listed, the body has reported its own problem and only the memory is
    // released. Without one the body is missing, which is reported with the sign that belongs to
    // the operator.
    if (HasCompileMessages()) {
      FreeTree(definition);
      return nullptr;
    }
    return Fail(variable ? -1028 : -1029, variable ? ":=" : ":", definition);
  }
  UpdateDepth(definition);
  if (Bounded(definition) == nullptr) return nullptr;
  // The flag is set for this one evaluation, which does the defining, and cleared again so that
  // later runs of the same tree don't see it.
  definition->flags |= NODE_DEFINING;
  Evaluate(definition, nullptr);
  definition->flags &= ~NODE_DEFINING;
  return definition;
}

// or: and { OR and }
ExpNode* CExpression::ParseOr() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseAnd();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  // The position isn't advanced here as it is after MatchSymbol; the match itself has to step over
  // the operator. Operands come from the next tighter level, so A||B&&C is A||(B&&C).
  while (MatchOrOperator()) {
    node = NewNode(OP_OR, node, ParseAnd());
    if (node->right == nullptr) return Fail(-1026, "||", node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

// and: relation { AND relation }
ExpNode* CExpression::ParseAnd() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseRelation();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  while (MatchAndOperator()) {
    node = NewNode(OP_AND, node, ParseRelation());
    if (node->right == nullptr) return Fail(-1027, "&&", node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

namespace {
// The byte of a comparison from its first character and an optional '=' or '>' after it.
BYTE ComparisonByte(char first, char second) {
  // Both '<>' and '!=' give OP_NE, and '==' is the same as '='. A '!' without '=' after it gives
  // OP_RESERVED.
  switch (first) {
    case '<':
      return second == '=' ? OP_LE : second == '>' ? OP_NE : OP_LT;
    case '>':
      return second == '=' ? OP_GE : OP_GT;
    case '=':
      return OP_EQ;
    default:  // '!'
      return second == '=' ? OP_NE : OP_RESERVED;
  }
}
}  // namespace

// relation: sum { comparison sum }
ExpNode* CExpression::ParseRelation() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseSum();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  for (;;) {
    char first = 0;
    int width = 0;
    for (char c : {'<', '>', '=', '!'})
      if ((width = MatchSymbol(c, m_strSource, m_nPosition)) != 0) {
        first = c;
        break;
      }
    if (first == 0) break;
    // MatchSymbol returns the width of the form it found, or 0 for none, so the position moves by
    // that width and not by a fixed 1.
    m_nPosition += width;
    char second = 0;
    for (char c : {'=', '>'})
      if (int w = MatchSymbol(c, m_strSource, m_nPosition)) {
        second = c;
        m_nPosition += w;
        break;
      }
    // The result becomes the left operand of the next round, so 1<2<3 is read as (1<2)<3.
    node = NewNode(ComparisonByte(first, second), node, ParseSum());
    if (node->right == nullptr) return Fail(-1024, CString((char)node->op, 1), node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

// sum: product { ('+' | '-') product }
ExpNode* CExpression::ParseSum() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseProduct();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  for (;;) {
    BYTE op = OP_ADD;
    int width = MatchSymbol('+', m_strSource, m_nPosition);
    if (width == 0 && (width = MatchSymbol('-', m_strSource, m_nPosition)) != 0) op = OP_SUB;
    if (width == 0) break;
    m_nPosition += width;
    // Each round wraps the sum so far as the left operand: 10-3-2 is (10-3)-2, which is 5. The
    // node is built before its right side is checked, so Fail can free both sides through it.
    node = NewNode(op, node, ParseProduct());
    if (node->right == nullptr) return Fail(op == OP_ADD ? -1014 : -1015, op == OP_ADD ? "+" : "-", node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

// product: power { ('*' | '/') power }
ExpNode* CExpression::ParseProduct() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParsePower();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  for (;;) {
    BYTE op = OP_MUL;
    int width = MatchSymbol('*', m_strSource, m_nPosition);
    if (width == 0 && (width = MatchSymbol('/', m_strSource, m_nPosition)) != 0) op = OP_DIV;
    if (width == 0) break;
    m_nPosition += width;
    // '*' and '/' share one level and group from the left: 8/4*2 is (8/4)*2, which is 4.
    node = NewNode(op, node, ParsePower());
    if (node->right == nullptr) return Fail(op == OP_MUL ? -1016 : -1017, op == OP_MUL ? "*" : "/", node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

// power: not { '^' not }   (left-associative: 2^3^2 is (2^3)^2)
ExpNode* CExpression::ParsePower() {
  if (HasCompileMessages()) return nullptr;
  ExpNode* node = ParseNot();
  if (node == nullptr) return nullptr;
  SkipBlanks();
  while (At(m_nPosition) == '^') {
    ++m_nPosition;
    node = NewNode(OP_POW, node, ParseNot());
    if (node->right == nullptr) return Fail(-1018, "^", node);
    if (Bounded(node) == nullptr) return nullptr;
    SkipBlanks();
  }
  return node;
}

// not: '!' not | primary
ExpNode* CExpression::ParseNot() {
  if (HasCompileMessages()) return nullptr;
  SkipBlanks();
  // The '!' is taken below the level of '^', so !A^B is (!A)^B. Its operand goes into the right
  // slot and the left one stays null.
  if (At(m_nPosition) != '!') return ParsePrimary();
  ++m_nPosition;
  NestingLevel level;
  if (level.TooDeep()) return Fail(kTooDeep, kTooDeepText, nullptr);
  ExpNode* node = NewNode(OP_NOT, nullptr, ParseNot());
  if (node->right == nullptr) return Fail(-1030, "!", node);
  return Bounded(node);
}

// primary: '-' sum | '(' list ')' | '|' list '|' | operand
ExpNode* CExpression::ParsePrimary() {
  if (HasCompileMessages()) return nullptr;
  // Every bracket comes back through this function by way of ParseList, so counting here bounds
  // the whole chain of calls from list down to primary.
  NestingLevel level;
  if (level.TooDeep()) return Fail(kTooDeep, kTooDeepText, nullptr);
  SkipBlanks();
  if (int width = IsUnaryMinus()) {
    m_nPosition += width;
    // The sign covers the whole sum after it: -A+B is -(A+B). Stored formulas rely on it.
    ExpNode* node = NewNode(OP_MUL, NewConstNode(-1.0), ParseSum());
    // No message of its own: an outer level that misses its operand reports it, or in the end
    // ParseProgram.
    if (node->right == nullptr) {
      FreeTree(node);
      return nullptr;
    }
    return Bounded(node);
  }
  if (int width = MatchSymbol('(', m_strSource, m_nPosition)) {
    m_nPosition += width;
    ExpNode* inner = ParseList();
    if (inner == nullptr) return nullptr;
    // ParseList returns with the blanks after its last item already skipped, so the bracket can be
    // tested directly. Brackets leave no node; they show only in the shape of the tree.
    int close = MatchSymbol(')', m_strSource, m_nPosition);
    if (close == 0) return Fail(-1021, "(", inner);
    m_nPosition += close;
    return inner;
  }
  if (int width = MatchSymbol('|', m_strSource, m_nPosition)) {
    // Two bars in a row don't open an absolute value and are left to ParseOperand.
    if (MatchSymbol('|', m_strSource, m_nPosition + width)) return ParseOperand();
    m_nPosition += width;
    ExpNode* inner = ParseList();
    if (inner == nullptr) return nullptr;
    int close = MatchSymbol('|', m_strSource, m_nPosition);
    if (close == 0) return Fail(-1023, "|", inner);
    m_nPosition += close;
    return Bounded(NewNode(OP_ABS, inner));
  }
  return ParseOperand();
}

// Tells a sign from a subtraction by the last character before it that isn't blank. At the start
// of the text, or after one of the listed operator characters, the '-' is a sign and its width is
// returned: in (-B it is, in A - B it is not.
int CExpression::IsUnaryMinus() const {
  int width = MatchSymbol('-', m_strSource, m_nPosition);
  if (width == 0) return 0;
  if (m_nPosition == 0) return width;
  int i = m_nPosition - 1;
  while (i >= 0) {
    BYTE b = At(i);
    if (b != ' ' && b != '\t' && b != '\r' && b != '\n') break;
    --i;
  }
  if (i < 0) return width;
  BYTE b = At(i);
  // strchr also finds the terminating NUL, so a zero byte has to be ruled out separately.
  if (std::strchr("(,&|!-=><", b) && b != 0) return width;
  // The character before may take two bytes, in which case i stands on its second byte and the
  // lookup starts at the first.
  if (i >= 1 && IsLeadByte(At(i - 1)) && FindWideChar(GetOperatorContextChars(), m_strSource, i - 1) >= 0)
    return width;
  return 0;
}

// Returns null without a message when the name isn't in the table. The argument is a single
// primary stored in the left slot, so SIN(X)+1 takes only (X).
ExpNode* CExpression::ParseMathFunction(const CString& name) {
  static const struct {
    LPCSTR name;
    BYTE op;
  } kMath[] = {{"SIN", OP_SIN},   {"COS", OP_COS},   {"EXP", OP_EXP},   {"SQRT", OP_SQRT},
               {"LOGX", OP_LOGX}, {"TG", OP_TG},     {"CTG", OP_CTG},   {"ASIN", OP_ASIN},
               {"ACOS", OP_ACOS}, {"ATG", OP_ATAN},  {"ATAN", OP_ATAN}};
  for (const auto& entry : kMath) {
    if (name != entry.name) continue;
    ExpNode* node = NewNode(entry.op, ParsePrimary());
    SkipBlanks();
    return Bounded(node);
  }
  return nullptr;
}

// Gives a statement without a name an output line of its own. The line gets a clone, so the
// caller's tree and the line can be freed independently. A statement that holds a definition
// operator anywhere in its tree gets no such line.
void CExpression::RegisterUnnamedStatement(ExpNode* statement) {
  if (statement == nullptr) return;
  int count = 0;
  const BYTE* set = GetDefinitionOperators(&count);
  if (TreeHasOperator(statement, set, count)) return;
  auto* line = new CExpression;
  line->AttachToParent(this, CloneTree(statement));
  auto* value = new CExpValue;
  value->SetHeldObject(line);
  value->AddFlags(VALUE_OUTPUT_LINE | VALUE_UNNAMED_LINE);
  if (m_pVariables == nullptr) m_pVariables = new CFormulaNameMap;
  // The first unnamed line is NONE, the next NONE(1), then NONE(2).
  CString name = MakeUniqueName("", "NONE", m_pVariables);
  m_pVariables->SetAt(NormalizeName(name), value);
}

CString MakeUniqueName(LPCSTR prefix, LPCSTR base, const CFormulaNameMap* map) {
  // Without a map nothing can clash and the base is returned as it is. Otherwise the plain
  // candidate is tried first, then numbered ones. With a prefix, the numbered candidates are
  // looked up with its first letter in front, but the name is returned without that letter.
  if (map == nullptr) return base;
  CString p = prefix ? prefix : "";
  CString candidate = p.IsEmpty() ? CString(base) : p;
  CObject* found = nullptr;
  int i = 1;
  bool first = true;
  while (map->Lookup(candidate, found)) {
    if (p.IsEmpty())
      candidate.Format("%s(%i)", base, i);
    else
      candidate.Format("%c%s(%i)", p[0], base, i);
    ++i;
    first = false;
  }
  if (first) return candidate;
  CString result;
  // i has already moved past the number that was free, hence i - 1: if only NONE is taken, NONE(1)
  // is free while i is 2.
  result.Format("%s(%i)", base, i - 1);
  return result;
}

// ---- definition-operator set

namespace {
BYTE g_definitionOperators[16];
int g_definitionOperatorCount = 0;
}  // namespace

// Calls add up: known bytes are skipped, and once the 16 places are full further bytes are
// dropped.
void MarkDefinitionOperators(const BYTE* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    bool known = false;
    for (int j = 0; j < g_definitionOperatorCount; ++j) known |= g_definitionOperators[j] == bytes[i];
    if (!known && g_definitionOperatorCount < (int)sizeof g_definitionOperators)
      g_definitionOperators[g_definitionOperatorCount++] = bytes[i];
  }
}

const BYTE* GetDefinitionOperators(int* count) {
  // Marked bytes replace the default pair rather than extend it, so OP_VARIABLE and OP_OUTPUT must
  // be marked too if they are still to count. The caller gets a pointer to shared storage and must
  // not free it.
  if (g_definitionOperatorCount == 0) {
    *count = 2;
    return kDefaultDefinitionOperators;
  }
  *count = g_definitionOperatorCount;
  return g_definitionOperators;
}
