// The thread `orvane lzfse decode` writes its output on: every piece is
// written before the caller may reuse its memory, and the output is opened
// on that thread, after whatever the opener waits for.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/orvane/lzfse/ByteFiles.h"

namespace fs = std::filesystem;
using orvane::tool::BackgroundWriter;
using orvane::tool::OutputFile;
using Bytes = std::vector<std::uint8_t>;

TEST(BackgroundWriter, WritesEachPieceBeforeTheCallerMayReuseItsMemory) {
    // Into a pipe that is drained only once the first piece, larger than the
    // pipe holds, is handed over: the writing thread is stuck in it when the
    // caller goes on to the second.
    const std::string path =
        (fs::temp_directory_path() / ("orvane-background-writer-" + std::to_string(::getpid()))).string();
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string reason;
    auto output = OutputFile::open(path, nullptr, reason);
    ASSERT_TRUE(output) << reason;
    ::fcntl(reader, F_SETFL, 0);
    Bytes written;
    std::latch firstHanded(1);
    std::thread drain([&] {
        firstHanded.wait();
        std::uint8_t chunk[65536];
        for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;) written.insert(written.end(), chunk, chunk + n);
    });

    // No early return from here on: the drain ends when the pipe is closed.
    // Like a decoder, the caller alternates two buffers and refills one only
    // once the write after it has returned.
    Bytes expected;
    {
        BackgroundWriter writer([&] { return &*output; });
        Bytes buffers[2] = {Bytes(2500001), Bytes(2500001)};
        int turn = 0;
        // Pieces of several sizes, short ones and ones past a huge page,
        // starting inside a cache line.
        for (const std::size_t size : {300000u, 5u, 2500000u, 70000u, 3u}) {
            Bytes& buffer = buffers[turn];
            turn = 1 - turn;
            std::fill_n(buffer.begin(), size + 1, static_cast<std::uint8_t>('a' + size % 26));
            const std::span<const std::uint8_t> bytes = std::span(buffer).subspan(1, size);
            EXPECT_TRUE(writer.write(bytes));
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            if (expected.size() == bytes.size()) firstHanded.count_down();
        }
        EXPECT_TRUE(writer.finish());
    }
    EXPECT_TRUE(output->finish());  // closes the pipe's writing end
    drain.join();
    ::close(reader);
    fs::remove(path);
    EXPECT_TRUE(written == expected);
}

// The output is opened on the writing thread: pieces handed over while it
// opens wait for it, and when it gives nothing no piece is written.
TEST(BackgroundWriter, PiecesWaitForTheOpenerAndARefusalWritesNothing) {
    const fs::path path = fs::temp_directory_path() / ("orvane-background-opener-" + std::to_string(::getpid()));
    for (const bool refuse : {false, true}) {
        fs::remove(path);
        std::optional<OutputFile> output;
        bool piecesWereHanded = false;
        const Bytes first{'a', 'b'}, second{'c'};
        std::latch firstHanded(1);
        {
            BackgroundWriter writer([&]() -> OutputFile* {
                firstHanded.wait();
                if (refuse) return nullptr;
                std::string reason;
                auto opened = OutputFile::open(path.string(), nullptr, reason);
                return opened ? &output.emplace(std::move(*opened)) : nullptr;
            });
            // The first piece is taken while the opener is held; the second
            // waits for the opener and for the first to be written.
            EXPECT_TRUE(writer.write(first));
            firstHanded.count_down();
            piecesWereHanded = writer.write(second);
            EXPECT_EQ(writer.finish(), !refuse);
            EXPECT_EQ(writer.refused(), refuse);
            EXPECT_EQ(writer.error(), 0);
        }
        EXPECT_EQ(piecesWereHanded, !refuse);
        if (refuse) {
            EXPECT_FALSE(fs::exists(path));
        } else {
            ASSERT_TRUE(output && output->finish());
            EXPECT_EQ(fs::file_size(path), 3u);
        }
    }
    fs::remove(path);
}
