#pragma once
// The transport's pump event (512): a blocking transfer lets the interface live on through it.
#include "mfc/Afx.h"

// Calls the application's idle handler with a rising count while no message waits, until it
// returns 0; then processes one waiting message. 1 when a message was processed, else 0.
int PumpIdleThenOneMessage();
