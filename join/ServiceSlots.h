#pragma once
// Every hook slot the libraries leave for the program to fill at start-up, by role, and whether it
// is filled now. The terminal's tests list the empty ones.
#include <vector>

namespace terminal {

struct ServiceSlot {
  // page registry, tab strips, dialogs, status strip, bars, data, main window, program update,
  // jobs, alarms, formula plug-in, information
  const char* role;
  const char* table;  // the hook table that holds it
  const char* name;
  bool bound;
};

std::vector<ServiceSlot> ListServiceSlots();

}  // namespace terminal
