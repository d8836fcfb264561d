#pragma once
// Loopback connections for the peers that test the transport and the quote station from the far
// end of a socket (fuzz harnesses): the system's code reaches sockets only through here.
#include <cstddef>

namespace companions {

// A connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);
// A listening socket on loopback port *port (0: a free one), whose number then goes to *port;
// -1 when it cannot listen there.
int ListenLoopback(int* port, int backlog = 4);
// The next connection within `ms` milliseconds, or -1.
int AcceptWithin(int listener, int ms);
// Every byte written, or false when the peer went first.
bool SendWhole(int fd, const void* data, size_t length);
// Exactly `length` bytes read, or false when the connection ended first.
bool ReceiveWhole(int fd, void* data, size_t length);
// Says no more is written, reads whatever the peer still sends until it closes or is silent for
// `quietMs`, then closes: the peer's own writes never wait on us.
void FinishAndClose(int fd, int quietMs);

}  // namespace companions
