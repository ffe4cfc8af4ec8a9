// Hostile text into the plan-code reader. Every refusal says why; whatever
// reads must make a code again, and that code must read back to the same plan.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Trailwick3D/Plan/PlanCode.h"
#include "fuzz/plan_file/ShippedPlanCatalog.h"

namespace {

const trailwick::plan::PartsCatalog& catalog() { return plan_fuzz::shippedCatalog(); }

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
    if (!encoded) {
        // Written canonically a plan may outgrow the limits it was read within
        // (short numbers written out); anything else is a fault.
        if (error.find("at most") == std::string::npos) std::abort();
        return 0;
    }
    const auto again = code::decode(encoded->link, catalog(), problem);
    if (!again || !(*again == *plan)) std::abort();
    return 0;
}
