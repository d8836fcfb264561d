#pragma once
#include "win32/Windows.h"
