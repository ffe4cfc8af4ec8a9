// orvane reel export: renders the vertical showcase reel to an MP4 file.

#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipExporter.h"
#include "tools/orvane/Verb.h"

namespace {

using orvane::tool::Arguments;

constexpr const char* kUsage =
    "usage: orvane reel export [--snapshot IMAGE] [--accent R,G,B] [--out FILE]\n"
    "                          [--frames N] [--fps N] [--size WxH] [--json]\n"
    "  Renders the 9:16 showcase reel (HEVC in MP4) and prints its receipt and file.\n"
    "  --snapshot IMAGE  PNG or JPEG shown with a slow push-in (default: the accent glow)\n"
    "  --accent R,G,B    accent colour, each 0..1 (default 0.08,0.88,0.78)\n"
    "  --out FILE        where to write (default: a new Orvane_Reel_*.mp4 in the temporary directory)\n"
    "  --frames N        number of frames (default 90)\n"
    "  --fps N           frames per second (default 60)\n"
    "  --size WxH        even width and height in pixels (default 1080x1920)\n"
    "  --json            prints the receipt and the file as one JSON object\n";

// Accepts the text only if all of it is one number. from_chars skips no blanks, takes no leading
// plus sign and ignores the locale; a value too large for the type comes back as an error. "90"
// gives 90, while "90a" or "1.5" read as an integer stops before the end and is refused.
template <typename Number>
std::optional<Number> parseNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<std::array<double, 3>> parseAccent(const std::string& text) {
    std::array<double, 3> rgb{};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        // The first two numbers must be followed by a comma and the third must not. "1,0" fails at
        // the second number and "1,0,0,0" at the third.
        if ((i < 2) != (comma != std::string::npos)) return std::nullopt;
        auto value = parseNumber<double>(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                       : comma - start));
        // Written as a negated range so that nan, which from_chars can read, is refused too: each
        // comparison with it is false.
        if (!value || !(*value >= 0 && *value <= 1)) return std::nullopt;
        rgb[i] = *value;
        start = comma + 1;
    }
    return rgb;
}

// Splits at the first lower-case x: "1080x1920" gives 1080 and 1920. A second x ends up in the
// height text, which then fails to parse.
std::optional<std::pair<std::int64_t, std::int64_t>> parseSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = parseNumber<std::int64_t>(text.substr(0, x));
    auto h = parseNumber<std::int64_t>(text.substr(x + 1));
    // The empty checks come first because the later ones dereference. Odd sides such as 1081 are
    // refused, not rounded.
    if (!w || !h || *w <= 0 || *h <= 0 || *w % 2 || *h % 2 || *w > 16384 || *h > 16384) return std::nullopt;
    return std::pair{*w, *h};
}

// Redraws one line on the terminal; nothing when stderr is not a terminal.
class ProgressBar {
public:
    ProgressBar() : enabled_(isatty(STDERR_FILENO) != 0) {}
    // Writes no newline, so the carriage return of the next call goes back over the same line. The
    // lock keeps overlapping calls from mixing their output.
    void show(std::int64_t done, std::int64_t total) {
        // A total of zero would divide by zero below, and --frames 0 is accepted.
        if (!enabled_ || total <= 0) return;
        std::lock_guard lock(mutex_);
        constexpr int kWidth = 30;
        // Multiplies before dividing, as integer division would otherwise give 0 until the end. 45
        // of 90 frames gives 45 * 30 / 90 = 15 marks, and resize() fills the other 15 places with
        // dots.
        const int filled = static_cast<int>(done * kWidth / total);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kWidth, '.');
        std::fprintf(stderr, "\rencoding [%s] %lld/%lld", bar.c_str(), static_cast<long long>(done),
                     static_cast<long long>(total));
        std::fflush(stderr);
    }
    // Returns to the first column and erases the line, so whatever is printed next does not start
    // behind a leftover bar.
    void end() {
        if (enabled_) std::fputs("\r\033[K", stderr);
    }

private:
    bool enabled_;
    std::mutex mutex_;
};

// Why a file could not be created at `path`, when the file system says so.
std::optional<std::string> whyNotWritable(const std::filesystem::path& path) {
    // The overloads taking an error code do not throw, which matters because this runs while
    // another failure is being reported.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "is a folder";
    // A bare name such as "reel.mp4" has no parent path, so the current folder is examined
    // instead.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
    if (!std::filesystem::is_directory(folder, ec)) return folder.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK) != 0) return "cannot write in " + folder.string() + ": " + std::strerror(errno);
    // Empty means only that none of these checks found a reason, not that a write would succeed.
    return std::nullopt;
}

const orvane::tool::VerbSyntax kSyntax{{"export"}, {"--snapshot", "--accent", "--out", "--frames", "--fps", "--size"}, {"--json"}};

