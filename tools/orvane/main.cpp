// orvane — scripts the kit: one verb per feature (share codes, voice parsing,
// reel export, frame audit, replay packages, stores, ...).
//
// This is the dispatcher. Each verb group is its own program in
// libexec/orvane/ (beside bin/ in the build folder and in the installed
// tree), which `orvane VERB ARGS...` replaces itself with, so standard
// streams, signals and the exit code are the verb's own. The dispatcher links
// nothing but the C library and lists the verbs from a table generated at
// build time, so `orvane --help` and the start of every verb stay fast. The
// few groups that need no library at all (lzfse) are built in and run right
// here: under a hypervisor, starting a second program costs about 2 ms.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Platform/Core/SettingsHelp.h"
#include "tools/orvane/RunVerb.h"
#include "tools/orvane/StandardOutput.h"

namespace {

struct VerbEntry {
    const char* name;
    const char* summary;
    const char* program;  // file name in the verb folder
};

constexpr VerbEntry kVerbs[] = {
#include "OrvaneVerbTable.inc"
};

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: orvane VERB [ARGS...]   (orvane VERB --help for details)\n"
        "       orvane help VERB\n"
        "       orvane --version\n"
        "\nverbs:\n",
        out);
    for (const VerbEntry& verb : kVerbs) std::fprintf(out, "  %-10s %s\n", verb.name, verb.summary);
    // What every verb shares; the manual page's EXIT STATUS, ENVIRONMENT and
    // FILES sections are made from these paragraphs (the last two from the
    // settings' table, which trailwick3d's help prints too).
    std::fputs(
        "\nexit status:\n"
        "  0  done\n"
        "  1  failed: a file it cannot use, a check that did not pass, output not written\n"
        "  2  bad usage (the message and the usage go to standard error)\n",
        out);
    std::fputs(orvane::platform::settingsHelp(false).c_str(), out);
}

const VerbEntry* findVerb(const char* name) {
    for (const VerbEntry& verb : kVerbs) {
        if (std::strcmp(verb.name, name) == 0) return &verb;
    }
    return nullptr;
}

/// The end of --help and --version, as of a verb: a closed pipe is exit 1
/// (not a signal), and a failed write is said with its reason.
int finishPrinting() { return orvane::tool::finishStandardOutput() ? 0 : 1; }

int unknownVerb(const char* name) {
    std::fprintf(stderr, "orvane: unknown verb '%s'\n", name);
    printUsage(stderr);
    return 2;
}

/// The verb's program: ORVANE_VERB_DIR_FROM_BIN beside the folder this
/// executable really lives in (symbolic links resolved), false if too long.
bool programPath(const VerbEntry& verb, const char* argv0, char (&path)[PATH_MAX]) {
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        // Without /proc, the path this was started by, when it has one.
        if (std::strchr(argv0, '/') == nullptr || std::strlen(argv0) >= sizeof path) return false;
        length = static_cast<ssize_t>(std::strlen(argv0));
        std::memcpy(path, argv0, static_cast<std::size_t>(length));
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return false;
    slash[1] = '\0';
    const std::size_t used = static_cast<std::size_t>(slash + 1 - path);
    const int written = std::snprintf(slash + 1, sizeof path - used, "%s/%s", ORVANE_VERB_DIR_FROM_BIN, verb.program);
    return written > 0 && static_cast<std::size_t>(written) < sizeof path - used;
}

/// Runs a built-in verb here; otherwise replaces this process with the
/// verb's program, as `PROGRAM VERB ARGS...`, and returns only on failure
/// (exit code 1).
int runVerb(const VerbEntry& verb, int argc, char** argv) {
    const auto& builtins = orvane::tool::verbs();
    if (const auto builtin = builtins.find(verb.name); builtin != builtins.end()) {
        return orvane::tool::runVerbCommandLine(*builtin->second, argc, argv);
    }
    static char path[PATH_MAX];
    if (!programPath(verb, argv[0], path)) {
        std::fprintf(stderr, "orvane: cannot find the program of verb '%s'\n", verb.name);
        return 1;
    }
    argv[0] = path;
    ::execv(path, argv);
    std::fprintf(stderr, "orvane: cannot run verb '%s' (%s): %s\n", verb.name, path, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* name = argv[1];
    const bool help = std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 ||
                      (std::strcmp(name, "help") == 0 && argc == 2);
    const bool version = std::strcmp(name, "--version") == 0;
    if (help || version) {
        // Only here: an ignored signal stays ignored in a verb program this
        // process becomes, and those set their own.
        std::signal(SIGPIPE, SIG_IGN);
        orvane::tool::reserveStandardStreams();
        if (help) printUsage(stdout);
        if (version) std::fputs("orvane " ORVANE_VERSION "\n", stdout);
        return finishPrinting();
    }
    if (std::strcmp(name, "help") == 0) {
        if (argc > 3) {
            std::fputs("orvane: help takes one verb\n", stderr);
            printUsage(stderr);
            return 2;
        }
        const VerbEntry* verb = findVerb(argv[2]);
        if (verb == nullptr) return unknownVerb(argv[2]);
        char helpFlag[] = "--help";
        char* helpArgv[] = {argv[0], argv[2], helpFlag, nullptr};
        return runVerb(*verb, 3, helpArgv);
    }
    const VerbEntry* verb = findVerb(name);
    if (verb == nullptr) return unknownVerb(name);
    return runVerb(*verb, argc, argv);
}
