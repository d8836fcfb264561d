#pragma once
// The requester ids live with the foundation, below the connection code that also sends requests.
#include "foundation/RequesterIds.h"
