#pragma once
// A showcase render as whoever started it sees it, with no GL in sight: what
// to render, how far it has got, how it ended and the way to stop it.
// ShowcaseExport is the real one; the window's controller holds any job
// behind this interface.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Showcase/ShowcaseCaption.h"
#include "Trailwick3D/TrailwickSceneView.h"

namespace trailwick::showcase {

struct ShowcaseRequest {
    std::filesystem::path output;
    int width = 1920, height = 1080;  // pixels
    int frameCount = 300;             // at kFramesPerSecond
    plan::BuildPlan plan;             // the store the scene draws follows its water and bank
    std::vector<CaptionItem> caption;
    std::optional<SceneResources> resources;  // SceneResources::standard() when absent
    std::string encoder = "auto";             // VideoWriterSettings::encoder
};

class ShowcaseJob {
 public:
    enum class State { running, completed, failed, cancelled };
    struct Progress {
        int framesDone = 0;
        int frameCount = 0;
        bool operator==(const Progress&) const = default;
    };
    /// Told on the job's own thread with the progress after each frame and
    /// once more when the job ends (its state already set).
    using Changed = std::function<void(const Progress&)>;

    virtual ~ShowcaseJob() = default;

    virtual Progress progress() const = 0;
    virtual State state() const = 0;
    /// Asks the render to stop; it does within a frame, writing nothing.
    virtual void cancel() = 0;
    /// Whether a stop has been asked; the job may still be winding down.
    virtual bool cancelRequested() const = 0;
    /// Blocks until the job has ended and its last report returned; the
    /// state it ended in.
    virtual State wait() = 0;
    /// Why it failed (empty otherwise).
    virtual std::string error() const = 0;
    /// The encoder that wrote the file ("libx265", ...), once completed.
    virtual std::string encoderName() const = 0;
    virtual const ShowcaseRequest& request() const = 0;
};

}  // namespace trailwick::showcase
