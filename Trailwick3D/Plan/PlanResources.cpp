/*
 * Finds the plan's data folders and reads parts, van profiles and wire tables from them.
 * PlanResources::standard settles the paths, and the load methods work only from those. A bad
 * parts file is added to a list of problems and the rest still load, while a profile or the wire
 * tables fail whole, with one error text.
 */
#include "Trailwick3D/Plan/PlanResources.h"

#include <algorithm>
#include <system_error>

#include "Platform/Core/Settings.h"
#include "Trailwick3D/Plan/ProfileJson.h"

namespace trailwick::plan {

namespace {

// The id becomes a file name in loadProfile, so '/' and '.' are kept out and it cannot lead to
// another folder. Capitals are refused too.
bool isProfileId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::vector<std::filesystem::path> jsonFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting gives the same load order, and so the same order of
    // problems, on each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

PlanResources PlanResources::standard() {
    PlanResources r;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Goes up from the program's folder: /opt/tw/bin/app gives /opt/tw/share/trailwick3d. If the
    // link cannot be read or there is no parts folder there, the source data is used.
    const auto installed = executable.parent_path().parent_path() / "share" / "trailwick3d";
    const std::filesystem::path base = !error && std::filesystem::is_directory(installed / "parts", error)
                                           ? installed
                                           : std::filesystem::path(TRAILWICK_PLAN_SOURCE_DATA);
    r.partsDirectory = base / "parts";
    r.profilesDirectory = base / "profiles";
    r.wiringDirectory = base / "wiring";
    r.ownPartsFile = orvane::platform::Settings::current().dataDir / "trailwick3d" / "own-parts.json";
    r.lastPlanFile = r.ownPartsFile.parent_path() / kLastPlanFileName;
    return r;
}

PartsCatalog PlanResources::loadCatalog(std::vector<std::string>& problems) const {
    std::vector<PartSpec> shipped;
    for (const auto& file : jsonFiles(partsDirectory)) {
        JsonProblem problem;
        if (auto parts = PartsCatalog::readFile(file, problem)) {
            for (auto& p : *parts) shipped.push_back(std::move(p));
        } else {
            problems.push_back(problem.text());
        }
    }
    std::vector<PartSpec> own;
    std::error_code ec;
    // Having no own-parts file is normal and adds no problem.
    if (!ownPartsFile.empty() && std::filesystem::exists(ownPartsFile, ec)) {
        JsonProblem problem;
        if (auto parts = PartsCatalog::readFile(ownPartsFile, problem)) {
            own = std::move(*parts);
        } else {
            problems.push_back(problem.text());
        }
    }
    return PartsCatalog(std::move(shipped), std::move(own), problems);
}

std::optional<VanProfile> PlanResources::loadProfile(std::string_view id, std::string& error) const {
    if (!isProfileId(id)) {
        error = "\"" + escapedControls(id) + "\" is not a profile name (letters, digits and '-')";
        return std::nullopt;
    }
    const auto path = profilesDirectory / (std::string(id) + ".json");
    std::string why;
    const auto text = readWholeFile(path, why);
    if (!text) {
        error = path.string() + ": " + why;
        return std::nullopt;
    }
    JsonProblem problem;
    problem.file = path.string();
    const auto doc = PositionedJson::parse(*text, problem);
    if (!doc) {
        error = problem.text();
        return std::nullopt;
    }
    JsonRecordReader reader(*doc, path.string());
    VanProfile profile = readVanProfile(reader, doc->root(), "");
    // The id inside must match the name it was asked for by. This is tested only when the record
    // was read without a failure.
    if (!reader.failed() && profile.id != id) reader.fail("id", "must be the file's name, \"" + std::string(id) + "\"");
    if (reader.failed()) {
        error = reader.problem()->text();
        return std::nullopt;
    }
    return profile;
}

std::optional<wiring::WireTables> PlanResources::loadWireTables(std::string& error) const {
    std::string why;
    const auto ampacity = readWholeFile(wiringDirectory / "ampacity.json", why);
    if (!ampacity) {
        error = (wiringDirectory / "ampacity.json").string() + ": " + why;
        return std::nullopt;
    }
    const auto fuses = readWholeFile(wiringDirectory / "fuses.json", why);
    if (!fuses) {
        error = (wiringDirectory / "fuses.json").string() + ": " + why;
        return std::nullopt;
    }
    auto tables = wiring::WireTables::read(*ampacity, *fuses, why);
    // The message from read is joined to the folder with "/", so it has to begin with the file's
    // name.
    if (!tables) error = wiringDirectory.string() + "/" + why;
    return tables;
}

std::vector<std::string> PlanResources::profileIds() const {
    std::vector<std::string> ids;
    // Ids come from the file names alone, unopened, so a listed one can still fail in loadProfile.
    for (const auto& file : jsonFiles(profilesDirectory)) ids.push_back(file.stem().string());
    return ids;
}

}  // namespace trailwick::plan
