#pragma once
// A pool of B, G, R, A frames in FFmpeg's own frame type, so the writer can
// hand them to libswscale without copying.

#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Video/FfmpegHandles.h"
#include "Platform/Video/VideoWriter.h"

namespace orvane::platform::ffmpeg {

class FramePool : public VideoFrameBufferPool, public std::enable_shared_from_this<FramePool> {
public:
    FramePool(int width, int height) : width_(width), height_(height) {}
    std::unique_ptr<VideoFrameBuffer> takeBuffer() override;
    void giveBack(FramePtr frame);

private:
    // More idle frames than the writer's queue can hold are never needed.
    static constexpr std::size_t kMaxIdle = 4;
    int width_;
    int height_;
    std::mutex mutex_;
    std::vector<FramePtr> idle_;
};

/// A frame lent by a FramePool; returns to it when destroyed.
class PooledFrame final : public VideoFrameBuffer {
public:
    PooledFrame(std::shared_ptr<FramePool> pool, FramePtr frame) : pool_(std::move(pool)), frame_(std::move(frame)) {}
    ~PooledFrame() override { pool_->giveBack(std::move(frame_)); }

    std::uint8_t* baseAddress() override { return frame_->data[0]; }
    std::ptrdiff_t bytesPerRow() const override { return frame_->linesize[0]; }
    int width() const override { return frame_->width; }
    int height() const override { return frame_->height; }
    const AVFrame& frame() const { return *frame_; }
    const FramePool* pool() const { return pool_.get(); }

private:
    std::shared_ptr<FramePool> pool_;
    FramePtr frame_;
};

}  // namespace orvane::platform::ffmpeg
