// The entry point of each verb program (libexec/orvane/orvane-GROUP). The
// `orvane` dispatcher runs it as `orvane-GROUP VERB ARGS...`, so a program
// holds the verbs its folder registers and runs the one it is named.
// `--list-verbs` prints "NAME<tab>SUMMARY" per verb for the dispatcher's
// table, which is generated from it at build time.

#include <cstdio>
#include <string>

#include "tools/orvane/RunVerb.h"
#include "tools/orvane/Verb.h"

int main(int argc, char** argv) {
    const auto& table = orvane::tool::verbs();
    const std::string name = argc < 2 ? "" : argv[1];
    if (name == "--list-verbs") {
        for (const auto& [verbName, verb] : table) std::printf("%s\t%s\n", verbName.c_str(), verb->summary.c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    auto it = table.find(name);
    if (it == table.end()) {
        std::fprintf(stderr, "orvane: this program runs the verbs");
        for (const auto& entry : table) std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "; run it as: orvane VERB [ARGS...]\n");
        return 2;
    }
    return orvane::tool::runVerbCommandLine(*it->second, argc, argv);
}
