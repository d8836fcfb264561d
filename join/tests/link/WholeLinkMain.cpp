// Links every library of the terminal whole (each archive's every object, not only those a program
// needs): two global definitions of one name, which a program that happens to need both would
// meet as a link failure or, worse, as the wrong one silently taken, fail this link instead.
// Running it starts and ends every library's static objects together once. It also compiles
// every library's declarations header together.
#include "app/Forward.h"
#include "charts/kline/Forward.h"
#include "chartbase/Forward.h"
#include "companions/Forward.h"
#include "docking/Forward.h"
#include "formula/Forward.h"
#include "foundation/Forward.h"
#include "globals/Forward.h"
#include "grid/Forward.h"
#include "join/Forward.h"
#include "localdata/Forward.h"
#include "market/Forward.h"
#include "pageframe/Forward.h"
#include "pages/Forward.h"
#include "platform/Forward.h"
#include "uikit/Forward.h"

int main() { return 0; }
