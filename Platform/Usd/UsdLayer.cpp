/*
 * Splits property paths and creates prims on demand. A prim lives in one flat list; the path map,
 * the children lists and the root list refer to it by index, so these stay right when the list
 * grows, whereas a returned pointer does not.
 */
#include "Platform/Usd/UsdLayer.h"

namespace orvane::platform::usd {

std::pair<std::string, std::string> splitPropertyPath(const std::string& path) {
    const auto slash = path.rfind('/');
    // The search starts at the last slash, so only a dot in the final path element splits it.
    const auto dot = path.find('.', slash == std::string::npos ? 0 : slash);
    if (dot == std::string::npos) return {path, {}};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

Prim* Layer::primAt(const std::string& path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return nullptr;
    // Ancestors are created recursively, so the nesting depth is bounded.
    std::size_t depth = 0;
    for (char c : path) depth += c == '/' ? 1 : 0;
    if (depth > kMaxPrimDepth) return nullptr;
    if (auto found = primByPath.find(path); found != primByPath.end()) return &prims[found->second];
    const auto slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (name.empty()) return nullptr;
    std::optional<std::size_t> parent;
    if (slash != 0) {
        Prim* parentPrim = primAt(path.substr(0, slash));
        if (parentPrim == nullptr) return nullptr;
        // Kept as an index because the push below may move the parent and leave parentPrim
        // dangling.
        parent = primByPath.at(parentPrim->path);
    }
    const std::size_t index = prims.size();
    Prim prim;
    prim.name = name;
    prim.path = path;
    prims.push_back(std::move(prim));
    primByPath.emplace(path, index);
    if (parent) {
        prims[*parent].children.push_back(index);
    } else {
        rootPrims.push_back(index);
    }
    return &prims[index];
}

}  // namespace orvane::platform::usd
