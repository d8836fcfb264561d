#pragma once
// One formula: its texts, kind and style, parameters, the map of its variables and output lines,
// and once compiled its syntax tree. The compiler lives in Lexer.cpp, Parser.cpp and Operand.cpp,
// the walk in Evaluate.cpp, the archive form in Persistence.cpp.
#include "formula/ExpNode.h"
#include "formula/FormulaValue.h"

class CFormulaNameMap;
class CValue;
struct FormulaLine;

// Formula kinds.
enum : BYTE {
  FORMULA_KIND_NONE = 0,
  FORMULA_KIND_TECH = 1,
  FORMULA_KIND_EXPLORER = 2,
  FORMULA_KIND_SYSTEM = 4,
  FORMULA_KIND_KCOLOR = 8,
};

// Types of a name found by FindName.
enum : WORD {
  NAME_NOWHERE = 0,
  NAME_FORMULA = 1,
  NAME_GLOBAL_VALUE = 2,
  NAME_FUNCTION = 3,
  NAME_VARIABLE = 4,
  NAME_PARAMETER = 6,
};

constexpr DWORD FORMULA_STYLE_ARGUMENT = 0x4000000;  // an argument expression bound to a parameter

class CExpressionBase : public CObject {
  DECLARE_DYNCREATE(CExpressionBase)
 public:
  CExpressionBase() = default;
  virtual double Evaluate(ExpNode* node, CalcSeries* out);
  virtual CQvDataSource* GetDataSource();
};

// The calculation jobs' minimal evaluation context: its data source is the running job's.
class CJobExpressionContext : public CExpressionBase {
 public:
  CQvDataSource* GetDataSource() override;
};
// The running job's data source (the first member of its context); null while no job runs.
void SetJobDataSource(CQvDataSource* source);

class CExpression : public CExpressionBase {
  DECLARE_DYNCREATE(CExpression)
 public:
  CExpression();
  CExpression(void* ignored1, void* ignored2, void* ignored3);
  explicit CExpression(const CExpression* source);
  ~CExpression() override;

  // Archive form (Persistence.cpp).
  void Serialize(CArchive& ar) override;
  double Evaluate(ExpNode* node, CalcSeries* out) override;
  CQvDataSource* GetDataSource() override;
  virtual void CopyDefinitionFrom(const CExpression* source);
  virtual void ImportRecord(const void* editorRecord);
  virtual void InstantiateReference(CExpression* referring, FormulaRef* ref);

  void CopyFrom(const CExpression* source);
  void AttachToParent(CExpression* parent, ExpNode* tree);
  void ResetTree();
  ExpNode* CloneRoot() const { return CloneTree(m_pRoot); }

  // Compiling: each form clears the compile messages and returns how many the parse left.
  int Compile(const CString& text);  // the text plus two NUL characters
  int Compile();
  int Compile(LPCSTR text);
  int ParseProgram();

