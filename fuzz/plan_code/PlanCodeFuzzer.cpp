// Hostile text into the plan-code reader. Every refusal says why; whatever
// reads must make a code again, and that code must read back to the same plan.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Trailwick3D/Plan/PlanCode.h"
#include "Trailwick3D/Plan/PlanResources.h"

namespace {

const trailwick::plan::PartsCatalog& catalog() {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace code = trailwick::plan::PlanCode;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    code::Problem problem;
    const auto plan = code::decode(text, catalog(), problem);
    if (!plan) {
        if (problem.message.empty()) std::abort();  // every refusal says why
        return 0;
    }
    std::string error;
    const auto encoded = code::encode(*plan, catalog(), error);
    if (!encoded) std::abort();  // a plan read from a code fits in one
    const auto again = code::decode(encoded->link, catalog(), problem);
    if (!again || !(*again == *plan)) std::abort();
    return 0;
}
