#pragma once
// The types of the chart base, declared for headers that only name them.

class CQvBase;
class CQvViewObj;
class CMainDataObject;
class CPublicData;
class CChartDC;
class CChartPainter;
class CCutBase;
class CCutRMainManager;
class CDrawList;
class CFigureGroup;
class CKLineStockData;
class CQvMinuteFigure;
class CRightBottomPanel;
class CostColorSteps;

struct StockScope;
struct CostCalcResult;
