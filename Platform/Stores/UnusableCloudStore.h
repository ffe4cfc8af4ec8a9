#pragma once
// Stands in for the cloud store when its setting cannot be used (an unknown
// scheme, an address that does not parse, TLS that cannot be set up). Using
// the embedded store instead would look like working sync while nothing
// leaves the machine, so this store takes nothing: reads find only this
// process's unsent writes, every write is kept as unsent (as for a server
// that is down), and problem() says why, so a sync is never reported done.
// Thread-safe.

#include <mutex>
#include <string>

#include "Platform/Stores/Stores.h"
#include "Platform/Stores/UnsentWrites.h"

namespace orvane::platform {

class UnusableCloudStore final : public CloudKeyValueStore {
public:
    /// `problem` says, for people, what is wrong with the setting.
    explicit UnusableCloudStore(std::string problem);

    std::optional<std::string> read(const std::string& key) override;
    StoreReading inspect(const std::string&) override {
        return {StoreReading::State::unreachable, {}, problem_};
    }
    bool write(const std::string& key, std::string_view bytes) override;
    std::size_t unsentCount() const override;
    void synchronize() override {}
    StoreSubscription subscribe(StoreChangeHandler handler) override;
    std::string describe() const override;
    std::optional<std::string> problem() const override { return problem_; }

private:
    const std::string problem_;
    mutable std::mutex mutex_;
    UnsentWrites unsent_;
};

}  // namespace orvane::platform
