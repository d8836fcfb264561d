#pragma once
// The types of the dialogs and controls, declared for headers that only name them.

class CTevBaseDialog;
class CTevPageDialog;
class CTevButton;
class CTevShadeButton;
class CAnimatedPicture;
class CCustomizeDialog;
class CQvCoolOutBarCtrl;
class CToolBarEx;
class CTevListCtrlBase;
