#pragma once
// The link sender now installed, for a caller that passes the bundles on through it (a watch of
// what leaves, in the terminal's tests); the batch header keeps the setter.
#include "chartbase/RequestBatch.h"

RequestLinkSender GetRequestLinkSender();
