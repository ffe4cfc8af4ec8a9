#pragma once
// The shipped parts catalog for the plan fuzzers: read once, and a catalog
// that does not read stops the run, as nothing could be tested without it.

#include <cstdlib>
#include <string>
#include <vector>

#include "Trailwick3D/Plan/PlanResources.h"

namespace plan_fuzz {

inline const trailwick::plan::PartsCatalog& shippedCatalog() {
    static const trailwick::plan::PartsCatalog shipped = [] {
        trailwick::plan::PlanResources resources;
        resources.partsDirectory = PLAN_PARTS_DIR;
        std::vector<std::string> problems;
        auto c = resources.loadCatalog(problems);
        if (!problems.empty() || c.parts().empty()) std::abort();
        return c;
    }();
    return shipped;
}

}  // namespace plan_fuzz
