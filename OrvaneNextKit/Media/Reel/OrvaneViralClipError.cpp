/*
 * Turns each failure kind into its user-facing text once, at construction, so what() can return a
 * stored string without allocating.
 */
#include "OrvaneNextKit/Media/Reel/OrvaneViralClipError.h"

namespace orvane {

namespace {
std::string describe(OrvaneViralClipError::Kind kind, const std::string& reason) {
    switch (kind) {
        case OrvaneViralClipError::Kind::writerCreationFailed: return "Could not initialize hardware video writer.";
        case OrvaneViralClipError::Kind::pixelBufferPoolMissing:
            return "Could not allocate hardware pixel buffer pool.";
        case OrvaneViralClipError::Kind::finishFailed: return "Video finalization failed: " + reason;
    }
    return {};
}
}  // namespace

// The parameter is moved from, so the text is built from the members. This relies on description_
// being declared after kind_ and reason_.
OrvaneViralClipError::OrvaneViralClipError(Kind kind, std::string reason)
    : kind_(kind), reason_(std::move(reason)), description_(describe(kind_, reason_)) {}

}  // namespace orvane
