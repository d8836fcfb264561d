#pragma once
// The types of the formula language, declared for headers that only name them.

class CExpression;
class CExpValue;
class CValue;
class CFunExpresion;
class CFormulaNameMap;
class CQvDataSource;
class CFontItem;

struct FormulaLine;
struct FormulaValueExt;
struct StockItemInfo;
struct ColorSetting;
struct ConditionGroup;
struct ByteTwoTexts;
