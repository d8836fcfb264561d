#pragma once
// Types of the broker information service client, for headers that only name them.
class AnswerTable;
class CServiceAccount;
class CodeNameItem;
class CPakPrompList;
class CPakStockYjbg;
class PakDlgSrvCondition;
class CDlgDownloadAttachFile;
class CDlgVRZiXunInfo;
