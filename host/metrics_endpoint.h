// `serve --metrics ADDRESS`: the registry's text at GET /metrics, over plain
// HTTP, one request at a time (see RequestServer).
#ifndef DM_HOST_METRICS_ENDPOINT_H
#define DM_HOST_METRICS_ENDPOINT_H

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <functional>
#include <memory>
#include <string>

namespace dm::host {

class MetricsEndpoint {
 public:
  // Makes the page's text and hands it to `ready`, at once or later on the loop.
  using Page = std::function<void(std::function<void(std::string)> ready)>;
  // Listens on `endpoint`; nothing and `error` set when it cannot.
  static std::unique_ptr<MetricsEndpoint> open(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, Page page,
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

// The HTTP answer to one request's head, given to `reply`; the page of the
// metrics comes from `page`.
void metricsAnswer(const std::string& requestHead, const MetricsEndpoint::Page& page,
                   std::function<void(std::string)> reply);

}  // namespace dm::host

#endif
