// VideoWriter over FFmpeg: libavformat's MP4 muxer, an HEVC encoder from
// libavcodec (hardware or libx265), libswscale for B, G, R, A → YUV.
//
// [SECTION] Writer state
// [SECTION] Creation
// [SECTION] Caller side (append, finish)
// [SECTION] Encoding thread

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

#include "Platform/Files/OutputFile.h"
#include "Platform/Video/FfmpegFramePool.h"
#include "Platform/Video/FfmpegHevcEncoder.h"
#include "Platform/Video/VideoWriter.h"

namespace orvane::platform {

namespace {

using namespace ffmpeg;

// How many appended frames may wait for the encoder before the writer stops
// accepting more: enough to keep the encoder fed while the next is drawn.
constexpr std::size_t kMaxQueuedFrames = 2;
constexpr int kMaxSide = 16384;

// The file is ours (an OutputFile), written through a context of our own, so
// FFmpeg never opens a path: the muxer's bytes land in the temporary file
// beside the target, which is renamed over it once the file is complete.
struct FormatContextFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb != nullptr) {
            av_freep(&f->pb->buffer);
            avio_context_free(&f->pb);
        }
        avformat_free_context(f);
    }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;

constexpr int kIoBufferBytes = 1 << 16;

int writeToFile(void* opaque, std::uint8_t* bytes, int size) {
    auto* file = static_cast<OutputFile*>(opaque);
    if (file->write(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)))) return size;
    return AVERROR(errno != 0 ? errno : EIO);
}

