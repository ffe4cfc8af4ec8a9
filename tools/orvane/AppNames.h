#pragma once
// Application names on the command line (--app): a case name such as
// brightmoor3D or a raw id such as com.orvane.brightmoor3d. Every verb that
// takes one refuses an unknown name in the same words, listing the names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"

namespace orvane::tool {

inline std::optional<OrvaneAppID> appNamed(const std::string& name, std::string_view makerPrefix) {
    for (OrvaneAppID app : allAppIDs()) {
        if (caseName(app) == name) return app;
    }
    return appIDFromRaw(name, makerPrefix);
}

/// The case names, as completion offers them for --app.
inline std::vector<std::string> appCaseNames() {
    std::vector<std::string> names;
    for (OrvaneAppID app : allAppIDs()) names.emplace_back(caseName(app));
    return names;
}

/// "unknown application 'X' (one of: a, b, ...; or the raw id, e.g. com.orvane.a)".
inline std::string unknownApplication(const std::string& name, std::string_view makerPrefix) {
    std::string names;
    for (OrvaneAppID app : allAppIDs()) {
        if (!names.empty()) names += ", ";
        names += caseName(app);
    }
    return "unknown application '" + name + "' (one of: " + names + "; or the raw id, e.g. " +
           rawValue(allAppIDs().front(), makerPrefix) + ")";
}

}  // namespace orvane::tool
