#include "OrvaneNextKit/Media/ReelSheet/ReelSheetRender.h"

#include <exception>
#include <string>

namespace orvane {

std::shared_ptr<ReelSheetRender> ReelSheetRender::start(ViralClipExportTask task, platform::MainQueue& queue,
                                                        OrvaneSoundFab3Foley& sound) {
    std::shared_ptr<ReelSheetRender> render(new ReelSheetRender(std::move(task)));
    // Weak: the task (owned by the render) keeps this completion until it
    // runs, and a render dropped meanwhile has no one left to tell.
    std::weak_ptr<ReelSheetRender> weak = render;
    render->task_.onCompletion(
        [weak, &sound](const ViralClipExportResult& result) {
            const auto self = weak.lock();
            if (!self) return;
            self->result_ = result;
            if (result.receipt) sound.play(SoundFab3FoleyCue::uiGlassConfirm, std::nullopt);
            if (self->listener_) {
                auto listener = self->listener_;  // may replace itself
                listener();
            }
        },
        queue);
    return render;
}

ReelSheetRenderSlot& ReelSheetRenderSlot::shared() {
    static ReelSheetRenderSlot slot;
    return slot;
}

std::string reelFailureText(const std::exception_ptr& failure) {
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneViralClipError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace orvane
