/*
 * Runs ffprobe and ffmpeg through the shell and turns their text output, exit codes and images
 * into values a test can compare. The functions that take a video file quote its path, pass one
 * command to runCommand and map a non-zero code to an empty result or false. Single frames travel
 * through a PNG on disk, which is read back as an image whose colours can then be averaged.
 */
#include "tests/Video/MediaProbe.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace orvane::testing {

std::pair<std::string, int> runCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = pclose(pipe);
    // A child ended by a signal has no exit code and gives -1, like a pipe that could not be
    // opened. A tool the shell cannot find gives 127, so a test for non-zero covers all three.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string quoted(const std::filesystem::path& path) {
    std::string text = "'";
    // Nothing can be escaped inside single quotes, so a quote in the path closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::optional<VideoStreamFacts> probeVideo(const std::filesystem::path& file) {
    // nb_read_frames is filled only with -count_frames, which makes ffprobe read through the whole
    // stream.
    auto [out, status] = runCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames,pix_fmt -of default=nw=1 " +
        quoted(file));
    // ffprobe can succeed and print nothing, as for a file without a video stream.
    if (status != 0 || out.empty()) return std::nullopt;
    VideoStreamFacts facts;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name") facts.codecName = value;
        if (key == "codec_tag_string") facts.codecTag = value;
        if (key == "width") facts.width = std::stoi(value);
        if (key == "height") facts.height = std::stoi(value);
        if (key == "r_frame_rate") facts.frameRate = value;
        if (key == "nb_read_frames") facts.frameCount = std::stoll(value);
        if (key == "pix_fmt") facts.pixelFormat = value;
    }
    return facts;
}

std::vector<ProbedFrame> probeFrames(const std::filesystem::path& file) {
    auto [out, status] = runCommand(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time,key_frame -of csv=p=0 " + quoted(file));
    std::vector<ProbedFrame> frames;
    if (status != 0) return frames;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "key_frame,pts_time" in the order ffprobe prints its fields.
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        ProbedFrame frame;
        frame.keyFrame = line.substr(0, comma) == "1";
        frame.seconds = std::stod(line.substr(comma + 1));
        frames.push_back(frame);
    }
    return frames;
}

bool decodesCleanly(const std::filesystem::path& file) {
    auto [out, status] = runCommand("ffmpeg -nostdin -v error -i " + quoted(file) + " -f null - 2>&1");
    // ffmpeg may report damaged data and still exit with 0, so its messages, merged in by 2>&1,
    // have to be empty as well.
    return status == 0 && out.empty();
}

std::optional<platform::CanvasImage> decodeFrame(const std::filesystem::path& file, int index,
                                                 const std::filesystem::path& scratchDir) {
    const auto png = scratchDir / ("frame_" + std::to_string(index) + ".png");
    // The filter's n counts frames from 0. Its comma is escaped because a bare one would separate
    // two filters.
    auto [out, status] = runCommand("ffmpeg -nostdin -v error -y -i " + quoted(file) + " -vf 'select=eq(n\\," +
                                    std::to_string(index) + ")' -frames:v 1 " + quoted(png) + " 2>&1");
    if (status != 0) return std::nullopt;
    return platform::CanvasImage::readFile(png);
}

std::array<double, 3> meanColour(const platform::CanvasImage& image, int x, int yFromTop, int width, int height) {
    double sum[3] = {0, 0, 0};
    for (int y = yFromTop; y < yFromTop + height; ++y) {
        for (int column = x; column < x + width; ++column) {
            const auto p = image.pixelBGRA(column, y);
            // Pixels come as B, G, R, A, so the sums are taken in reverse to return R, G, B.
            sum[0] += p[2];
            sum[1] += p[1];
            sum[2] += p[0];
        }
    }
    const double n = static_cast<double>(width) * height;
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

}  // namespace orvane::testing
