// orvane usdz info FILE — loads a USDZ package with our reader and prints
// what it found: the root layer, the prims, the meshes with their vertex and
// triangle counts, the materials and the bounds in metres (Y up).

#include <fmt/format.h>

#include <map>
#include <set>

#include "Platform/Usd/ModelBounds.h"
#include "Platform/Usd/TriangleMeshGeometry.h"
#include "Platform/Usd/Usdz.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"

namespace orvane::tool::usdz {

namespace {

using namespace orvane::platform;

// Loads a USDZ package, gathers what it holds in one walk over the scene, and prints that as text
// or as one JSON object. runUsdz checks the arguments and passes the file and the chosen format to
// runInfo, which does the rest. The walk fills both the text lines and the JSON entries, so the
// two formats rest on the same counts. Prims and layer facts come from the load report, while
// geometries, materials and bounds come from the scene.
const char* const kUsage =
    "usage: orvane usdz info FILE.usdz [--json]\n"
    "Loads the package and prints its prims, meshes, materials and bounds (metres, Y up).\n"
    "--json prints the same as one JSON object. Exits 1 when the package cannot be loaded.\n";

// A slot is tried as image, then colour, then number, and the first match is returned; a slot with
// none of them gives "none". Images show only their size, as in "image 512x256", and numbers have
// three decimals, so 0.5 becomes "0.500".
std::string describe(const MaterialProperty& slot) {
    if (slot.image()) return fmt::format("image {}x{}", (*slot.image())->width, (*slot.image())->height);
    if (const Float4* c = slot.color()) return fmt::format("({:.3f}, {:.3f}, {:.3f}, {:.3f})", c->r, c->g, c->b, c->a);
    if (const float* n = slot.number()) return fmt::format("{:.3f}", *n);
    return "none";
}

int runInfo(const std::string& file, bool json) {
    // Asked before loading, so a file that cannot be read gets its own message instead of a loader
    // error.
    if (auto why = whyUnreadable(file)) {
        fmt::print(stderr, "orvane: cannot read {}: {}\n", inputName(file), *why);
        return 1;
    }
    std::string error;
    UsdzLoadReport report;
    auto scene = loadUsdzScene(std::filesystem::path(file), &error, &report);
    if (!scene) {
        fmt::print(stderr, "orvane: cannot load {}: {}\n", inputName(file), platform::printableText(error));
        return 1;
    }
    std::size_t meshes = 0, vertices = 0, triangles = 0;
    std::vector<std::string> meshLines;
    nlohmann::json geometries = nlohmann::json::array();
    // Keyed by address, so a material shared by several nodes is held once, while two separate
    // materials with identical values stay two entries.
    std::map<const Material*, std::string> materials;
    // The lambda changes the counters and lists above through references. Nodes without geometry
    // add nothing, and the totals are per node: if two nodes share a mesh of 100 vertices, it adds
    // 200.
    scene->rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        if (!node->geometry) return;
        if (auto* mesh = dynamic_cast<const TriangleMeshGeometry*>(node->geometry.get())) {
            ++meshes;
            vertices += mesh->vertexCount();
            triangles += mesh->triangleCount();
            meshLines.push_back(fmt::format("  {}: {} vertices, {} triangles", node->name, mesh->vertexCount(), mesh->triangleCount()));
            geometries.push_back({{"name", node->name},
                                  {"kind", "mesh"},
                                  {"vertices", mesh->vertexCount()},
                                  {"triangles", mesh->triangleCount()}});
        } else {
            // Geometry that is neither a triangle mesh nor a sphere is labelled "box", so a new
            // geometry type needs its own case here.
            const char* kind = dynamic_cast<const SphereGeometry*>(node->geometry.get()) ? "sphere" : "box";
            meshLines.push_back(fmt::format("  {}: {}", node->name, kind));
            geometries.push_back({{"name", node->name}, {"kind", kind}});
        }
        for (const auto& material : node->geometry->materials()) {
            const Material& m = *material;
            // emplace keeps the entry already there, so meeting a material again changes nothing,
            // though its line is formatted again.
            materials.emplace(&m, fmt::format("  {}: diffuse {}, roughness {}, metalness {}, normal {}, emission {}", m.name,
                                              describe(m.diffuse), describe(m.roughness), describe(m.metalness),
                                              describe(m.normal), describe(m.emission)));
        }
    });
    // The map is ordered by pointer value, which can differ between runs. Sorting by text gives a
    // stable order, and the set also merges lines that read the same.
    std::set<std::string> sorted;
    for (const auto& [material, line] : materials) sorted.insert(line);
    const auto bounds = modelBounds(*scene->rootNode());

