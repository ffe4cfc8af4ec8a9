#pragma once
// Dropping a buffer's lines from the processor caches, for memory that one
// thread fills again and again while another only reads it (a decoder's
// output pieces and the thread that writes them to a file). Once the reading
// core holds copies of the lines, each store the filling thread makes to
// them later waits for that core to give its copy up; under a hypervisor
// that slowed a 59 MB decode by 10 to 30 ms. Lines dropped from every cache
// are simply fetched again, as a run of stores the processor can prefetch.

#include <cstdint>
#include <span>

namespace orvane::platform {

/// Writes back and drops every cache line of `bytes` from all caches
/// (CLFLUSHOPT, or CLFLUSH where the processor lacks it). The bytes are not
/// changed. Does nothing where the processor has no such instruction.
void evictFromCaches(std::span<const std::uint8_t> bytes);

}  // namespace orvane::platform
