// `serve --metrics ADDRESS`: the registry's text at GET /metrics, over plain
// HTTP, one request at a time (see RequestServer).
#ifndef DM_HOST_METRICS_ENDPOINT_H
#define DM_HOST_METRICS_ENDPOINT_H

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <memory>
#include <string>

namespace dm::host {

class MetricsEndpoint {
 public:
  // Listens on `endpoint`; nothing and `error` set when it cannot.
  static std::unique_ptr<MetricsEndpoint> open(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint,
                                               std::string& error);
  ~MetricsEndpoint();
  MetricsEndpoint(const MetricsEndpoint&) = delete;
  MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;
  asio::ip::tcp::endpoint localEndpoint() const;

 private:
  struct Server;
  explicit MetricsEndpoint(std::shared_ptr<Server> server);
  std::shared_ptr<Server> server_;
};

// The HTTP answer to one request's head.
std::string metricsAnswer(const std::string& requestHead);

}  // namespace dm::host

#endif
