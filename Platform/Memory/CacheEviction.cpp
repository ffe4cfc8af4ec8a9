/*
 * Walks a byte range one cache line at a time, flushing each line and finishing with a fence; the
 * flush instruction is picked once from CPUID, and other architectures get an empty function.
 */
#include "Platform/Memory/CacheEviction.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <cstddef>

namespace orvane::platform {

#if defined(__x86_64__)

namespace {

// x86-64 lines are 64 bytes; a smaller step would flush lines twice, never
// miss one.
constexpr std::uintptr_t kLineBytes = 64;

bool hasClflushopt() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_CLFLUSHOPT) != 0;
}

// Compiled for CLFLUSHOPT whatever the build's target, so it may run only after hasClflushopt()
// has returned true.
__attribute__((target("clflushopt"))) void flushOptimized(std::uintptr_t line, std::uintptr_t end) {
    for (; line < end; line += kLineBytes) _mm_clflushopt(reinterpret_cast<void*>(line));
    // CLFLUSHOPT is weakly ordered; the fence keeps later stores behind the flushes.
    _mm_sfence();
}

void flush(std::uintptr_t line, std::uintptr_t end) {
    for (; line < end; line += kLineBytes) _mm_clflush(reinterpret_cast<void*>(line));
    _mm_mfence();
}

}  // namespace

void evictFromCaches(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    static const bool optimized = hasClflushopt();
    // Rounds down to a line start: 16 bytes at 0x1038 flush the lines at 0x1000 and 0x1040.
    const auto first = reinterpret_cast<std::uintptr_t>(bytes.data()) & ~(kLineBytes - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.size());
    if (optimized) {
        flushOptimized(first, end);
    } else {
        flush(first, end);
    }
}

#else

void evictFromCaches(std::span<const std::uint8_t>) {}

#endif

}  // namespace orvane::platform