// Checks every option value before the snapshot is read or the export started, so a mistyped
// number costs no work. Bad values end in usageError(); an unreadable image or a failed export
// returns 1.
int runExport(const Arguments& args) {
    auto parsed =
        orvane::tool::parseArguments(args, kSyntax);
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) return orvane::tool::usageError(parsed.error, kUsage);
    // runReel() has already removed the word "export", so any positional argument left here is one
    // too many.
    if (!parsed.positional.empty()) return orvane::tool::usageError("unexpected " + parsed.positional[0], kUsage);

    std::array<double, 3> accent{0.08, 0.88, 0.78};
    if (auto text = parsed.option("--accent")) {
        auto rgb = parseAccent(*text);
        if (!rgb) return orvane::tool::usageError("--accent needs three numbers 0..1, e.g. 0.08,0.88,0.78", kUsage);
        accent = *rgb;
    }
    std::int64_t frames = 90;
    if (auto text = parsed.option("--frames")) {
        auto n = parseNumber<std::int64_t>(*text);
        if (!n || *n < 0) return orvane::tool::usageError("--frames needs a whole number 0 or more", kUsage);
        frames = *n;
    }
    std::int64_t fps = 60;
    if (auto text = parsed.option("--fps")) {
        auto n = parseNumber<std::int64_t>(*text);
        // Held in 64 bits but limited to what a signed 32-bit integer can hold.
        if (!n || *n < 1 || *n > std::numeric_limits<std::int32_t>::max()) {
            return orvane::tool::usageError("--fps needs a whole number 1 or more", kUsage);
        }
        fps = *n;
    }
    std::int64_t width = 1080, height = 1920;
    if (auto text = parsed.option("--size")) {
        auto size = parseSize(*text);
        if (!size) return orvane::tool::usageError("--size needs even WxH up to 16384, e.g. 1080x1920", kUsage);
        std::tie(width, height) = *size;
    }
    std::optional<orvane::platform::CanvasImage> snapshot;
    if (auto path = parsed.option("--snapshot")) {
        // Asked before decoding, so a file that cannot be read is reported with its reason, and
        // the message further down is left for files that are no usable image.
        if (auto why = orvane::tool::whyUnreadable(*path)) {
            std::fprintf(stderr, "orvane: cannot read %s: %s\n", orvane::tool::inputName(*path).c_str(), why->c_str());
            return 1;
        }
        snapshot = orvane::platform::CanvasImage::readFile(*path);
        if (!snapshot) {
            std::fprintf(stderr, "orvane: cannot read %s as a PNG or JPEG image\n",
                         orvane::tool::inputName(*path).c_str());
            return 1;
        }
    }
    // Stays empty without --out, which leaves the choice of file to the exporter.
    std::optional<std::filesystem::path> out;
    if (auto path = parsed.option("--out")) out = std::filesystem::path(*path);

    // Declared before the options and the task because the progress callback holds a reference to
    // it. Locals are destroyed in reverse order, so the bar outlives both.
    ProgressBar bar;
    orvane::ViralClipExportOptions options;
    options.progress = [&bar](std::int64_t done, std::int64_t total) { bar.show(done, total); };
    // Snapshot and options are moved into the call and must not be used after it.
    auto task = orvane::OrvaneViralClipExporter::exportVerticalReel("", "", accent, std::move(snapshot), width,
                                                                     height, fps, frames, out, std::move(options));
    try {
        // Waits for the export to finish; its failure arrives here as an exception and is handled
        // in the catch block.
        const auto receipt = task.get();
        // Cleared before anything is printed, on this path and in the catch block, so that the
        // receipt or error starts on an empty line.
        bar.end();
        if (parsed.has("--json")) {
            const nlohmann::json document = {
                {"file", receipt.fileURL.string()},     {"width", receipt.width},
                {"height", receipt.height},             {"fps", receipt.fps},
                {"frameCount", receipt.frameCount},     {"fileSizeBytes", receipt.fileSizeBytes},
                {"encodeSeconds", receipt.encodeSeconds}, {"codec", receipt.codecName},
                {"summary", orvane::receiptSummaryLine(receipt)}};
            return orvane::tool::printJson(document) ? 0 : 1;
        }
        std::printf("%s\n%s\n", orvane::receiptSummaryLine(receipt).c_str(), receipt.fileURL.c_str());
        return 0;
    } catch (const std::exception& error) {
        bar.end();
        std::fprintf(stderr, "orvane: %s\n", error.what());
        // The exporter's own texts are fixed; say where and why underneath.
        if (out) {
            if (auto reason = whyNotWritable(*out)) std::fprintf(stderr, "orvane: %s: %s\n", out->c_str(), reason->c_str());
        }
        return 1;
    }
}

int runReel(const Arguments& args) {
    // The empty test has to come first, since args[0] does not exist without arguments. A bare
    // "orvane reel" prints the usage to stderr and returns 2; a request for help prints it to
    // stdout and returns 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] != "export") return orvane::tool::usageError("unknown reel command " + args[0], kUsage);
    return runExport(Arguments(args.begin() + 1, args.end()));
}

const orvane::tool::Verb verb{"reel", "render the 9:16 showcase reel to an HEVC MP4", kSyntax, runReel};

}  // namespace
