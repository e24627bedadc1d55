/*
 * Asks the other workers of a pool for short texts over their local control sockets and joins
 * these with this worker's own into one status text or metrics page. gatherAnswers starts a
 * connect, write and read-to-end chain for each path, all sharing one Gathering, and the chain
 * that settles last hands over the answers. Place in a list stands for the worker: gathered
 * answers begin at worker 2, metrics pages at worker 1 once the own page is put in front. The
 * io_context is held by reference, so it must outlive the functions returned here.
 */
#include "host/pool_gather.h"

#include <asio/connect.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <map>
#include <memory>
#include <sstream>

#include "host/metrics.h"

namespace dm::host {

namespace {

using Local = asio::local::stream_protocol;

// Kept alive by the shared_ptr in each pending handler. `open` starts at the number of questions,
// and each chain must call settled() exactly once, whether it succeeds or fails.
struct Gathering {
  Gathering(asio::io_context& io, std::size_t count, std::function<void(std::vector<std::string>)> then)
      : timer(io), answers(count), open(count), done(std::move(then)) {}
  asio::steady_timer timer;
  std::vector<std::string> answers;
  std::vector<std::unique_ptr<Local::socket>> sockets;
  std::size_t open;
  std::function<void(std::vector<std::string>)> done;

  void settled() {
    if (--open > 0 || !done) return;
    timer.cancel();
    // Emptying `done` before the call makes giveUp() do nothing if the deadline handler was
    // already queued.
    auto then = std::move(done);
    done = nullptr;
    then(std::move(answers));
  }
  // Past the deadline whoever has not answered stays silent.
  void giveUp() {
    if (!done) return;
    // Closing makes the pending operations complete with an error, so each unfinished chain still
    // reaches settled(), which calls `done` with "" left in their slots.
    for (auto& s : sockets) {
      asio::error_code ignored;
      s->close(ignored);
    }
  }
};

void ask(const std::shared_ptr<Gathering>& g, std::size_t index, const std::string& path, const std::string& request) {
  auto& socket = *g->sockets[index];
  // Held by shared_ptr because the asynchronous write and read use these buffers after ask() has
  // returned.
  auto text = std::make_shared<std::string>(request);
  auto answer = std::make_shared<std::string>();
  socket.async_connect(Local::endpoint(path), [g, index, text, answer, &socket](const asio::error_code& ec) {
    if (ec) return g->settled();
    asio::async_write(socket, asio::buffer(*text),
                      [g, index, text, answer, &socket](const asio::error_code& ec, std::size_t) {
                        if (ec) return g->settled();
                        asio::async_read(socket, asio::dynamic_buffer(*answer),
                                         [g, index, answer](const asio::error_code& ec, std::size_t) {
                                           // The answer ends where the worker closes the socket.
                                           if (ec == asio::error::eof) g->answers[index] = std::move(*answer);
                                           g->settled();
                                         });
                      });
  });
}

std::vector<std::string> otherWorkersSockets(const std::string& dataDir, unsigned poolSize) {
  std::vector<std::string> paths;
  // Index i is worker i + 2: a poolSize of 3 gives the paths ending in ".2" and ".3", while 0 or 1
  // gives none.
  for (unsigned k = 2; k <= poolSize; ++k) paths.push_back(controlSocketPath(dataDir, k));
  return paths;
}

// `name{labels} value` or `name value`, with worker="N" first among the labels.
std::string labelled(const std::string& sample, unsigned worker) {
  const std::string label = "worker=\"" + std::to_string(worker) + "\"";
  auto brace = sample.find('{');
  auto space = sample.find(' ');
  // For worker 2, `x{a="b"} 5` becomes `x{worker="2",a="b"} 5` and `x 5` becomes `x{worker="2"}
  // 5`. A brace after the first space does not open the labels.
  if (brace != std::string::npos && brace < space)
    return sample.substr(0, brace + 1) + label + "," + sample.substr(brace + 1);
  return sample.substr(0, space) + "{" + label + "}" + sample.substr(space);
}

}  // namespace

std::string controlSocketPath(const std::string& dataDir, unsigned worker) {
  const std::string path = dataDir + "/" + kControlSocketFile;
  return worker <= 1 ? path : path + "." + std::to_string(worker);
}

void gatherAnswers(asio::io_context& io, const std::vector<std::string>& paths, const std::string& request,
                   std::function<void(std::vector<std::string>)> done) {
  // With nobody to ask, `done` runs before this function returns.
  if (paths.empty()) return done({});
  auto g = std::make_shared<Gathering>(io, paths.size(), std::move(done));
  for (std::size_t i = 0; i < paths.size(); ++i) g->sockets.push_back(std::make_unique<Local::socket>(io));
  g->timer.expires_after(kGatherDeadline);
  g->timer.async_wait([g](const asio::error_code& ec) {
    if (!ec) g->giveUp();
  });
  for (std::size_t i = 0; i < paths.size(); ++i) ask(g, i, paths[i], request);
}

ControlSocket::Answer controlAnswer(asio::io_context& io, const std::string& dataDir, unsigned worker,
                                    unsigned poolSize, std::function<HostStatus()> own) {
  if (worker > 1) {
    return [own = std::move(own)](const std::string& request, std::function<void(std::string)> reply) {
      if (request == "part\n") return reply(statusPart(own()));
      if (request == "metrics\n") return reply(metrics().text());
      reply("");
    };
  }
  return [&io, others = otherWorkersSockets(dataDir, poolSize), own = std::move(own)](
             const std::string& request, std::function<void(std::string)> reply) {
    if (request != "status\n") return reply("");
    gatherAnswers(io, others, "part\n", [own, reply](std::vector<std::string> parts) {
      HostStatus pool = own();
      for (std::size_t k = 0; k < parts.size(); ++k) {
        // parts[0] came from worker 2, hence k + 2.
        if (!addStatusPart(pool, parts[k], static_cast<unsigned>(k + 2))) ++pool.silentWorkers;
      }
      reply(statusText(pool));
    });
  };
}

MetricsEndpoint::Page poolMetricsPage(asio::io_context& io, const std::string& dataDir, unsigned poolSize) {
  if (poolSize <= 1) return [](std::function<void(std::string)> ready) { ready(metrics().text()); };
  return [&io, others = otherWorkersSockets(dataDir, poolSize)](std::function<void(std::string)> ready) {
    gatherAnswers(io, others, "metrics\n", [ready](std::vector<std::string> pages) {
      pages.insert(pages.begin(), metrics().text());
      ready(mergeWorkerMetrics(pages));
    });
  };
}

std::string mergeWorkerMetrics(const std::vector<std::string>& pages) {
  struct Family {
    std::string help, type;
    std::vector<std::string> samples;
  };
  // The map sorts by name, so `order` keeps the families as first seen. Map elements also stay in
  // place on insertion, which keeps `current` valid.
  std::vector<std::string> order;
  std::map<std::string, Family> families;
  auto familyOf = [&](const std::string& name) -> Family& {
    auto [it, fresh] = families.try_emplace(name);
    if (fresh) order.push_back(name);
    return it->second;
  };
  // An empty page adds nothing but keeps its place in the count: if the second of three is empty,
  // the third's samples still get worker="3".
  for (std::size_t k = 0; k < pages.size(); ++k) {
    std::istringstream in(pages[k]);
    Family* current = nullptr;
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) {
        const std::string name = line.substr(7, line.find(' ', 7) - 7);
        current = &familyOf(name);
        (line[2] == 'H' ? current->help : current->type) = line;
        continue;
      }
      if (line[0] == '#') continue;
      // Samples join the family last named in their page, so `x_sum` after `# TYPE x` stays with
      // x. Only a page that starts without such a line takes the name from the sample.
      if (!current) current = &familyOf(line.substr(0, line.find_first_of("{ ")));
      current->samples.push_back(labelled(line, static_cast<unsigned>(k + 1)));
    }
  }
  std::string out;
  for (const std::string& name : order) {
    const Family& f = families[name];
    if (!f.help.empty()) out += f.help + "\n";
    if (!f.type.empty()) out += f.type + "\n";
    for (const std::string& s : f.samples) out += s + "\n";
  }
  return out;
}

}  // namespace dm::host
