// orvane — scripts the kit: one verb per feature (share codes, voice parsing,
// reel export, frame audit, replay packages, stores, ...).

#include <cstdio>
#include <string>

#include "Platform/Core/Settings.h"
#include "tools/orvane/Verb.h"

namespace {
void printUsage(std::FILE* out) {
    std::fputs("usage: orvane VERB [ARGS...]   (orvane VERB --help for details)\n\nverbs:\n", out);
    for (const auto& [name, verb] : orvane::tool::verbs()) {
        std::fprintf(out, "  %-10s %s\n", name.c_str(), verb->summary.c_str());
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    const auto& table = orvane::tool::verbs();
    auto it = table.find(name);
    if (it == table.end()) {
        std::fprintf(stderr, "orvane: unknown verb '%s'\n", name.c_str());
        printUsage(stderr);
        return 2;
    }
    // Read once up front so that a settings file that cannot be used is said
    // by every verb, whether or not it needs a setting.
    orvane::platform::Settings::current();
    orvane::tool::Arguments args(argv + 2, argv + argc);
    return it->second->run(args);
}
