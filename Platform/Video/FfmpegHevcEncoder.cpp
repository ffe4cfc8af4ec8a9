/*
 * Turns an encoder setting into a list of FFmpeg encoder names and tries them in order until one
 * opens. Each try builds a fresh codec context, so a failed one leaves nothing behind for the
 * next. The result carries the pixel format that frames must be converted to and, for VAAPI, the
 * GPU frame pool they must be uploaded into.
 */
#include "Platform/Video/FfmpegHevcEncoder.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <string_view>

namespace orvane::platform::ffmpeg {

namespace {

constexpr std::string_view kSoftware = "libx265";

// Sets what every candidate shares; it must run before avcodec_open2, which reads these fields.
void configureCommon(AVCodecContext& c, const VideoWriterSettings& s, bool globalHeader) {
    c.width = s.width;
    c.height = s.height;
    // One tick is one frame, so a presentation index serves directly as a timestamp: at 30 frames
    // per second, index 45 is shown at 1.5 s.
    c.time_base = AVRational{1, s.framesPerSecond};
    c.framerate = AVRational{s.framesPerSecond, 1};
    c.bit_rate = s.averageBitRate;
    // An interval of 0 becomes one second's worth of frames, so 30 at 30 frames per second.
    c.gop_size = s.maxKeyFrameInterval > 0 ? s.maxKeyFrameInterval : s.framesPerSecond;
    c.sample_aspect_ratio = AVRational{1, 1};
    // Frames are drawn in sRGB and converted with BT.709 coefficients; say so
    // in the stream so players convert back the same way.
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_range = AVCOL_RANGE_MPEG;
    if (globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

void tuneSoftware(AVCodecContext& c) {
    // A short clip on a machine with few cores: favour speed over the last
    // bit of quality, keep every key frame a clean entry point (closed GOP)
    // and keep the encoder quiet on stderr.
    av_opt_set(c.priv_data, "preset", "ultrafast", 0);
    av_opt_set(c.priv_data, "x265-params", "log-level=error:open-gop=0", 0);
}

// Returns nothing on any failure, whether the encoder is not built into FFmpeg or its device is
// absent, so the caller can move on; the handles free whatever was set up.
std::optional<OpenedEncoder> tryOpen(const std::string& name, const VideoWriterSettings& s, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr) return std::nullopt;
    OpenedEncoder opened;
    opened.name = name;
    opened.context.reset(avcodec_alloc_context3(codec));
    if (!opened.context) return std::nullopt;
    AVCodecContext& c = *opened.context;
    configureCommon(c, s, globalHeader);

    if (name == "hevc_vaapi") {
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0) return std::nullopt;
        // This reference is dropped on return; the frames context keeps its own reference to the
        // device.
        BufferRefPtr deviceRef(device);
        BufferRefPtr frames(av_hwframe_ctx_alloc(device));
        if (!frames) return std::nullopt;
        // The pool's formats and size have to be filled in before av_hwframe_ctx_init, which
        // allocates from them.
        auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
        framesContext->format = AV_PIX_FMT_VAAPI;
        framesContext->sw_format = AV_PIX_FMT_NV12;
        framesContext->width = s.width;
        framesContext->height = s.height;
        framesContext->initial_pool_size = 8;
        if (av_hwframe_ctx_init(frames.get()) < 0) return std::nullopt;
        c.pix_fmt = AV_PIX_FMT_VAAPI;
        // The codec context gets a reference of its own, because `frames` is moved into the result
        // for uploading.
        c.hw_frames_ctx = av_buffer_ref(frames.get());
        opened.inputFormat = AV_PIX_FMT_NV12;
        opened.hardwareFrames = std::move(frames);
    } else if (name == kSoftware) {
        c.pix_fmt = AV_PIX_FMT_YUV420P;
        opened.inputFormat = AV_PIX_FMT_YUV420P;
        tuneSoftware(c);
    } else {
        // NVENC and Quick Sync take system-memory NV12 frames directly.
        c.pix_fmt = AV_PIX_FMT_NV12;
        opened.inputFormat = AV_PIX_FMT_NV12;
    }
    if (avcodec_open2(&c, codec, nullptr) < 0) return std::nullopt;
    return opened;
}

}  // namespace

// A named encoder yields a single candidate, so if it does not open there is no fallback to
// another; any other value tries the three hardware encoders and then software.
std::vector<std::string> encoderCandidates(const std::string& setting) {
    if (setting == "vaapi") return {"hevc_vaapi"};
    if (setting == "nvenc") return {"hevc_nvenc"};
    if (setting == "qsv") return {"hevc_qsv"};
    if (setting == kSoftware || setting == "software") return {std::string(kSoftware)};
    return {"hevc_vaapi", "hevc_nvenc", "hevc_qsv", std::string(kSoftware)};
}

std::optional<OpenedEncoder> openHevcEncoder(const VideoWriterSettings& settings, bool globalHeader) {
    for (const auto& name : encoderCandidates(settings.encoder)) {
        if (auto opened = tryOpen(name, settings, globalHeader)) return opened;
    }
    return std::nullopt;
}

}  // namespace orvane::platform::ffmpeg
