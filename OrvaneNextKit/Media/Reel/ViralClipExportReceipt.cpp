/*
 * Formats a receipt as one line of display text; the time in brackets is the encoding time, not
 * the clip's length.
 */
#include "OrvaneNextKit/Media/Reel/ViralClipExportReceipt.h"

#include <fmt/format.h>

namespace orvane {

std::string receiptSummaryLine(const ViralClipExportReceipt& r) {
    return fmt::format("{}x{} · {} fps {} · {:.0f} KB ({:.2f}s)", r.width, r.height, r.fps, r.codecName, r.sizeKB(),
                       r.encodeSeconds);
}

}  // namespace orvane
