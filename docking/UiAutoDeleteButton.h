#pragma once
// A framework button that a sheet puts on its own push buttons: the object lives exactly as long
// as the window it was attached to.
#include "docking/UiButton.h"

class CUiAutoDeleteButton : public CUiButton {
public:
  void PostNcDestroy() override { delete this; }
};