// The MP4 muxer goes back to fill in sizes once it knows them.
std::int64_t seekInFile(void* opaque, std::int64_t offset, int whence) {
    const int fd = static_cast<OutputFile*>(opaque)->descriptor();
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

void quietLibraries(bool verbose) {
    // FFmpeg and x265 write to stderr by default; the system writes no log
    // of its own unless diagnostics are on.
    static std::once_flag once;
    // The log level is global to the process, and only the first writer's `verbose` decides it;
    // later writers leave it as it is.
    std::call_once(once, [verbose] { av_log_set_level(verbose ? AV_LOG_WARNING : AV_LOG_QUIET); });
}

bool settingsUsable(const VideoWriterSettings& s) {
    // 4:2:0 video needs even sides.
    return s.width > 0 && s.height > 0 && s.width <= kMaxSide && s.height <= kMaxSide && s.width % 2 == 0 &&
           s.height % 2 == 0 && s.framesPerSecond > 0 && s.averageBitRate > 0 && s.maxKeyFrameInterval >= 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Writer state
// ---------------------------------------------------------------------------

class FfmpegVideoWriter final : public VideoWriter {
public:
    // Builds the writer in full before starting its thread, and returns null at the first step
    // that fails; the handles already filled in release their objects.
    static std::unique_ptr<VideoWriter> create(const std::filesystem::path& path, const VideoWriterSettings& s,
                                               bool verbose);
    ~FfmpegVideoWriter() override;

    VideoFrameBufferPool* pixelBufferPool() override { return pool_.get(); }
    bool isReadyForMoreMediaData() const override;
    bool append(std::unique_ptr<VideoFrameBuffer> buffer, std::int64_t presentationIndex) override;
    void finish() override;
    VideoWriterStatus status() const override { return status_.load(); }
    std::string errorDescription() const override;
    std::string encoderName() const override { return encoder_.name; }

private:
    // A frame waiting for the encoder. `pts` is the presentation index, in ticks of one frame.
    struct Job {
        std::unique_ptr<VideoFrameBuffer> buffer;
        std::int64_t pts;
    };

    FfmpegVideoWriter() = default;
    // Takes mutex_ itself, so it must not be called with the lock held. Both the caller's thread
    // and the worker use it.
    void fail(std::string description);
    bool failed() const { return status_.load() == VideoWriterStatus::failed; }

    // The worker's main loop: takes jobs in order until the writer is finished or abandoned, then
    // flushes the encoder in the first case only.
    void runEncoder();
    void encode(const Job& job);
    void drainPackets();

    std::optional<OutputFile> file_;  // outlives format_, which writes to it
    FormatContextPtr format_;
    // Owned by format_ and freed with it.
    AVStream* stream_ = nullptr;
    OpenedEncoder encoder_;
    SwsPtr converter_;
    // Reused for every frame, as is packet_; after create() only the worker touches them, so they
    // need no lock.
    FramePtr converted_;
    PacketPtr packet_;
    std::shared_ptr<FramePool> pool_;

    // Guards the queue, the three flags below it, lastPts_ and error_. status_ is atomic, so it
    // can be read without the lock.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool ending_ = false;     // finish(): encode what is queued, then flush
    bool abandoned_ = false;  // destroyed unfinished: stop at once
    bool finished_ = false;
    // Starts below zero so that index 0 is accepted.
    std::int64_t lastPts_ = -1;
    std::string error_;
    std::atomic<VideoWriterStatus> status_{VideoWriterStatus::writing};
    std::thread worker_;
};

// ---------------------------------------------------------------------------
// [SECTION] Creation
// ---------------------------------------------------------------------------

std::unique_ptr<VideoWriter> FfmpegVideoWriter::create(const std::filesystem::path& path,
                                                       const VideoWriterSettings& s, bool verbose) {
    quietLibraries(verbose);
    if (!settingsUsable(s) || path.empty()) return nullptr;
    std::unique_ptr<FfmpegVideoWriter> w(new FfmpegVideoWriter());

    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr) < 0 || format == nullptr) return nullptr;
    w->format_.reset(format);

    // The encoder opens before the file is touched, so a machine without a
    // usable encoder leaves no empty file behind.
    const bool globalHeader = (format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    auto encoder = openHevcEncoder(s, globalHeader);
    if (!encoder) return nullptr;
    w->encoder_ = std::move(*encoder);
    AVCodecContext& codec = *w->encoder_.context;

    w->stream_ = avformat_new_stream(format, nullptr);
    if (w->stream_ == nullptr) return nullptr;
    if (avcodec_parameters_from_context(w->stream_->codecpar, &codec) < 0) return nullptr;
    w->stream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    w->stream_->time_base = codec.time_base;
    w->stream_->avg_frame_rate = codec.framerate;

    // Our own file context: FFmpeg never reads a protocol ("http:", "pipe:")
    // into the path, and the old file stays until the new one is complete.
    std::string refused;
    auto file = OutputFile::open(path, refused);
    if (!file) {
        if (verbose) std::fprintf(stderr, "orvane: video writer: cannot write %s: %s\n", path.c_str(), refused.c_str());
        return nullptr;
    }
    w->file_.emplace(std::move(*file));
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (ioBuffer == nullptr) return nullptr;
    format->pb = avio_alloc_context(ioBuffer, kIoBufferBytes, 1, &*w->file_, nullptr, writeToFile, seekInFile);
    if (format->pb == nullptr) {
        av_free(ioBuffer);
        return nullptr;
    }
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_write_header(format, nullptr) < 0) return nullptr;

    w->converter_.reset(sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height,
                                       w->encoder_.inputFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!w->converter_) return nullptr;
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(w->converter_.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

    w->converted_.reset(av_frame_alloc());
    w->packet_.reset(av_packet_alloc());
    if (!w->converted_ || !w->packet_) return nullptr;
    w->converted_->format = w->encoder_.inputFormat;
    w->converted_->width = s.width;
    w->converted_->height = s.height;
    w->converted_->color_primaries = codec.color_primaries;
    w->converted_->color_trc = codec.color_trc;
    w->converted_->colorspace = codec.colorspace;
    w->converted_->color_range = codec.color_range;
    if (av_frame_get_buffer(w->converted_.get(), 0) < 0) return nullptr;

    w->pool_ = std::make_shared<FramePool>(s.width, s.height);
    w->worker_ = std::thread([writer = w.get()] { writer->runEncoder(); });
    if (verbose) std::fprintf(stderr, "orvane: video writer: encoding with %s\n", w->encoder_.name.c_str());
    return w;
}

// Drops frames still queued and waits for the one being encoded, if any. After finish() the thread
// is already joined, so nothing is left to wait for.
FfmpegVideoWriter::~FfmpegVideoWriter() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Unfinished: file_ removes what was written so far; the old file stays.
}

