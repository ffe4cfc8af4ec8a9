// A second process for the store tests: writes through a store the way
// another application of the portfolio would, or writes without end until it
// is killed.
//
//   helper write-local FILE KEY VALUE
//   helper write-embedded FILE USER KEY VALUE
//   helper hammer-local FILE KEY SIZE      prints each finished generation

#include <cstdio>
#include <string>

#include "Platform/Stores/SqliteEmbeddedCloudStore.h"
#include "Platform/Stores/SqliteLocalDefaultsStore.h"
#include "tests/Stores/Support/Payload.h"

int main(int argc, char** argv) {
    using namespace orvane::platform;
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "write-local" && argc == 5) {
        SqliteLocalDefaultsStore store(argv[2]);
        return store.write(argv[3], argv[4]) ? 0 : 1;
    }
    if (verb == "write-embedded" && argc == 6) {
        SqliteEmbeddedCloudStore store(argv[2], argv[3]);
        return store.write(argv[4], argv[5]) ? 0 : 1;
    }
    if (verb == "hammer-local" && argc == 5) {
        SqliteLocalDefaultsStore store(argv[2]);
        const std::size_t size = std::stoul(argv[4]);
        for (long generation = 1;; ++generation) {
            if (!store.write(argv[3], orvane::testing::payload(generation, size))) return 1;
            std::printf("%ld\n", generation);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "usage: see the head of StoreTestHelper.cpp\n");
    return 2;
}
