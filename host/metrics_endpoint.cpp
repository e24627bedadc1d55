/*
 * Serves the metrics page over HTTP on a TCP port. open() binds the listener and starts a request
 * server whose handler passes the request head to metricsAnswer(); that checks method and path,
 * asks the page callback for the text and gives the finished response to reply. Destroying the
 * MetricsEndpoint closes the server.
 */
#include "host/metrics_endpoint.h"

#include "host/log.h"
#include "host/metrics.h"
#include "host/request_server.h"

namespace dm::host {

namespace {

std::string response(const std::string& status, const std::string& type, const std::string& body) {
  return "HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

void metricsAnswer(const std::string& head, const MetricsEndpoint::Page& page, std::function<void(std::string)> reply) {
  auto lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  if (first.rfind("GET ", 0) != 0) return reply(response("405 Method Not Allowed", "text/plain", "only GET\n"));
  auto pathEnd = first.find(' ', 4);
  // In "GET /metrics HTTP/1.0" the second blank is at 12, which gives the eight characters from 4.
  // Without a second blank the rest of the line is the path.
  std::string path = first.substr(4, pathEnd == std::string::npos ? std::string::npos : pathEnd - 4);
  if (path != "/metrics") return reply(response("404 Not Found", "text/plain", "the metrics are at /metrics\n"));
  // reply is copied into the callback because the text may arrive after this function has
  // returned.
  page([reply](std::string text) { reply(response("200 OK", "text/plain; version=0.0.4; charset=utf-8", text)); });
}

struct MetricsEndpoint::Server : RequestServer<asio::ip::tcp> {
  using RequestServer<asio::ip::tcp>::RequestServer;
};

std::unique_ptr<MetricsEndpoint> MetricsEndpoint::open(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint,
                                                       Page page, std::string& error) {
  asio::ip::tcp::acceptor acceptor(io);
  asio::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // Lets a restarted host bind while old connections linger in TIME_WAIT. Each step runs only
  // while ec is clear, so the first failure is the one reported.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(8, ec);
  if (ec) {
    error = "--metrics: cannot listen on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()) +
            ": " + ec.message();
    return nullptr;
  }
  RequestServer<asio::ip::tcp>::Handlers handlers{
      [page = std::move(page)](const std::string& head, RequestServer<asio::ip::tcp>::Reply reply) {
        metricsAnswer(head, page, std::move(reply));
      },
      nullptr, [](const std::string& line) { logLine(line); }};
  auto server = std::make_shared<Server>(std::move(acceptor), "\r\n\r\n", std::move(handlers));
  server->start();
  return std::unique_ptr<MetricsEndpoint>(new MetricsEndpoint(std::move(server)));
}

MetricsEndpoint::MetricsEndpoint(std::shared_ptr<Server> server) : server_(std::move(server)) {}
// The server is shared, so letting go of this pointer alone need not stop it.
MetricsEndpoint::~MetricsEndpoint() { server_->close(); }
asio::ip::tcp::endpoint MetricsEndpoint::localEndpoint() const { return server_->localEndpoint(); }

}  // namespace dm::host
