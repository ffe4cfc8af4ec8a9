/*
 * Holds undelivered writes in a vector whose order is the delivery order; a linear search finds a
 * key.
 */
#include "Platform/Stores/UnsentWrites.h"

#include <algorithm>

namespace orvane::platform {

void UnsentWrites::keep(const std::string& key, std::string_view bytes) {
    // Rewriting a key moves it to the end: a=1, b=2, a=3 leaves b=2, a=3.
    forget(key);
    entries_.push_back({key, std::string(bytes)});
}

std::optional<std::string> UnsentWrites::find(const std::string& key) const {
    for (const Entry& e : entries_) {
        if (e.key == key) return e.bytes;
    }
    return std::nullopt;
}

void UnsentWrites::forget(const std::string& key) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
}

bool UnsentWrites::flush(const std::function<bool(const std::string&, const std::string&)>& deliver) {
    std::size_t sent = 0;
    for (; sent < entries_.size(); ++sent) {
        if (!deliver(entries_[sent].key, entries_[sent].bytes)) break;
    }
    // If the second of three deliveries fails, sent is 1 and two entries stay.
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(sent));
    return entries_.empty();
}

}  // namespace orvane::platform
