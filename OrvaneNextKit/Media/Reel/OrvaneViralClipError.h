#pragma once
// The reel exporter's own failures, with the texts shown to the user. The
// exporter is the one component that throws; these (and the cancellation
// below) are all it throws.

#include <exception>
#include <string>

namespace orvane {

class OrvaneViralClipError : public std::exception {
public:
    enum class Kind { writerCreationFailed, pixelBufferPoolMissing, finishFailed };

    static OrvaneViralClipError writerCreationFailed() { return OrvaneViralClipError(Kind::writerCreationFailed, {}); }
    static OrvaneViralClipError pixelBufferPoolMissing() {
        return OrvaneViralClipError(Kind::pixelBufferPoolMissing, {});
    }
    /// `reason` is the video writer's own description of what went wrong.
    static OrvaneViralClipError finishFailed(std::string reason) {
        return OrvaneViralClipError(Kind::finishFailed, std::move(reason));
    }

    Kind kind() const { return kind_; }
    /// The text carried by finishFailed; empty otherwise.
    const std::string& reason() const { return reason_; }
    /// The human-readable description.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const OrvaneViralClipError& other) const {
        return kind_ == other.kind_ && reason_ == other.reason_;
    }

private:
    OrvaneViralClipError(Kind kind, std::string reason);
    Kind kind_;
    std::string reason_;
    std::string description_;
};

/// Thrown from an export whose task was cancelled while it waited.
class ViralClipExportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The reel export was cancelled."; }
};

}  // namespace orvane
