#pragma once
// A set of strings kept as one sorted vector. The profile's sets are read
// far more than they change and are merged whole, which a flat sorted array
// does in one linear pass with one allocation per string, where a tree pays
// a node allocation for every element as well.

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class SortedStringSet {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    SortedStringSet() = default;
    SortedStringSet(std::initializer_list<std::string> items) : SortedStringSet(items.begin(), items.end()) {}
    template <class Iterator>
    SortedStringSet(Iterator first, Iterator last) : items_(first, last) {
        std::sort(items_.begin(), items_.end());
        items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
    }

    /// Adds `value`; returns whether it was new.
    bool insert(std::string value) {
        auto at = std::lower_bound(items_.begin(), items_.end(), value);
        if (at != items_.end() && *at == value) return false;
        items_.insert(at, std::move(value));
        return true;
    }
    bool contains(std::string_view value) const {
        auto at = std::lower_bound(items_.begin(), items_.end(), value,
                                   [](const std::string& item, std::string_view v) { return item < v; });
        return at != items_.end() && *at == value;
    }
    std::size_t count(std::string_view value) const { return contains(value) ? 1 : 0; }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    /// The elements in ascending byte order.
    const std::vector<std::string>& sorted() const { return items_; }

    bool operator==(const SortedStringSet&) const = default;

    static SortedStringSet unionOf(const SortedStringSet& a, const SortedStringSet& b) {
        SortedStringSet out;
        out.items_.reserve(a.size() + b.size());
        std::set_union(a.items_.begin(), a.items_.end(), b.items_.begin(), b.items_.end(),
                       std::back_inserter(out.items_));
        return out;
    }

private:
    std::vector<std::string> items_;
};

}  // namespace orvane
