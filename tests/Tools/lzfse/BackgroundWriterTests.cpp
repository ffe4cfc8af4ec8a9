// The thread `orvane lzfse decode` writes its output on: every piece is
// written before the caller may reuse its memory, and the output is opened
// on that thread, after whatever the opener waits for.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Files/OutputFile.h"
#include "tools/orvane/lzfse/BackgroundWriter.h"

namespace fs = std::filesystem;
using orvane::platform::Dash;
using orvane::platform::OutputFile;
using orvane::tool::BackgroundWriter;
using Bytes = std::vector<std::uint8_t>;

TEST(BackgroundWriter, WritesEachPieceBeforeTheCallerMayReuseItsMemory) {
    // Into a pipe that is drained only once the first piece, larger than the
    // pipe holds, is handed over: the writing thread is stuck in it when the
    // caller goes on to the second. An output never opens a pipe by name, so
    // the pipe stands in for standard output ("-") while the writer runs.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int savedStdout = ::dup(STDOUT_FILENO);
    ASSERT_GE(savedStdout, 0);
    std::fflush(stdout);
    ASSERT_EQ(::dup2(pipeEnds[1], STDOUT_FILENO), STDOUT_FILENO);
    ::close(pipeEnds[1]);
    Bytes written;
    std::latch firstHanded(1);
    std::thread drain([&] {
        firstHanded.wait();
        std::uint8_t chunk[65536];
        for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
            written.insert(written.end(), chunk, chunk + n);
    });

    // No early return and no assertion from here until standard output is
    // back: the drain ends when the pipe is closed. Like a decoder, the
    // caller alternates two buffers and refills one only once the write
    // after it has returned.
    Bytes expected;
    std::string reason;
    bool opened = false, allHanded = true, finished = false, committed = false;
    {
        auto output = OutputFile::open("-", reason, Dash::isStandardOutput);
        opened = output.has_value();
        if (opened) {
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
                allHanded = writer.write(bytes) && allHanded;
                expected.insert(expected.end(), bytes.begin(), bytes.end());
                if (expected.size() == bytes.size()) firstHanded.count_down();
            }
            finished = writer.finish();
        }
        if (!opened) firstHanded.count_down();
        committed = output && output->commit(reason);
    }
    ::dup2(savedStdout, STDOUT_FILENO);  // closes the pipe's writing end
    ::close(savedStdout);
    drain.join();
    ::close(pipeEnds[0]);
    ASSERT_TRUE(opened) << reason;
    EXPECT_TRUE(allHanded);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(committed) << reason;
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
                auto opened = OutputFile::open(path, reason);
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
            std::string reason;
            ASSERT_TRUE(output && output->commit(reason)) << reason;
            EXPECT_EQ(fs::file_size(path), 3u);
        }
    }
    fs::remove(path);
}
