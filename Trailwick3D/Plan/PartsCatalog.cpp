/*
 * Loads parts files and holds the merged list of shipped and own parts. A file goes from readFile
 * through readWholeFile to readText, which checks the format and version, then reads the parts up
 * to the first problem. The constructor then joins two such lists, and the shipped parts stay at
 * the front because isShipped judges by position alone. A faulty file yields no parts at all,
 * while a clashing own part is merely skipped and reported.
 */
#include "Trailwick3D/Plan/PartsCatalog.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Trailwick3D/Plan/PartJson.h"

namespace trailwick::plan {

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted, while a directory or
    // a pipe is turned away before it is opened.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot be read: no such file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream bytes;
    // An empty file sets the fail bit on bytes, not on in, so it comes back as an empty string
    // rather than an error.
    bytes << in.rdbuf();
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return bytes.str();
}

PartsCatalog::PartsCatalog(std::vector<PartSpec> shipped, std::vector<PartSpec> own,
                           std::vector<std::string>& problems) {
    parts_ = std::move(shipped);
    // The count has to be taken before any own part is appended, as it marks where the shipped
    // parts end.
    shippedCount_ = parts_.size();
    for (PartSpec& part : own) {
        // find also sees the own parts accepted so far, so of two own parts with the same id the
        // first is kept and the second refused.
        if (const PartSpec* taken = find(part.id)) {
            problems.push_back(
                fmt::format("own part \"{}\" ({}) not used: the id \"{}\" is already {} \"{}\"",
                            escapedControls(part.id), escapedControls(part.name), escapedControls(part.id),
                            isShipped(part.id) ? "the shipped part" : "your part", escapedControls(taken->name)));
            continue;
        }
        parts_.push_back(std::move(part));
    }
}

// The pointer leads into parts_, so it must not outlive the catalog or be kept across an
// assignment to it. An unknown id gives null.
const PartSpec* PartsCatalog::find(std::string_view id) const {
    for (const PartSpec& p : parts_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

bool PartsCatalog::isShipped(std::string_view id) const {
    for (std::size_t i = 0; i < shippedCount_; ++i) {
        if (parts_[i].id == id) return true;
    }
    return false;
}

std::optional<std::vector<PartSpec>> PartsCatalog::readText(std::string_view text, const std::string& file,
                                                            JsonProblem& problem) {
    problem.file = file;
    const auto doc = PositionedJson::parse(text, problem);
    if (!doc) return std::nullopt;
    JsonRecordReader reader(*doc, file);
    const nlohmann::json& root = doc->root();
    const std::string format = reader.string(root, "", "format");
    if (!reader.failed() && format != kFormat) {
        reader.fail("format", fmt::format("\"{}\" is not a parts file (\"{}\")", format, kFormat));
    }
    const long long version = reader.integer(root, "", "version", 1, 1'000'000);
    // Versions from 1 up to kVersion are accepted, so raising kVersion means this reader must
    // still understand the older files.
    if (!reader.failed() && version > kVersion) {
        reader.fail("version", fmt::format("version {} is newer than this Trailwick 3D reads ({})", version, kVersion));
    }
    std::vector<PartSpec> parts;
    if (const nlohmann::json* list = reader.array(root, "", "parts")) {
        for (std::size_t i = 0; i < list->size() && !reader.failed(); ++i) {
            const std::string at = JsonRecordReader::element("parts", i);
            PartSpec spec = readPartSpec(reader, (*list)[i], at);
            for (const PartSpec& earlier : parts) {
                // The failed check keeps a part that could not be read from being compared by its
                // id, and stops a second report once a duplicate has been found.
                if (!reader.failed() && earlier.id == spec.id) {
                    reader.fail(JsonRecordReader::member(at, "id"),
                                fmt::format("\"{}\" is the id of \"{}\" already", spec.id, earlier.name));
                }
            }
            parts.push_back(std::move(spec));
        }
    }
    if (reader.failed()) {
        problem = *reader.problem();
        return std::nullopt;
    }
    return parts;
}

std::optional<std::vector<PartSpec>> PartsCatalog::readFile(const std::filesystem::path& path, JsonProblem& problem) {
    std::string error;
    const auto text = readWholeFile(path, error);
    if (!text) {
        // No text was parsed, so there is no position or member to give, only the path and the
        // reason.
        problem = {path.string(), 0, 0, "", error};
        return std::nullopt;
    }
    return readText(*text, path.string(), problem);
}

std::optional<std::string> PartsCatalog::writeText(const std::vector<PartSpec>& parts) {
    using orvane::platform::JsonValue;
    JsonValue::Array list;
    for (const PartSpec& p : parts) list.emplace_back(partSpecJson(p));
    return orvane::platform::writeCanonicalJson(JsonValue::Object{
        {"format", std::string(kFormat)}, {"version", JsonValue::i64(kVersion)}, {"parts", std::move(list)}});
}

}  // namespace trailwick::plan
