/*
 * Forwards a figure's request to hosts that implement the action interface; every other host, null
 * included, gives 0.
 */
#include "chartbase/FigureActions.h"

#include "chartbase/QvViewObj.h"

INT_PTR RunFigureAction(CQvViewObj* host, int action, void* object) {
  auto* target = dynamic_cast<CFigureActionHost*>(host);
  return target ? target->ExecuteFigureAction(action, object) : 0;
}
