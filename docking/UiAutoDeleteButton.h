#pragma once
// A framework button that a sheet puts on its own push buttons: the object lives exactly as long
// as the window it was attached to.
#include "mfc/Afx.h"

class CUiAutoDeleteButton : public CButton {
public:
  void PostNcDestroy() override { delete this; }
};
