/*
 * Parses the ampacity and fuse tables out of the source tree on the first call and keeps the
 * result in a function-local static, so later callers share it by reference.
 */
#pragma once
// The shipped wiring tables, read from the source tree.

#include <fstream>
#include <sstream>
#include <string>

#include "Trailwick3D/Plan/WireTables.h"

namespace trailwick::wiring::testing {

inline std::string readDataFile(const std::string& name) {
    // A file that cannot be opened gives an empty string.
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/Trailwick3D/Plan/wiring/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline const WireTables& shippedTables() {
    static const WireTables tables = [] {
        std::string error;
        auto t = WireTables::read(readDataFile("ampacity.json"), readDataFile("fuses.json"), error);
        return t ? *t : WireTables{};
    }();
    return tables;
}

}  // namespace trailwick::wiring::testing
