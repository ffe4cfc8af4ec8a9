#pragma once
// A large buffer that a hot loop reuses many times over (a decoder's output
// pieces, a reader's window): mapped in 2 MiB transparent huge pages where
// the kernel allows it, and faulted in at once. One huge page stands for 512
// small ones, each of which would cost a fault on first touch and a TLB
// entry after; under a hypervisor that shadows page tables both cost many
// times more than on bare metal. Buffers under 1 MiB come from the heap: a
// huge page would be mostly waste there.

#include <cstddef>
#include <cstdint>

namespace orvane::platform {

class HugePageBuffer {
 public:
    /// The size of one huge page, and the smallest buffer given huge pages.
    static constexpr std::size_t kPageBytes = std::size_t{2} << 20;
    static constexpr std::size_t kSmallestMapped = std::size_t{1} << 20;

    HugePageBuffer() = default;
    /// At least `bytes` of memory, not cleared. Throws std::bad_alloc.
    explicit HugePageBuffer(std::size_t bytes);
    HugePageBuffer(HugePageBuffer&& other) noexcept;
    HugePageBuffer& operator=(HugePageBuffer&& other) noexcept;
    HugePageBuffer(const HugePageBuffer&) = delete;
    HugePageBuffer& operator=(const HugePageBuffer&) = delete;
    ~HugePageBuffer();

    std::uint8_t* data() const { return data_; }
    /// The bytes asked for.
    std::size_t size() const { return size_; }

 private:
    void release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // 0 when the bytes came from the heap
};

}  // namespace orvane::platform
