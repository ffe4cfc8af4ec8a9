// Hostile text into the plan file reader. Whatever reads must write, and
// what it writes must read back to the same plan and write the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Trailwick3D/Plan/PlanFile.h"
#include "fuzz/plan_file/ShippedPlanCatalog.h"

namespace {

const trailwick::plan::PartsCatalog& catalog() { return plan_fuzz::shippedCatalog(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace file = trailwick::plan::PlanFile;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    trailwick::plan::JsonProblem problem;
    const auto plan = file::read(text, catalog(), "fuzz.json", problem);
    if (!plan) {
        if (problem.message.empty()) std::abort();  // every refusal says why
        return 0;
    }
    const auto written = file::write(*plan, catalog());
    if (!written) std::abort();  // read numbers are finite, so they can be written
    const auto again = file::read(*written, catalog(), "again.json", problem);
    if (!again || !(*again == *plan)) std::abort();
    if (file::write(*again, catalog()) != written) std::abort();
    return 0;
}
