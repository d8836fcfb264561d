#pragma once
// The Shanghai and Shenzhen page (上证深证走势): the Shanghai composite above the Shenzhen
// component, each as its index line over its minute volumes, with one cursor across both.
#include "charts/trend/CutIndexGroup.h"

class CCutSHSZIndex : public CCutIndexGroup {
  DECLARE_DYNCREATE(CCutSHSZIndex)

 public:
  CCutSHSZIndex();
  explicit CCutSHSZIndex(CQvViewObj* host);

  int RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) override;
};

// Registers the page with the chart host's page table (view kind 8, sub-kind 34).
void RegisterSHSZIndexPage();
