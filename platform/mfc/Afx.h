#pragma once
// The class library as the system's code sees it.
#include "win32/Windows.h"
#include "mfc/Object.h"
#include "mfc/Exceptions.h"
#include "mfc/String.h"
#include "mfc/Geometry.h"
#include "mfc/Collections.h"
#include "mfc/Archive.h"
#include "mfc/File.h"
#include "mfc/Time.h"
#include "mfc/Sync.h"
#include "mfc/WinThread.h"
#include "mfc/WinApp.h"
