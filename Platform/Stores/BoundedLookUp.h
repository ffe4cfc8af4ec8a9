#pragma once
// Host name look-up with a time limit. getaddrinfo() has none of its own (a
// resolver that does not answer holds it for as long as resolv.conf allows,
// tries and timeouts multiplied), so it runs on a thread of its own and the
// caller waits only until the limit or a cancel signal; a look-up given up
// finishes in the background and frees what it found.

#include <chrono>
#include <memory>
#include <string>

struct addrinfo;

namespace orvane::platform {

class CancelSignal;

struct AddressInfoDeleter {
    void operator()(addrinfo* info) const;
};
using AddressList = std::unique_ptr<addrinfo, AddressInfoDeleter>;

/// The TCP addresses of `host` and `port` (an address literal is taken as
/// it is, without a look-up). Nothing when the look-up failed, took longer
/// than `limit` or `cancel` was raised; `why` then says so, for people.
AddressList lookUpHost(const std::string& host, int port, std::chrono::milliseconds limit,
                       const CancelSignal* cancel, std::string& why);

}  // namespace orvane::platform
