/*
 * Pieces pass to the writing thread through a single slot: write() waits for the slot to be free,
 * stores the span and wakes run(), which writes it with the mutex released and then frees the
 * slot. One condition variable signals changes in both directions. A failure shows up one call
 * late, so a caller has to end with finish() to learn about the last piece.
 */
#include "tools/orvane/lzfse/BackgroundWriter.h"

#include <cerrno>
#include <utility>

#include "Platform/Memory/CacheEviction.h"

namespace orvane::tool {

BackgroundWriter::BackgroundWriter(Opener open) : open_(std::move(open)), thread_([this] { run(); }) {}

// Lets a waiting piece be written before closing, but reports no failure.
BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool BackgroundWriter::write(std::span<const std::uint8_t> piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pending_ && (!piece.empty() || !opening_); });
    if (error_ != 0 || refused_) return false;
    if (piece.empty()) return true;
    piece_ = piece;
    pending_ = true;
    changed_.notify_all();
    return true;
}

int BackgroundWriter::error() {
    std::lock_guard lock(mutex_);
    return error_;
}

bool BackgroundWriter::refused() {
    std::lock_guard lock(mutex_);
    return refused_;
}

void BackgroundWriter::run() {
    platform::OutputFile* const output = open_();
    std::unique_lock lock(mutex_);
    opening_ = false;
    refused_ = output == nullptr;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [&] { return pending_ || closing_; });
        if (!pending_) return;
        if (refused_) {
            pending_ = false;
            changed_.notify_all();
            continue;
        }
        const std::span<const std::uint8_t> piece = piece_;
        lock.unlock();
        const bool written = error_ == 0 && output->write(piece);
        // Saved at once, because evictFromCaches could change errno.
        const int error = written ? 0 : errno;
        platform::evictFromCaches(piece);
        lock.lock();
        if (!written && error_ == 0) error_ = error != 0 ? error : EIO;
        pending_ = false;
        changed_.notify_all();
    }
}

}  // namespace orvane::tool
