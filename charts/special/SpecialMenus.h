#pragma once
// The context menus of the special chart pages: the star field's item choices and the Gann
// figures' page commands.
#include "mfc/Afx.h"

// The Gann figures' object ids, which are also the commands that open them.
constexpr int GANN_SQUARE_ID = 30074, GANN_HEXAGON_ID = 30075;
constexpr UINT GANN_SQUARE_MENU = 26091, GANN_HEXAGON_MENU = 26090;

// Registers the menus of the star field and the Gann figures once.
void RegisterSpecialMenus();
