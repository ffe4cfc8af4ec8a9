/*
 * Lends out BGRA frames, reusing the most recently returned one and allocating only when none is
 * idle. The mutex covers just the idle list, since frames may come back from another thread.
 */
#include "Platform/Video/FfmpegFramePool.h"

namespace orvane::platform::ffmpeg {

std::unique_ptr<VideoFrameBuffer> FramePool::takeBuffer() {
    FramePtr frame;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            frame = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!frame) {
        frame.reset(av_frame_alloc());
        if (!frame) return nullptr;
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = width_;
        frame->height = height_;
        // 64-byte rows suit both the SIMD converters and the rasteriser.
        if (av_frame_get_buffer(frame.get(), 64) < 0) return nullptr;
    }
    // The lent frame holds a shared reference to the pool, so the pool must itself be owned by a
    // shared_ptr.
    return std::make_unique<PooledFrame>(shared_from_this(), std::move(frame));
}

void FramePool::giveBack(FramePtr frame) {
    if (!frame) return;
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(frame));
}

}  // namespace orvane::platform::ffmpeg
