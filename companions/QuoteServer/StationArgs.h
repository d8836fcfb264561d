#pragma once
// Command-line values of the loopback stations.

namespace companions {

// A whole decimal number within [low, high]; false for anything else (empty, trailing text, out of range).
bool ParseNumber(const char* text, long low, long high, long* out);

}  // namespace companions
