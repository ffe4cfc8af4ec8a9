#pragma once
// Writes a store could not deliver yet, in the order they were made. Only the
// latest bytes per key are kept: an older value would be overwritten by the
// newer one at delivery anyway. Not thread-safe; the owning store locks.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

class UnsentWrites {
public:
    /// Keeps `bytes` for `key`, replacing older unsent bytes of that key.
    void keep(const std::string& key, std::string_view bytes);

    /// The unsent bytes of `key`, if any.
    std::optional<std::string> find(const std::string& key) const;

    /// Forgets `key` (a newer write of it went through).
    void forget(const std::string& key);

    /// Tries `deliver` on each kept write, oldest first, and stops at the first
    /// failure; delivered ones are forgotten. Returns whether all went out.
    bool flush(const std::function<bool(const std::string& key, const std::string& bytes)>& deliver);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        std::string key;
        std::string bytes;
    };
    std::vector<Entry> entries_;
};

}  // namespace orvane::platform
