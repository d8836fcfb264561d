#pragma once
// The station's side of the server data requests (type 0x0403) of the download dialogs: the list
// of its markets; each requested stock's day, five-minute and one-minute history bars, or its
// stored trend days, from its own store, one answer a stock; a whole market's current-day files,
// one answer a file; then the end of the download. A modify request's bars replace the bars of
// the same time in the stock's file (written whole; a damaged file is left as it is), and a notice
// says how it went. Requests to delete the station's data are answered with a notice that the
// station does not take them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The answers to one 0x0403 request; none for a request too short for its head or entries.
std::vector<std::vector<uint8_t>> ServeServerData(const uint8_t* request, size_t length);
// The same answers handed to `take` one by one as they are made, so that a whole market's bars
// can be on the wire while the next stock's are read; `take` answers false to stop.
void ServeServerData(const uint8_t* request, size_t length, const std::function<bool(std::vector<uint8_t>&&)>& take);
