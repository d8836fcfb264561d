#pragma once
// The types of the page documents and views, declared for headers that only name them.

class CQvBaseView;
class CViewCutPage;
class CCutPageBox;
class CQvSplitterWnd;
class CSuperTitle;
class CTitleStrip;
class CInfoTextWindow;
class CInfoWebPane;
class PageSetting;

struct ContextMenuItem;
