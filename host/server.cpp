#include "host/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "host/app.h"
#include "host/dispatch.h"
#include "host/large_text.h"
#include "platform/platform.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

class Listener {
 public:
  asio::io_context context;
  tcp::acceptor acceptor{context};  // declared after its context, so destroyed before it
};

void ListenerDeleter::operator()(Listener* listener) const { delete listener; }

ListenerPtr listenOn(unsigned short port) {
  ListenerPtr listener(new Listener);
  beast::error_code ec;
  tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  auto& acceptor = listener->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec && platform::reuseAddressIsSafe()) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return nullptr;
  return listener;
}

namespace {

constexpr auto kHeaderTime = std::chrono::seconds(5);

// One connection, on its own thread with its own io_context: each step is started and then run to
// completion, which gives plain sequential code with the stream's deadline still in force.
//
// The socket is accepted straight into the stream and never moved: on Windows even a moved-from
// socket takes its io_context's lock when destroyed, so no socket object may outlive the context it
// was opened on. The members are declared context first, so the stream always goes before it.
class Connection {
 public:
  Connection(App& app, const std::vector<Route>& table) : app_(app), table_(table) {}

  tcp::socket& socket() { return stream_.socket(); }

  void run() {
    while (serveOne()) {
    }
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

 private:
  template <class Start>
  beast::error_code step(Start start, std::size_t* moved = nullptr) {
    beast::error_code result;
    start([&result, moved](beast::error_code ec, std::size_t bytes) {
      result = ec;
      if (moved) *moved = bytes;
    });
    context_->restart();
    context_->run();
    return result;
  }

  // Answers one request; false when the connection should close.
  bool serveOne() {
    http::request_parser<http::buffer_body> parser;
    parser.body_limit(boost::none);  // each route applies its own limit below
    stream_.expires_after(kHeaderTime);
    auto ec = step([&](auto done) { http::async_read_header(stream_, buffer_, parser, done); });
    stream_.expires_never();
    if (ec) return false;

    auto& header = parser.get();
    RequestHead head{std::string(header.method_string()), std::string(header.target()),
                     std::string(header[http::field::host]), std::string(header["X-Token"])};
    Admission admission = admit(app_, table_, head);
    bool keepAlive = header.keep_alive();
    if (admission.refusal) {
      // The body, if any, is never read, so the connection cannot carry another request.
      bool bodyPending = !parser.is_done();
      return write(std::move(*admission.refusal), keepAlive && !bodyPending) && keepAlive && !bodyPending;
    }

    if (beast::iequals(header[http::field::expect], "100-continue")) {
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      ec = step([&](auto done) { asio::async_write(stream_, asio::buffer(kContinue, sizeof kContinue - 1), done); });
      if (ec) return false;
    }

    Request& request = admission.request;
    bool complete = readBody(parser, admission.route->bodyLimit, request);
    Reply reply = answer(app_, *admission.route, request);
    keepAlive = keepAlive && complete;
    return write(std::move(reply), keepAlive) && keepAlive;
  }

  // Reads the body through the route's limit. Returns false when the body was not read to its end
  // (too long or broken off), so the connection must close after the reply.
  bool readBody(http::request_parser<http::buffer_body>& parser, std::size_t limit, Request& request) {
    if (auto length = parser.content_length(); length && !parser.chunked())
      return readSizedBody(*length, limit, request);
    return readChunkedBody(parser, limit, request);
  }

  // A body of known length goes straight from the socket into the request, without passing through
  // the parser's buffers: a picture can be 200 MB.
  bool readSizedBody(std::uint64_t length, std::size_t limit, Request& request) {
    std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(length, limit));
    std::string& body = request.body;
    reserveLarge(body, keep);
    // The header's read may have brought the first bytes of the body with it.
    std::size_t early = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), length));
    std::size_t filled = std::min(early, keep);
    body.resize(filled);
    asio::buffer_copy(asio::buffer(body.data(), filled), buffer_.data());
    buffer_.consume(early);
    std::uint64_t unread = length - early;
    // Each read asks for all that is still missing, and takes whatever the socket holds: the usual
    // rule stops every read at 64 kB, and a wait and a read per 64 kB add up to tens of
    // milliseconds over 40 MB.
    auto wantRest = [](const beast::error_code& ec, std::size_t) -> std::size_t { return ec ? 0 : SIZE_MAX; };
    while (filled < keep) {
      // The body grows a room at a time, each cleared just before its bytes arrive, while the
      // sender is still writing them: clearing 40 MB at once, before the first read, would cost
      // time of its own.
      constexpr std::size_t kRoom = 4 * 1024 * 1024;
      std::size_t room = std::min(keep - filled, kRoom);
      body.resize(filled + room);
      std::size_t got = 0;
      auto ec = step([&](auto done) { asio::async_read(stream_, asio::buffer(body.data() + filled, room), wantRest, done); }, &got);
      filled += got;
      unread -= got;
      if (ec) {
        body.resize(filled);
        request.bodyCut = true;
        return false;
      }
    }
    if (unread == 0) return true;
    if (limit > 0) {  // longer than the route takes: only its start was read
      request.bodyCut = true;
      return false;
    }
    // A route without a body ignores what was sent; it is read and dropped to keep the connection.
    std::array<char, 64 * 1024> scratch;
    while (unread > 0) {
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(unread, scratch.size()));
      std::size_t got = 0;
      auto ec = step([&](auto done) { asio::async_read(stream_, asio::buffer(scratch.data(), want), done); }, &got);
      if (ec) return false;
      unread -= got;
    }
    return true;
  }

  // A body sent in chunks, of a length told only by its end. The parser puts each chunk's bytes
  // straight into the room at the end of the request's body, which grows by doubling.
  bool readChunkedBody(http::request_parser<http::buffer_body>& parser, std::size_t limit, Request& request) {
    constexpr std::size_t kLeastRoom = 64 * 1024, kMostRoom = 4 * 1024 * 1024;
    std::array<char, kLeastRoom> scratch;  // what a route without a body is sent is read and dropped
    std::string& body = request.body;
    // The parser reads the socket into `buffer_` no further than its free room, which after a
    // header is a few hundred bytes: a 40 MB body would take a hundred thousand reads.
    buffer_.reserve(kLeastRoom);
    while (!parser.is_done()) {
      std::size_t filled = body.size();
      char* room = scratch.data();
      std::size_t roomSize = scratch.size();
      if (limit > 0) {
        // One byte past the limit is enough to tell a body that is too long. The room grows with
        // the body, so a large one is read in few steps and a small one costs a small buffer.
        roomSize = std::min(std::clamp(filled, kLeastRoom, kMostRoom), limit + 1 - filled);
        if (body.capacity() < filled + roomSize)
          reserveLarge(body, std::min(limit + 1, std::max(filled + roomSize, 2 * body.capacity())));
        body.resize(filled + roomSize);
        room = body.data() + filled;
      }
      auto& chunk = parser.get().body();
      chunk.data = room;
      chunk.size = roomSize;
      auto ec = step([&](auto done) { http::async_read(stream_, buffer_, parser, done); });
      std::size_t got = roomSize - chunk.size;
      if (ec && ec != http::error::need_buffer) {
        if (limit > 0) body.resize(filled);
        request.bodyCut = true;
        return false;
      }
      if (limit == 0) continue;
      body.resize(filled + got);
      if (body.size() > limit) {
        body.resize(limit);
        request.bodyCut = true;
        return false;
      }
    }
    return true;
  }

  // The reply's body moves into the response: a tree sent to the page can be 40 MB.
  bool write(Reply reply, bool keepAlive) {
    http::response<http::string_body> response{static_cast<http::status>(reply.status), 11};
    if (!reply.contentType.empty()) response.set(http::field::content_type, reply.contentType);
    for (const auto& [name, value] : reply.headers) response.set(name, value);
    response.body() = std::move(reply.body);
    response.keep_alive(keepAlive);
    response.prepare_payload();
    auto ec = step([&](auto done) { http::async_write(stream_, response, done); });
    return !ec;
  }

  std::unique_ptr<asio::io_context> context_ = std::make_unique<asio::io_context>(1);
  beast::tcp_stream stream_{*context_};
  beast::flat_buffer buffer_;
  App& app_;
  const std::vector<Route>& table_;
};

}  // namespace

void serve(Listener& listener, App& app, const std::vector<Route>& table) {
  for (;;) {
    auto connection = std::make_unique<Connection>(app, table);
    beast::error_code ec;
    listener.acceptor.accept(connection->socket(), ec);
    if (ec) {
      if (ec == asio::error::connection_aborted || ec == asio::error::interrupted) continue;
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // wait for connections to close
        continue;
      }
      return;
    }
    // Only the owner moves to the thread; the socket and its context end together there.
    std::thread([connection = std::move(connection)] { connection->run(); }).detach();
  }
}
