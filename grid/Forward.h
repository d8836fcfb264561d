#pragma once
// The types of the grids and reports, declared for headers that only name them.

class CQvGridCtrl;
class CQvGridTable;
class CQvColumnDef;
class CQvGridColumn;
class IReportTable;

struct CQvGridCreateParam;
