#pragma once
// The HTTP server on the loopback port. Boost.Beast stays inside server.cpp.
#include <memory>
#include <vector>

#include "host/http.h"

class Listener;
struct ListenerDeleter {
  void operator()(Listener* listener) const;
};
using ListenerPtr = std::unique_ptr<Listener, ListenerDeleter>;

// Opens the listening socket on 127.0.0.1:port; nothing when the port cannot be had.
ListenerPtr listenOn(unsigned short port);

// Serves until the socket fails: each connection on a thread of its own (a PDF request waits up to
// a minute while the browser fetches the print page over other connections), requests on one
// connection one after another.
void serve(Listener& listener, App& app, const std::vector<Route>& table);
