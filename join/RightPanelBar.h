#pragma once
// The right bar of the main window beside stock charts: its panel view (the right-side manager
// with the bottom-right pane) follows the chart page the user is looking at, and the bar closes
// on pages without a stock chart.
#include "mfc/Afx.h"

class CViewCutPage;

namespace terminal {

// Binds the bar's view and the page-switch hook; once, at start-up.
void BindRightPanelBar();
// The panel view beside the chart view (the bar made on first use), shown; null on other pages.
CViewCutPage* ShowRightPanelFor(CViewCutPage* chart);
// The page view shows a stock page, beside which the bar has something to show.
BOOL PageTakesRightPanel(CViewCutPage* view);
// The bar shown or hidden for the page of a frame, as its view tells (the user's right-bar switch,
// the chart's title button); nothing for a page that is not in front.
void ShowRightBarOfPage(CFrameWnd* frame, BOOL show);

}  // namespace terminal
