/*
 * Owns one block that comes either from new[] or from an anonymous mapping trimmed to a 2 MiB
 * boundary. mapped_ records which: the constructor sets it only on the mapping path, moves carry
 * it along with the pointer, and release() reads it to choose between munmap and delete[].
 */
#include "Platform/Memory/HugePageBuffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace orvane::platform {

namespace {

constexpr std::size_t kHugePage = HugePageBuffer::kPageBytes;
// MADV_POPULATE_WRITE (Linux 5.14); older kernels refuse it, which is harmless.
constexpr int kPopulateWrite = 23;

// AddressSanitizer checks heap blocks, not mappings: keep its eye on them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMap = false;
#elif defined(__has_feature)
constexpr bool kMap = !__has_feature(address_sanitizer);
#else
constexpr bool kMap = true;
#endif

}  // namespace

HugePageBuffer::HugePageBuffer(std::size_t bytes) : size_(bytes) {
    if (!kMap || bytes < kSmallestMapped) {
        data_ = new std::uint8_t[bytes];
        return;
    }
    // A whole number of huge pages at a huge-page boundary: the kernel backs
    // only aligned 2 MiB ranges with huge pages.
    mapped_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // The extra huge page leaves room to align: for 3 MiB, mapped_ is 4 MiB and 6 MiB are
    // requested. If they start 0.5 MiB past a boundary, 1.5 MiB are cut from the front and 0.5 MiB
    // from the back.
    void* raw = ::mmap(nullptr, mapped_ + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::uint8_t*>(raw);
    auto* aligned = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) &
                                                    ~std::uintptr_t{kHugePage - 1});
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (aligned + mapped_ < start + mapped_ + kHugePage)
        ::munmap(aligned + mapped_, static_cast<std::size_t>(start + kHugePage - aligned));
    // The results of both calls below are ignored: without huge pages or early faulting the
    // mapping still works.
    data_ = aligned;
    ::madvise(data_, mapped_, MADV_HUGEPAGE);
    ::madvise(data_, mapped_, kPopulateWrite);
}

// The source is left null with zero sizes, so its destructor frees nothing.
HugePageBuffer::HugePageBuffer(HugePageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

HugePageBuffer& HugePageBuffer::operator=(HugePageBuffer&& other) noexcept {
    if (this != &other) {
        // Must come before the assignments, which overwrite the pointer and mapped_ needed to free
        // the old block.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

HugePageBuffer::~HugePageBuffer() { release(); }

void HugePageBuffer::release() {
    if (data_ == nullptr) return;
    if (mapped_ > 0) {
        ::munmap(data_, mapped_);
    } else {
        delete[] data_;
    }
    data_ = nullptr;
}

}  // namespace orvane::platform
