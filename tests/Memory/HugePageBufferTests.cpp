// Huge-page buffers: every byte asked for is there and writable (the
// alignment trims the mapping on both sides), small ones come from the heap,
// and moves hand the memory on.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "Platform/Memory/HugePageBuffer.h"

using orvane::platform::HugePageBuffer;

TEST(HugePageBuffer, EveryByteAskedForIsWritable) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{1310784}, std::size_t{2} << 20,
                                   (std::size_t{2} << 20) + 1, std::size_t{5} << 20}) {
        HugePageBuffer buffer(size);
        ASSERT_NE(buffer.data(), nullptr) << size;
        EXPECT_EQ(buffer.size(), size);
        std::memset(buffer.data(), 0xA5, size);
        EXPECT_EQ(buffer.data()[0], 0xA5) << size;
        EXPECT_EQ(buffer.data()[size - 1], 0xA5) << size;
#if !defined(__SANITIZE_ADDRESS__)
        if (size >= HugePageBuffer::kSmallestMapped) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (std::uintptr_t{2} << 20), 0u) << size;
        }
#endif
    }
}

TEST(HugePageBuffer, MovesHandTheMemoryOn) {
    HugePageBuffer a(1000);
    std::uint8_t* const memory = a.data();
    HugePageBuffer b(std::move(a));
    EXPECT_EQ(b.data(), memory);
    EXPECT_EQ(a.data(), nullptr);
    HugePageBuffer c(3000);
    c = std::move(b);  // c's own memory is released
    EXPECT_EQ(c.data(), memory);
    EXPECT_EQ(c.size(), 1000u);
    c.data()[999] = 1;
    HugePageBuffer empty;
    EXPECT_EQ(empty.data(), nullptr);
}
