#include "Trailwick3D/Showcase/ShowcaseExport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Settings.h"
#include "Platform/Files/OutputFile.h"
#include "Platform/Render/EglHeadlessContext.h"
#include "Platform/Render/SceneView.h"
#include "Platform/Text/PrintableText.h"
#include "Platform/Video/VideoWriter.h"
#include "Trailwick3D/Plan/StorePlanSync.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/Showcase/ShowcaseCaptionPainter.h"
#include "Trailwick3D/Showcase/ShowcaseOrbit.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick::showcase {

namespace {

namespace platform = orvane::platform;

constexpr auto kEncoderWait = std::chrono::milliseconds(1);
// 0.2 bit a pixel (12 Mbit/s at 1920x1080): the ground's fine grain and the
// caption's edges stay clean; below it the grain is what the encoder drops.
constexpr double kBitsPerPixel = 0.2;
constexpr std::int64_t kLeastBitRate = 1'000'000;

// The renderer's R, G, B, A rows into the writer's B, G, R, A buffer (opaque).
void copyFrame(const platform::RgbaImage& image, platform::VideoFrameBuffer& buffer) {
    std::uint8_t* base = buffer.baseAddress();
    const auto w = static_cast<std::size_t>(image.width);
    for (std::int64_t y = 0; y < image.height; ++y) {
        const std::uint8_t* from = image.rgba.data() + static_cast<std::size_t>(y) * w * 4;
        std::uint8_t* to = base + y * buffer.bytesPerRow();
        for (std::size_t x = 0; x < w; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
}

}  // namespace

ShowcaseExport::ShowcaseExport(ShowcaseRequest request, Changed changed)
    : request_(std::move(request)), changed_(std::move(changed)) {
    progress_.frameCount = request_.frameCount;
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

ShowcaseExport::~ShowcaseExport() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

ShowcaseExport::Progress ShowcaseExport::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

ShowcaseExport::State ShowcaseExport::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void ShowcaseExport::cancel() { thread_.request_stop(); }

ShowcaseExport::State ShowcaseExport::wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return told_; });
    return state_;
}

std::string ShowcaseExport::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string ShowcaseExport::encoderName() const {
    std::lock_guard lock(mutex_);
    return encoder_;
}

void ShowcaseExport::end(State state, std::string error, std::string encoder) {
    Progress progress;
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        error_ = std::move(error);
        encoder_ = std::move(encoder);
        progress = progress_;
    }
    // Told before the waiters wake: a caller that destroys what the callback
    // uses once wait() returns never has it called after.
    if (changed_) changed_(progress);
    {
        std::lock_guard lock(mutex_);
        told_ = true;
    }
    ended_.notify_all();
}

void ShowcaseExport::frameDone(int framesDone) {
    Progress progress;
    {
        std::lock_guard lock(mutex_);
        progress_.framesDone = framesDone;
        progress = progress_;
    }
    if (changed_) changed_(progress);
}

void ShowcaseExport::run(const std::stop_token& stop) {
    // Said only once the render's file, encoder and context are gone, so a
    // caller that saw the end finds no temporary file left behind.
    Outcome outcome = render(stop);
    end(outcome.state, std::move(outcome.error), std::move(outcome.encoder));
}

