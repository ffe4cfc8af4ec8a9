// The application entry: one store for the process; `--headless` steps it
// without a window and prints every figure, for scripts and checks.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "Trailwick3D/TrailwickStore.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

void usage(std::FILE* out) {
    std::fputs(
        "usage: trailwick3d [--headless [--frames N]]\n"
        "  --headless     build the van model, step it N frames of 1/60 s and print every figure\n"
        "  --frames N     number of frames to step (default 180)\n",
        out);
}

void printFigures(const trailwick::TrailwickStore& store) {
    fmt::print("{}\n", store.statusBanner());
    fmt::print("murphyBedDown        {}\n", store.murphyBedDown());
    fmt::print("waterTankGallons     {}\n", store.waterTankGallons());
    fmt::print("batteryAh            {}\n", store.batteryAh());
    fmt::print("solarCloudCover      {}\n", store.solarCloudCover());
    fmt::print("sunElevationDeg      {}\n", store.sunElevationDeg());
    fmt::print("simTime              {:.4f} s\n", store.simTime());
    fmt::print("bed angleRad         {:.4f}\n", store.murphyBedSpring().angleRad);
    fmt::print("bed angularVelocity  {:.4f}\n", store.murphyBedSpring().angularVelocity);
    fmt::print("bed vaporBurst01     {:.4f}\n", store.murphyBedSpring().vaporBurst01);
    fmt::print("load currentLoadKg   {:.2f}\n", store.loadPhysics().currentLoadKg);
    fmt::print("smoothedSagMeters    {:.5f}\n", store.loadPhysics().smoothedSagMeters);
    fmt::print("waterMassKg          {:.3f}\n", store.waterMassKg());
    fmt::print("batteryMassKg        {:.3f}\n", store.batteryMassKg());
    fmt::print("totalBuildMassKg     {:.2f}\n", store.totalBuildMassKg());
    fmt::print("axle front/rear      {}/{}\n", store.frontAxlePercent(), store.rearAxlePercent());
    fmt::print("isAxleBalanced       {}\n", store.isAxleBalanced());
    fmt::print("liveSolarWatts       {}\n", store.liveSolarWatts());
    fmt::print("offGridDays          {:.2f}\n", store.offGridDays());
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 180;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            // The only mode until the window exists.
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 10'000'000) {
                std::fprintf(stderr, "trailwick3d: --frames needs a whole number from 0 to 10000000\n");
                return 2;
            }
            frames = static_cast<int>(n);
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "trailwick3d: unknown argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    trailwick::TrailwickStore store;
    for (int i = 0; i < frames; ++i) store.step(kFrameStep);
    printFigures(store);
    return 0;
}
