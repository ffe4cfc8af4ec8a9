#include "tools/orvane/Verb.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <system_error>

#include "Platform/Text/PrintableText.h"
#include "tools/orvane/StandardOutput.h"

namespace orvane::tool {

namespace {

std::map<std::string, const Verb*>& registry() {
    static std::map<std::string, const Verb*> table;
    return table;
}

int runChecked(const std::function<int(const Arguments&)>& run, const Arguments& args) {
    // A closed pipe is an error to report through the exit status, not a
    // signal that kills the process before it can.
    std::signal(SIGPIPE, SIG_IGN);
    int code = 0;
    try {
        code = run(args);
    } catch (const std::system_error& error) {
        // The formatter throws on a failed write and keeps the reason.
        if (!finishStandardOutput(error.code().value())) return 1;
        std::fprintf(stderr, "orvane: %s\n", platform::printableText(error.what()).c_str());
        return 1;
    } catch (const std::exception& error) {
        // An output error surfaces here when a formatter throws on it.
        if (!finishStandardOutput()) return 1;
        std::fprintf(stderr, "orvane: %s\n", platform::printableText(error.what()).c_str());
        return 1;
    }
    if (!finishStandardOutput()) return code == 0 ? 1 : code;
    return code;
}

/// "commands<tab>a b", "valued<tab>--x", "bare<tab>--y": one line each.
int printSyntax(const VerbSyntax& syntax) {
    auto line = [](const char* label, const auto& words) {
        std::string text = label;
        text += '\t';
        bool first = true;
        for (const auto& word : words) {
            if (!first) text += ' ';
            first = false;
            text += word;
        }
        std::printf("%s\n", text.c_str());
    };
    line("commands", syntax.commands);
    line("valued", syntax.valued);
    line("bare", syntax.bare);
    return finishStandardOutput() ? 0 : 1;
}

}  // namespace

Verb::Verb(std::string n, std::string s, std::function<int(const Arguments&)> r)
    : Verb(std::move(n), std::move(s), VerbSyntax{}, std::move(r)) {}

Verb::Verb(std::string n, std::string s, VerbSyntax x, std::function<int(const Arguments&)> r)
    : name(std::move(n)), summary(std::move(s)), syntax(std::move(x)) {
    run = [this, verb = std::move(r)](const Arguments& args) {
        // For the build: what the shell may complete after this verb.
        if (args.size() == 1 && args[0] == "--list-syntax") return printSyntax(syntax);
        return runChecked(verb, args);
    };
    registry()[name] = this;
}

const std::map<std::string, const Verb*>& verbs() { return registry(); }

}  // namespace orvane::tool
