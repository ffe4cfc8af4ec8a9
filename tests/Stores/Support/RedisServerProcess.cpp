/*
 * Launches redis-server as a child process and decides from its log and a PING whether it is this
 * object's own server that answers. The constructor picks a port and calls launch(), which builds
 * the arguments, starts the process, lets waitForListening() read the log and then probes until a
 * reply arrives. port_ stays fixed after construction, so stop() followed by start() reuses it,
 * while running_ records whether a probe succeeded. The cli functions run redis-cli with the same
 * port and TLS settings, and launch() itself uses them for its TLS probe.
 */
#include "tests/Stores/Support/RedisServerProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <iterator>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane::testing {

// Binding to port 0 makes the system choose a free port, and getsockname() reads the choice back.
// The socket is closed before returning, so nothing reserves the port for the caller. The result
// is 0 when binding or the lookup fails.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

// Start::failed ends the loop as Start::listening does, since another port would not help there.
// Construction does not throw for a server that failed to start, so callers check running().
RedisServerProcess::RedisServerProcess(std::vector<std::string> extraArgs, std::optional<RedisServerTls> tls)
    : extraArgs_(std::move(extraArgs)), tls_(std::move(tls)) {
    // A port found free can be taken again before the server binds it (tests
    // run side by side): then the next free one is tried.
    for (int attempt = 0; attempt < 20; ++attempt) {
        port_ = freeLoopbackPort();
        if (launch() != Start::portTaken) break;
    }
}

// Stopping here ends the server before the members are destroyed, so its folder is removed after
// the process has let go of it.
RedisServerProcess::~RedisServerProcess() { stop(); }

std::string RedisServerProcess::url(const std::string& credentials, int db, const std::string& host) const {
    std::string out = tls_ ? "rediss://" : "redis://";
    if (!credentials.empty()) out += credentials + "@";
    return out + host + ":" + std::to_string(port_) + "/" + std::to_string(db);
}

bool RedisServerProcess::start() { return running_ || launch() == Start::listening; }

// Polls the log every 10 ms until it shows success, a taken port or the end of the process.
// Reading starts at byte logFrom because a restarted server appends to the same log, where the
// "Ready" line of the earlier run would otherwise count as success.
RedisServerProcess::Start RedisServerProcess::waitForListening(std::uintmax_t logFrom) {
    const auto log = folder_.path() / "redis.log";
    for (;;) {
        std::ifstream in(log, std::ios::binary);
        if (in) {
            in.seekg(static_cast<std::streamoff>(logFrom));
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (text.find("Ready to accept connections") != std::string::npos) return Start::listening;
            if (text.find("Address already in use") != std::string::npos) return Start::portTaken;
        }
        // The log is flushed before the server ends, so a last look tells.
        if (process_->exited()) {
            std::ifstream last(log, std::ios::binary);
            last.seekg(static_cast<std::streamoff>(logFrom));
            const std::string text{std::istreambuf_iterator<char>(last), std::istreambuf_iterator<char>()};
            return text.find("Address already in use") != std::string::npos ? Start::portTaken : Start::failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RedisServerProcess::Start RedisServerProcess::launch() {
    if (running_) return Start::listening;
    std::error_code ignored;
    const auto logFile = folder_.path() / "redis.log";
    // Taken before the process starts, so that all output of the new run lies behind it. A first
    // launch has no log yet and starts at 0.
    const std::uintmax_t logFrom = std::filesystem::exists(logFile) ? std::filesystem::file_size(logFile, ignored) : 0;
    std::vector<std::string> args = {"--bind",       "127.0.0.1",
                                     "--save",       "",
                                     "--appendonly", "no",
                                     "--dir",        folder_.path().string(),
                                     "--logfile",    (folder_.path() / "redis.log").string()};
    if (tls_) {
        // Port 0 switches the plain listener off, leaving port_ to TLS alone. Clients need no
        // certificate of their own.
        const std::vector<std::string> tlsArgs = {"--port",
                                                  "0",
                                                  "--tls-port",
                                                  std::to_string(port_),
                                                  "--tls-cert-file",
                                                  tls_->certificate.string(),
                                                  "--tls-key-file",
                                                  tls_->key.string(),
                                                  "--tls-ca-cert-file",
                                                  tls_->ca.string(),
                                                  "--tls-auth-clients",
                                                  "no"};
        args.insert(args.end(), tlsArgs.begin(), tlsArgs.end());
    } else {
        args.insert(args.end(), {"--port", std::to_string(port_)});
    }
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    process_ = std::make_unique<ChildProcess>("redis-server", args);
    if (!process_->started()) return Start::failed;
    if (const Start listening = waitForListening(logFrom); listening != Start::listening) {
        // Dropping the process here leaves the object free to launch again on another port.
        process_.reset();
        return listening;
    }
    // Ready once it accepts a connection; any answer to PING (even NOAUTH) will do.
    if (tls_) {
        // The plain hiredis connection used below cannot speak TLS, so redis-cli does the probing
        // and any output line counts as an answer. The pauses add up to 10 s at most.
        for (int attempt = 0; attempt < 500 && !running_; ++attempt) {
            running_ = !cliLines({"PING"}).empty();
            if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return running_ ? Start::listening : Start::failed;
    }
    for (int attempt = 0; attempt < 500 && !running_; ++attempt) {
        // The connection attempt gets 200 ms. An error reply still sets running_, because only a
        // null reply means that no answer came.
        timeval tv{0, 200000};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
        if (c != nullptr && c->err == 0) {
            auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
            running_ = reply != nullptr;
            if (reply != nullptr) freeReplyObject(reply);
        }
        if (c != nullptr) redisFree(c);
        if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return running_ ? Start::listening : Start::failed;
}

void RedisServerProcess::stop() {
    if (process_) {
        process_->kill(SIGTERM);
        process_.reset();
    }
    running_ = false;
}

std::string RedisServerProcess::cli(const std::vector<std::string>& args) const {
    const auto lines = cliLines(args);
    return lines.empty() ? "" : lines.front();
}

// Connection options go first, then the caller's arguments. A password set through extraArgs_ is
// not added here, so a caller that needs one passes it in args.
std::vector<std::string> RedisServerProcess::cliLines(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"-h", "127.0.0.1", "-p", std::to_string(port_)};
    if (tls_) all.insert(all.end(), {"--tls", "--cacert", tls_->ca.string()});
    all.insert(all.end(), args.begin(), args.end());
    return runToCompletion("redis-cli", all).lines;
}

}  // namespace orvane::testing
