#pragma once
// The types of the application shell, declared for headers that only name them.

class CCorvanexApp;
class CMainFrame;
class CMainFrmTopTitle;
class CQvStatusWnd;
class CUserDefineIndex;
class CRuziZevDll;
