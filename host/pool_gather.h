// What worker 1 of a pool answers for the whole pool: it asks each other
// worker over that worker's own control socket ("control.sock.N" in the data
// folder) and puts the answers together with its own. Nothing blocks the loop:
// the questions go out and come back on it, and a worker that has not answered
// within kGatherDeadline counts as silent.
//
// [io-thread]
#ifndef DM_HOST_POOL_GATHER_H
#define DM_HOST_POOL_GATHER_H

#include <asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/control_socket.h"
#include "host/metrics_endpoint.h"
#include "host/status_report.h"

namespace dm::host {

inline constexpr std::chrono::milliseconds kGatherDeadline{1000};

// The control socket of worker `worker` of the pool serving `dataDir`: worker
// 1 (or a host of one process, worker 0) has the one 'status' asks.
std::string controlSocketPath(const std::string& dataDir, unsigned worker);

// What worker `worker` of `poolSize` answers on its control socket: worker 1
// (or a host of one process) "status" for the whole pool, the others their
// parts of it ("part") and their metrics ("metrics"). `own` is the worker's own status.
ControlSocket::Answer controlAnswer(asio::io_context& io, const std::string& dataDir, unsigned worker,
                                    unsigned poolSize, std::function<HostStatus()> own);
// The metrics page of worker 1 (or of a host of one process): the whole pool's.
MetricsEndpoint::Page poolMetricsPage(asio::io_context& io, const std::string& dataDir, unsigned poolSize);

// Sends `request` to each socket in `paths` and gives `done` the answers in
// the same order, "" for a worker that did not answer in time.
void gatherAnswers(asio::io_context& io, const std::vector<std::string>& paths, const std::string& request,
                   std::function<void(std::vector<std::string>)> done);

// One metrics page of the pool's pages, worker 1's first: each series gets a
// worker="N" label, each family its help and type once. Empty pages are left out.
std::string mergeWorkerMetrics(const std::vector<std::string>& pages);

}  // namespace dm::host

#endif