// ---------------------------------------------------------------------------
// [SECTION] Caller side (append, finish)
// ---------------------------------------------------------------------------

bool FfmpegVideoWriter::isReadyForMoreMediaData() const {
    std::lock_guard lock(mutex_);
    // Counts only waiting frames, not the one being encoded. A failed writer can still report
    // ready, because the worker keeps emptying the queue; a caller polling here therefore does not
    // hang, and learns of the failure from append().
    return !finished_ && !ending_ && queue_.size() < kMaxQueuedFrames;
}

// Does not enforce the queue limit itself; callers poll isReadyForMoreMediaData() first. A refused
// buffer is destroyed on return, which sends a pooled frame back to its pool.
bool FfmpegVideoWriter::append(std::unique_ptr<VideoFrameBuffer> buffer, std::int64_t presentationIndex) {
    auto* pooled = dynamic_cast<PooledFrame*>(buffer.get());
    // Frames of this pool have the size and pixel format the converter was set up for, and
    // encode() relies on this check when it casts without testing.
    if (pooled == nullptr || pooled->pool() != pool_.get()) return false;  // not one of ours
    {
        std::lock_guard lock(mutex_);
        // Indices must strictly grow: after 0, 1 and 5, another 5 or a 4 is refused, while 6 is
        // accepted.
        if (finished_ || ending_ || failed() || presentationIndex <= lastPts_) return false;
        lastPts_ = presentationIndex;
        queue_.push_back({std::move(buffer), presentationIndex});
    }
    wake_.notify_all();
    return true;
}

void FfmpegVideoWriter::finish() {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        ending_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    if (!failed()) {
        if (int rc = av_write_trailer(format_.get()); rc < 0) fail(describe("Completing the file failed", rc));
    }
    // Flushing writes the buffered bytes; a failure here (a full disk) is a
    // failed file. Only a complete file replaces the old one.
    if (!failed()) {
        avio_flush(format_->pb);
        if (format_->pb->error < 0) fail(describe("Writing to the file failed", format_->pb->error));
    }
    std::string reason;
    if (!failed() && !file_->commit(reason)) fail("Completing the file failed: " + reason);
    if (!failed()) status_.store(VideoWriterStatus::completed);
}

std::string FfmpegVideoWriter::errorDescription() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void FfmpegVideoWriter::fail(std::string description) {
    {
        std::lock_guard lock(mutex_);
        // The first description is kept, since later errors tend to follow from it.
        if (error_.empty()) error_ = std::move(description);
    }
    // Stored after the text, so whoever sees `failed` also finds a description.
    status_.store(VideoWriterStatus::failed);
}

// ---------------------------------------------------------------------------
// [SECTION] Encoding thread
// ---------------------------------------------------------------------------

void FfmpegVideoWriter::runEncoder() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The predicate is checked before sleeping, so a frame queued before the thread got
            // here is not missed.
            wake_.wait(lock, [&] { return abandoned_ || ending_ || !queue_.empty(); });
            // Tested before the queue and ending_, so destruction skips both the remaining frames
            // and the flush.
            if (abandoned_) return;
            // An ending writer still empties its queue: with two frames waiting at finish(), two
            // rounds encode them and the third leaves the loop.
            if (queue_.empty()) break;  // ending with nothing left
            // Moved out under the lock, so the slow encoding runs without it and append() is not
            // held up.
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // After a failure jobs are still taken but dropped, so their buffers return to the pool
        // and the queue does not stay full.
        if (!failed()) encode(job);
        job.buffer.reset();  // back to the pool
        wake_.notify_all();
    }
    if (failed()) return;
    // Flush: the encoder still holds frames it was looking ahead over.
    if (int rc = avcodec_send_frame(encoder_.context.get(), nullptr); rc < 0) {
        fail(describe("Flushing the encoder failed", rc));
        return;
    }
    // The null frame sent above puts the encoder in draining mode, so this reads until it reports
    // end of stream.
    drainPackets();
}