  // Texts and fields.
  CString GetName() const { return m_strName; }
  void SetName(LPCSTR name);
  CString GetDescription() const { return m_strDescription; }
  CString GetNotes() const { return m_strNotes; }
  CString GetParamWizardText() const { return m_strParamWizard; }
  CString GetSource() const { return m_strSource; }
  void SetSource(const CString& source) { m_strSource = source; }
  CString GetKeyName() const;
  ExpNode* GetRoot() const { return m_pRoot; }
  int GetPosition() const { return m_nPosition; }
  bool IsCompiled() const { return m_pRoot != nullptr || m_nPosition == -1; }
  // 0, -1 without a tree, -2 when memory ran out (logged; nothing of the result is kept).
  int EvaluateRoot(double* result, CalcSeries* slot);
  // Evaluates a whole tree; false when memory ran out, the slot then left empty.
  bool EvaluateWhole(ExpNode* root, CalcSeries* slot, double* result);
  int GetParamCount() const;
  void SetDataSourceHolder(DataSourceHolder* holder) { m_pHolder = holder; }
  DataSourceHolder* GetDataSourceHolder() const { return m_pHolder; }
  BOOL HasStyle(DWORD mask) const { return (m_dwStyle & mask) != 0; }
  void AddStyle(DWORD mask) { m_dwStyle |= mask; }
  void RemoveStyle(DWORD mask) { m_dwStyle &= ~mask; }
  void SetStyle(DWORD style) { m_dwStyle = style; }
  DWORD GetStyle() const { return m_dwStyle; }
  // The periods the formula may not be used in: bit 1 << period (value A of the stored record).
  short GetPeriodFlags() const { return m_nValueA; }
  void SetPeriodFlags(short flags) { m_nValueA = flags; }
  BYTE GetKind() const { return m_nKind; }
  void SetKind(BYTE kind) { m_nKind = kind; }
  void SetTexts(LPCSTR description, LPCSTR notes, LPCSTR paramWizard);
  void AddParameter(LPCSTR name, CValue* value);
  void AddVariable(LPCSTR name, CValue* value);
  CValue* FindLine(LPCSTR name) const;
  CFormulaNameMap* GetParameterMap() const;
  CFormulaNameMap* GetVariableMap() const { return m_pVariables; }
  CExpression* GetParent() const { return m_pParent; }
  // The variable at a position of the ordered variable list; the last for -1.
  CValue* GetVariableAt(int index) const;
  int GetLineStyleCode() const { return (m_dwStyle & 1) ? 3 : 4; }

  // Evaluation of one output line over bars [first, end) (Evaluate.cpp).
  int CalcLines(FormulaLine* line, int first, int end, CalcSeries* mirror, int* range);

  // Search (the formula manager's find box).
  int MatchText(LPCSTR search, int* resultFlag, DWORD flags) const;
  int FindText(LPCSTR search, CString& description, DWORD flags) const;

  // Parameter texts and output-line records (Persistence.cpp).
  static CStringArray* BuildParamPrompt(const CExpression* formula);
  static CString GetParamValuesText(const CExpression* formula);
  CString GetFirstLineParamText() const;
  int CollectOutputLines(CString& text, CPtrArray& records) const;
  // Mode 0 loads the pack into the map, any other mode stores the map (Persistence.h).
  static int CompileFile(int mode, CFormulaNameMap* map, void* ignored1, void* ignored2, HWND combo, LPCSTR path,
                         int (*callback1)(CValue*, int, int, int), int (*callback2)(CValue*, LPCSTR, int));

  // The nodes that are not element-wise operators (Evaluate.cpp); the operation table calls them.
  double EvaluateName(ExpNode* node, CalcSeries* out);
  double EvaluateCall(ExpNode* node, CalcSeries* out);
  double EvaluateOtherSource(ExpNode* node, CalcSeries* out);
  double EvaluateReference(ExpNode* node, CalcSeries* out);
  double EvaluateDefinition(ExpNode* node, CalcSeries* out);
  double EvaluateComma(ExpNode* node, CalcSeries* out);

  // Name lookup: the value object and its type; kind -1 searches the non-formula chain.
  CValue* FindName(const CString& name, WORD* type, int kind) const;

 private:
  friend class CExpValue;