    if (json) {
        nlohmann::json prims = nlohmann::json::array();
        for (const auto& prim : report.prims) prims.push_back({{"type", prim.typeName}, {"path", prim.path}});
        nlohmann::json materialLines = nlohmann::json::array();
        // Drops the two spaces of indent that the text form needs: "  steel: diffuse ..." becomes
        // "steel: diffuse ...".
        for (const auto& line : sorted) materialLines.push_back(line.substr(2));
        // Stays null when the model has no bounds, so the "bounds" key is present either way.
        nlohmann::json box = nullptr;
        if (bounds) {
            box = {{"lower", {bounds->lower.x, bounds->lower.y, bounds->lower.z}},
                   {"upper", {bounds->upper.x, bounds->upper.y, bounds->upper.z}}};
        }
        return printJson({{"rootLayer", report.rootLayerName},
                          {"rootLayerIsBinary", report.rootLayerIsBinary},
                          {"upAxis", report.upAxis},
                          {"metersPerUnit", report.metersPerUnit},
                          {"prims", std::move(prims)},
                          {"geometries", std::move(geometries)},
                          {"meshes", meshes},
                          {"vertices", vertices},
                          {"triangles", triangles},
                          {"materials", std::move(materialLines)},
                          {"bounds", std::move(box)}})
                   ? 0
                   : 1;
    }
    // Every name is the model file's.
    fmt::print("root layer: {} ({})\n", printableText(report.rootLayerName),
               report.rootLayerIsBinary ? "binary crate" : "text");
    fmt::print("up axis: {}, metres per unit: {}\n", printableText(report.upAxis), report.metersPerUnit);
    fmt::print("prims: {}\n", report.prims.size());
    for (const auto& prim : report.prims) {
        // A prim without a type prints "-", which keeps the path in the second column.
        fmt::print("  {} {}\n", prim.typeName.empty() ? "-" : printableText(prim.typeName), printableText(prim.path));
    }
    // meshLines has one line for every geometry, not just meshes: two meshes and a sphere print "3
    // (2 meshes, ...)". The vertex and triangle totals cover the meshes alone.
    fmt::print("geometries: {} ({} meshes, {} vertices, {} triangles)\n", meshLines.size(), meshes, vertices, triangles);
    // The whole line is made printable here because the node name was put into it unchanged during
    // the walk.
    for (const auto& line : meshLines) fmt::print("{}\n", printableText(line));
    fmt::print("materials: {}\n", materials.size());
    for (const auto& line : sorted) fmt::print("{}\n", printableText(line));
    if (bounds) {
        fmt::print("bounds: ({:.4f}, {:.4f}, {:.4f}) to ({:.4f}, {:.4f}, {:.4f})\n", bounds->lower.x, bounds->lower.y,
                   bounds->lower.z, bounds->upper.x, bounds->upper.y, bounds->upper.z);
    } else {
        fmt::print("bounds: empty\n");
    }
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"info"}, {}, {"--json"}};

int runUsdz(const Arguments& args) {
    const ParsedArguments parsed = parseArguments(args, kSyntax);
    if (!parsed.error.empty()) return usageError(parsed.error, kUsage);
    if (parsed.has("--help") || parsed.has("-h")) {
        fmt::print("{}", kUsage);
        return 0;
    }
    // "info" counts as a positional argument, so a correct call has two. A missing file and an
    // extra argument both end here.
    if (parsed.positional.size() != 2 || parsed.positional[0] != "info") return usageError("expected: info FILE", kUsage);
    return runInfo(parsed.positional[1], parsed.has("--json"));
}

}  // namespace

static Verb verb{"usdz", "print what a USDZ model holds", kSyntax, runUsdz};

}  // namespace orvane::tool::usdz