void FfmpegVideoWriter::encode(const Job& job) {
    const auto& source = static_cast<const PooledFrame&>(*job.buffer).frame();
    AVFrame* converted = converted_.get();
    // The encoder may still hold a reference to the previous picture. In that case this gives
    // `converted` new memory, so the conversion below does not overwrite a frame yet to be
    // encoded.
    if (int rc = av_frame_make_writable(converted); rc < 0) {
        fail(describe("Preparing a frame failed", rc));
        return;
    }
    sws_scale(converter_.get(), source.data, source.linesize, 0, source.height, converted->data,
              converted->linesize);
    converted->pts = job.pts;

    AVFrame* toSend = converted;
    FramePtr uploaded;
    // The pool exists only for VAAPI; the other encoders take the converted frame straight from
    // system memory.
    if (encoder_.hardwareFrames) {
        uploaded.reset(av_frame_alloc());
        if (!uploaded) {
            fail("Preparing a frame failed: out of memory");
            return;
        }
        if (int rc = av_hwframe_get_buffer(encoder_.hardwareFrames.get(), uploaded.get(), 0); rc < 0) {
            fail(describe("Getting a GPU frame failed", rc));
            return;
        }
        if (int rc = av_hwframe_transfer_data(uploaded.get(), converted, 0); rc < 0) {
            fail(describe("Uploading a frame failed", rc));
            return;
        }
        // The transfer moves pixels only. Without this copy the uploaded frame would lack its
        // timestamp and colour description.
        av_frame_copy_props(uploaded.get(), converted);
        toSend = uploaded.get();
    }
    // Earlier packets were drained after the previous send, so the encoder should have room; any
    // error, even a request to retry, counts as a failure.
    if (int rc = avcodec_send_frame(encoder_.context.get(), toSend); rc < 0) {
        fail(describe("Encoding a frame failed", rc));
        return;
    }
    drainPackets();
}

// Writes out whatever packets are ready. One frame in may give none or several out, because the
// encoder can look ahead and reorder.
void FfmpegVideoWriter::drainPackets() {
    AVCodecContext* codec = encoder_.context.get();
    AVPacket* packet = packet_.get();
    while (true) {
        const int rc = avcodec_receive_packet(codec, packet);
        // Neither is an error: the first means the encoder wants more input, the second that
        // flushing is complete.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        if (rc < 0) {
            fail(describe("Encoding a frame failed", rc));
            return;
        }
        // Converts from frame ticks to the muxer's units: at 30 frames per second, with a stream
        // time base of 1/15360, index 2 becomes 1024.
        av_packet_rescale_ts(packet, codec->time_base, stream_->time_base);
        packet->stream_index = stream_->index;
        // The muxer takes over the packet's data and leaves `packet` blank, ready for the next
        // round.
        if (int written = av_interleaved_write_frame(format_.get(), packet); written < 0) {
            av_packet_unref(packet);
            fail(describe("Writing to the file failed", written));
            return;
        }
    }
}

}  // namespace

}  // namespace orvane::platform

// The writer module's entry point (see VideoWriterModule.cpp): the caller
// owns the writer, or gets null when it cannot write there.
extern "C" __attribute__((visibility("default"))) orvane::platform::VideoWriter* orvane_create_hevc_mp4_writer(
    const std::filesystem::path& path, const orvane::platform::VideoWriterSettings& settings, bool verbose) {
    // Ownership passes out as a raw pointer; VideoWriter's virtual destructor means that deleting
    // it also stops and joins the worker.
    return orvane::platform::FfmpegVideoWriter::create(path, settings, verbose).release();
}
