#pragma once
// The types of the market tables and connections, declared for headers that only name them.

class CStockInfo;
class CStockList;
class CCommDataManager;
class CCommLink;
class CQvChildFrameComm;

struct ExRightsItem;
struct SiteCommonRecord;
