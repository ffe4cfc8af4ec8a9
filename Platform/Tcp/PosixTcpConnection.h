#pragma once
// TcpConnection over a non-blocking POSIX socket served by the socket
// reactor. The handle the owner holds is separate from the state the reactor
// holds, so dropping the handle cancels the connection.

#include <netdb.h>
#include <sys/socket.h>

#include <deque>
#include <memory>

#include "Platform/Tcp/PosixSocketReactor.h"
#include "Platform/Tcp/Tcp.h"

namespace orvane::platform {

/// "host:port" or "[v6]:port" of a socket address.
std::string describeSocketAddress(const sockaddr_storage& address);
/// The errno value with its text.
TcpError tcpErrorFromErrno(int code);

class PosixTcpConnection final : public TcpConnection {
 public:
    /// An accepted socket.
    PosixTcpConnection(int fd, std::string remote);
    /// An outgoing connection, made on start().
    PosixTcpConnection(std::string host, std::uint16_t port);
    ~PosixTcpConnection() override;

    void setStateHandler(StateHandler handler) override;
    void start(MainQueue& queue) override;
    void send(std::vector<std::uint8_t> message, SendCompletion completion) override;
    void receive(std::size_t minimumLength, std::size_t maximumLength, ReceiveCompletion completion) override;
    void cancel() override;
    std::string remoteEndpoint() const override;

 private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace orvane::platform