ShowcaseExport::Outcome ShowcaseExport::render(const std::stop_token& stop) {
    const ShowcaseRequest& r = request_;
    if (r.width <= 0 || r.height <= 0 || r.width % 2 != 0 || r.height % 2 != 0 || r.frameCount <= 0) {
        return {State::failed, "a clip needs an even width and height and at least one frame"};
    }
    if (auto why = platform::whyNotWritable(r.output)) {
        return {State::failed, "cannot write " + platform::printableText(r.output.string()) + ": " + *why};
    }
    std::string error;
    auto context = platform::EglHeadlessContext::create(&error);
    if (!context) return {State::failed, "no OpenGL context to render the van in: " + error};

    // The scene's own store, stepped by this thread alone: the frame
    // callback posts each step to a queue this loop drains.
    TrailwickStore store;
    plan::storeFollowsPlan(r.plan, store);
    platform::MainQueue frameQueue;
    // The plan's build as the 3D view draws it in plan mode, without the
    // planner's marks: the parts carry their own specs, so neither catalog
    // nor wire tables are read.
    plan::PlanSession session(plan::PartsCatalog{}, std::nullopt, r.plan);
    session.setPlanMode(true);
    TrailwickSceneView sceneView(store, &session, /*planMarks=*/false);
    TrailwickSceneView::Context viewContext{
        sceneView.makeCoordinator(r.resources ? *r.resources : SceneResources::standard(), frameQueue)};
    std::unique_ptr<platform::SceneView> view = sceneView.makeSCNView(viewContext);
    view->qualityAdaptation = platform::QualityAdaptation::never;
    // Its GPU objects go while the context is current, whatever the way out.
    struct ViewRelease {
        std::unique_ptr<platform::SceneView>& view;
        ~ViewRelease() { view.reset(); }
    } release{view};

    platform::VideoWriterSettings settings;
    settings.width = r.width;
    settings.height = r.height;
    settings.framesPerSecond = kFramesPerSecond;
    settings.averageBitRate =
        std::max(kLeastBitRate, static_cast<std::int64_t>(kBitsPerPixel * r.width * r.height * kFramesPerSecond));
    settings.maxKeyFrameInterval = kFramesPerSecond;
    settings.encoder = r.encoder;
    auto writer = platform::VideoWriter::createHevcMp4(r.output, settings);
    if (!writer)
        return {State::failed,
                "no HEVC encoder would start the video at " + platform::printableText(r.output.string())};
    platform::VideoFrameBufferPool* pool = writer->pixelBufferPool();
    if (!pool) return {State::failed, "the video writer has no frame buffers"};
    const CaptionPainter caption(r.caption, r.width, r.height);
    const auto distance = static_cast<float>(distanceScale(r.width, r.height));

    for (int i = 0; i < r.frameCount; ++i) {
        if (stop.stop_requested()) return {State::cancelled};
        view->orbitTo(static_cast<float>(yawDegAtFrame(i)), distance);
        if (!view->drawFrame(secondsAtFrame(i), r.width, r.height)) {
            return {State::failed, "the van could not be drawn on " + context->rendererName()};
        }
        // The store's step for this frame, so that the next one shows it.
        frameQueue.drain();
        const platform::RgbaImage image = view->snapshot();
        if (image.width != r.width || image.height != r.height) {
            return {State::failed, "the renderer gave a frame of another size"};
        }
        while (!writer->isReadyForMoreMediaData()) {
            if (stop.stop_requested()) return {State::cancelled};
            std::this_thread::sleep_for(kEncoderWait);
        }
        auto buffer = pool->takeBuffer();
        if (!buffer || !buffer->baseAddress() || buffer->width() != r.width || buffer->height() != r.height) {
            return {State::failed, "the video writer has no frame buffer to draw in"};
        }
        copyFrame(image, *buffer);
        caption.paint(buffer->baseAddress(), buffer->bytesPerRow());
        if (!writer->append(std::move(buffer), i)) {
            return {State::failed, "the encoder stopped: " + writer->errorDescription()};
        }
        frameDone(i + 1);
    }
    if (stop.stop_requested()) return {State::cancelled};
    writer->finish();
    if (writer->status() != platform::VideoWriterStatus::completed) {
        const std::string reason = writer->errorDescription();
        return {State::failed, "the video could not be completed: " + (reason.empty() ? "unknown error" : reason)};
    }
    return {State::completed, {}, writer->encoderName()};
}

ShowcaseExportController::StartJob startShowcaseExports() {
    return [](ShowcaseRequest request, ShowcaseJob::Changed changed) -> std::unique_ptr<ShowcaseJob> {
        request.encoder = platform::Settings::current().hevcEncoder;
        return std::make_unique<ShowcaseExport>(std::move(request), std::move(changed));
    };
}

}  // namespace trailwick::showcase
