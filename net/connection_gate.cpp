#include "net/connection_gate.h"

#include <algorithm>

#include <asio/post.hpp>

namespace dm::net {

struct Admission::Counts {
  std::size_t total = 0;
  std::unordered_map<std::string, std::size_t> perAddress;
  std::list<Admission*> waiting;  // oldest first
};

Admission::Admission(std::shared_ptr<Counts> counts, std::string address)
    : counts_(std::move(counts)), address_(std::move(address)) {
  ++counts_->total;
  ++counts_->perAddress[address_];
  place_ = counts_->waiting.insert(counts_->waiting.end(), this);
}

Admission::~Admission() {
  leaveWaiting();
  --counts_->total;
  auto it = counts_->perAddress.find(address_);
  if (--it->second == 0) counts_->perAddress.erase(it);
}

void Admission::loggedIn() { leaveWaiting(); }

void Admission::leaveWaiting() {
  if (!waiting_) return;
  waiting_ = false;
  counts_->waiting.erase(place_);
}

ConnectionGate::ConnectionGate(asio::io_context& io, ConnectionLimits limits, Log log)
    : io_(io), limits_(limits), log_(std::move(log)), counts_(std::make_shared<Admission::Counts>()) {}

// Closes the oldest link still waiting to log in. It leaves the waiting list
// at once but stays counted in total and per address until it is gone, so the
// total may run over by the links being closed; the close itself runs later,
// outside whatever is admitting now.
bool ConnectionGate::makeRoom(const char* bound, std::size_t limit) {
  auto oldest = std::find_if(counts_->waiting.begin(), counts_->waiting.end(),
                             [](const Admission* a) { return a->close_ && !a->underway_; });
  if (oldest == counts_->waiting.end()) {
    oldest = std::find_if(counts_->waiting.begin(), counts_->waiting.end(),
                          [](const Admission* a) { return static_cast<bool>(a->close_); });
  }
  if (oldest == counts_->waiting.end()) return false;
  Admission* victim = *oldest;
  if (log_) {
    log_(std::string(bound) + " limit of " + std::to_string(limit) +
         " reached: closing the oldest link not logged in, from " + victim->address());
  }
  victim->leaveWaiting();
  asio::post(io_, std::move(victim->close_));
  victim->close_ = nullptr;
  return true;
}

std::shared_ptr<Admission> ConnectionGate::admit(const std::string& address, std::string& why) {
  auto at = counts_->perAddress.find(address);
  if (at != counts_->perAddress.end() && at->second >= limits_.perAddress) {
    why = "more than " + std::to_string(limits_.perAddress) + " links from " + address;
    return nullptr;
  }
  if (counts_->total >= limits_.total && !makeRoom("connection", limits_.total)) {
    why = "the host is full (" + std::to_string(limits_.total) + " links)";
    return nullptr;
  }
  if (counts_->waiting.size() >= limits_.preLogin) makeRoom("pre-login", limits_.preLogin);
  return std::shared_ptr<Admission>(new Admission(counts_, address));
}

}  // namespace dm::net
