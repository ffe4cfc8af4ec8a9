/*
 * Loads a USDZ package into a scene. The file overload reads the bytes and passes them to the span
 * overload, which unpacks the archive, picks the root layer, reads it as binary or text and builds
 * the scene from it. The first step to fail ends the load with a null result. The report is filled
 * only after the scene exists, so on failure it keeps its old content.
 */
#include "Platform/Usd/Usdz.h"

#include <fstream>
#include <functional>

#include "Platform/Usd/LayerReaders.h"
#include "Platform/Usd/StageToScene.h"
#include "Platform/Usd/ZipArchive.h"

namespace orvane::platform {

namespace {

// Lists a prim before its children, so the report follows the hierarchy from the top down.
void listPrims(const usd::Layer& layer, std::size_t index, std::vector<UsdzLoadReport::PrimEntry>& out) {
    const usd::Prim& prim = layer.prims[index];
    out.push_back({prim.path, prim.typeName});
    for (std::size_t child : prim.children) listPrims(layer, child, out);
}

}  // namespace

std::shared_ptr<Scene> loadUsdzScene(std::span<const std::uint8_t> bytes, std::string* error, UsdzLoadReport* report) {
    auto entries = usd::readStoredZip(bytes, error);
    if (!entries) return nullptr;
    // The root layer is the first layer in the package, not merely the first entry.
    const usd::ZipEntry* root = nullptr;
    for (const auto& entry : *entries) {
        if (entry.name.ends_with(".usda") || entry.name.ends_with(".usdc") || entry.name.ends_with(".usd")) {
            root = &entry;
            break;
        }
    }
    if (root == nullptr) {
        if (error) *error = "package holds no layer";
        return nullptr;
    }
    // Chosen by content, not by name, since `.usd` does not tell which of the two forms it holds.
    const bool binary = usd::looksLikeCrate(root->data);
    std::optional<usd::Layer> layer =
        binary ? usd::readCrateLayer(root->data, error)
               : usd::readTextLayer(std::string_view(reinterpret_cast<const char*>(root->data.data()), root->data.size()), error);
    if (!layer) return nullptr;
    auto scene = usd::buildSceneFromLayer(*layer, *entries, root->name, error);
    if (scene && report) {
        report->rootLayerName = root->name;
        report->rootLayerIsBinary = binary;
        report->upAxis = layer->upAxis.empty() ? "Y" : layer->upAxis;
        // The fallbacks apply to the report alone; the layer keeps its unset values.
        report->metersPerUnit = layer->metersPerUnit.value_or(0.01);
        report->prims.clear();
        for (std::size_t index : layer->rootPrims) listPrims(*layer, index, report->prims);
    }
    return scene;
}

std::shared_ptr<Scene> loadUsdzScene(const std::filesystem::path& file, std::string* error, UsdzLoadReport* report) {
    std::error_code code;
    const auto size = std::filesystem::file_size(file, code);
    if (code) {
        if (error) *error = "cannot read " + file.string() + ": " + code.message();
        return nullptr;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxUsdzBytes) {
        if (error) *error = "package is too large";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Also fails when the file could not be opened or has become shorter than the size measured
    // above.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        if (error) *error = "cannot read " + file.string();
        return nullptr;
    }
    return loadUsdzScene(std::span<const std::uint8_t>(bytes), error, report);
}

}  // namespace orvane::platform
