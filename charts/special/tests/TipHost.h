#pragma once
// A chart host with the tip command (30010): it keeps what the pages hand it.
#include <vector>

#include "chartbase/FigureActions.h"
#include "chartbase/QvViewObj.h"

class TipHost : public CQvViewObj, public CFigureActionHost {
 public:
  INT_PTR ExecuteFigureAction(int action, void* object) override {
    if (action != FIGURE_ACTION_OPEN_LINK || !object) return 0;
    tips.push_back(*static_cast<FigureLinkTexts*>(object));
    return tips.back().target.IsEmpty() ? 0 : 1;
  }
  std::vector<FigureLinkTexts> tips;
};
