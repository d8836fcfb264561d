/*
 * Hands the page name and tip to the host's link action; 0 without a host.
 */
#include "charts/special/PageInfo.h"

#include "chartbase/FigureActions.h"

int HandPageInfo(CQvViewObj* host, const TextRecord4& info) {
  if (!host) return 0;
  FigureLinkTexts texts{info.pageName, info.tip};
  return (int)RunFigureAction(host, FIGURE_ACTION_OPEN_LINK, &texts);
}