  // Lexer.cpp
  BYTE At(int pos) const;
  void SkipComments();
  void SkipBlanks();
  bool MatchOrOperator();
  bool MatchAndOperator();
  bool MatchWordOperator(LPCSTR ascii, LPCSTR chinese);
  int ScanNameEnd(int start) const;
  // Parser.cpp
  ExpNode* ParseStatements();
  ExpNode* ParseList();
  ExpNode* ParseDefinition();
  ExpNode* ParseOr();
  ExpNode* ParseAnd();
  ExpNode* ParseRelation();
  ExpNode* ParseSum();
  ExpNode* ParseProduct();
  ExpNode* ParsePower();
  ExpNode* ParseNot();
  ExpNode* ParsePrimary();
  int IsUnaryMinus() const;
  ExpNode* ParseMathFunction(const CString& name);
  void RegisterUnnamedStatement(ExpNode* statement);
  void CheckEvaluate(ExpNode* statement);
  ExpNode* Fail(int code, LPCSTR token, ExpNode* partial);
  // The node, or null with a message when its tree is deeper than the walks may go.
  ExpNode* Bounded(ExpNode* node);
  // Operand.cpp
  ExpNode* ParseOperand();
  ExpNode* ParseQuotedReference(int start);
  ExpNode* ParseArguments();
  ExpNode* BuildNamed(CValue* value, WORD type, const CString& name, const CString& line,
                      int start, int end, const CString* codeQualifier, const CString* periodQualifier);
  ExpNode* BuildCall(CFunExpresion* function, const CString& name, int start, int end,
                     const CString* codeQualifier);
  ExpNode* BuildReference(CExpValue* value, const CString& name, const CString& line, int start, int end,
                          const CString* qualifier, bool isPeriod);
  // Evaluate.cpp
  CValue* LookupForEvaluation(const CString& name, WORD* type) const;
  void FreeOwnMaps();
  // Tree, maps, parent and holder gone: the state a definition copied from elsewhere starts in.
  void ClearDefinitionState();

  CFormulaNameMap* m_pVariables = nullptr;
  CFormulaNameMap* m_pParameters = nullptr;
  CFormulaNameMap* m_pInheritedVariables = nullptr;  // the parent's, not owned
  CFormulaNameMap* m_pInheritedParameters = nullptr;  // the parent's, not owned
  CExpression* m_pParent = nullptr;                   // not owned
  CString m_strSource;
  int m_nPosition = 0;  // -1 after a successful compilation
  ExpNode* m_pRoot = nullptr;
  CString m_strName;
  CString m_strDescription;
  CString m_strNotes;
  CString m_strParamWizard;
  CString m_strText5;
  CString m_strText6;
  short m_nValueA = 0;
  short m_nValueB = 64;
  BYTE m_nKind = 0;
  DWORD m_dwStyle = 16;
  DataSourceHolder* m_pHolder = nullptr;  // not owned
};

// The formula editor's record of one formula, as CExpression::ImportRecord reads it.
#pragma pack(push, 1)
struct FormulaEditorText {
  int length;
  char chars[1];  // length characters
};
struct FormulaEditorParam {
  float minimum;
  float maximum;
  float value;
  BYTE reserved[4];
  char name[1];  // NUL-terminated
};
#pragma pack(pop)
struct FormulaEditorParamList {
  FormulaEditorParam** data;
  int count;
};
struct FormulaEditorRecord {
  const int* header;  // the second int32 is the type code
  const FormulaEditorParamList* params;
  const FormulaEditorText* description;
  const FormulaEditorText* source;
  const FormulaEditorText* notes;
  const BYTE* wizard;  // a 9-byte head, then the text
};

// Key prefix character of a kind in the formula map; 0 for none.
char GetKindKeyPrefix(int kind);
CString MakeFormulaKey(LPCSTR name, int kind);
CString MakeUniqueName(LPCSTR prefix, LPCSTR base, const CFormulaNameMap* map);

// The three process-wide maps: formulas, named values, built-in functions.
void SetGlobalNameMaps(CPtrArray* maps);
CFormulaNameMap* GetGlobalFormulaMap();
CFormulaNameMap* GetGlobalValueMap();
CFormulaNameMap* GetGlobalFunctionMap();

// The operator bytes that make a statement a definition (168, 169 at start-up).
void MarkDefinitionOperators(const BYTE* bytes, int count);
const BYTE* GetDefinitionOperators(int* count);

// Argument lists of calls and references.
void FlattenArguments(ExpNode* tree, PtrArrayHolder* list);
bool CheckArgumentCount(CFunExpresion* function, PtrArrayHolder* list);
bool CheckCallArgumentCount(const CExpression* formula, PtrArrayHolder* list);
