/*
 * Holds what the command-line verbs share: their registry, argument parsing, reading and writing
 * of files and standard streams, and exit statuses. Constructing a Verb enters it in the registry
 * and wraps its function, so that a run either answers --list-syntax or goes through runChecked,
 * which turns exceptions and lost output into a failing status. The input helpers return an empty
 * optional on failure and give the reason through `why`; the variants ending in OrSay print it on
 * stderr instead. Wrong usage yields 2, while failures caught here yield 1.
 */
#include "tools/orvane/Verb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"

namespace orvane::tool {

namespace {

std::map<std::string, const Verb*>& registry() {
    // Built at the first call, so a Verb that is a global in another source file can register
    // before this file's own globals are set up. The table points at the verbs and does not own
    // them.
    static std::map<std::string, const Verb*> table;
    return table;
}

std::string reasonFor(int error) {
    switch (error) {
        case ENOENT:
            return "it does not exist";
        case EISDIR:
            return "it is a directory";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOTDIR:
            return "a part of the path is not a directory";
        default:
            return std::strerror(error);
    }
}

/// Reads everything from `fd`, or one byte more than `limit`; false with
/// errno set on failure.
bool readAll(int fd, std::string& out, std::size_t limit) {
    // A directory can be opened for reading, so it is caught here, before the first read. If fstat
    // itself fails, reading goes on and decides.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    char buffer[1 << 16];
    while (out.size() <= limit) {
        // The extra byte tells an input of just `limit` bytes from a longer one. With a limit of
        // 10 and 10 bytes held, room is 0 and one byte is asked for: none means it fits, one makes
        // the size 11 and ends the loop. Comparing room before adding 1 keeps the sum from
        // overflowing under a huge limit.
        const std::size_t room = limit - out.size();
        const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            // A read interrupted by a signal (EINTR) does not come here and is tried again.
            return false;
        }
    }
    return true;
}

// One write() may take only part of the bytes, so the view shrinks by what was taken until nothing
// is left. On false, errno still holds the reason.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

/// Flushes standard output and says why it failed, if it did. A reader that
/// went away (a closed pipe, `| head`) ends the verb with 1 and no message:
/// it asked for no more.
bool finishOutput(int knownError = 0) {
    // The stream's error flag may stem from an earlier write whose errno is long gone. Clearing
    // errno makes sure that a value found below comes from this flush; otherwise knownError stands
    // in.
    errno = 0;
    const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (ok) return true;
    const int error = errno != 0 ? errno : knownError;
    if (error != EPIPE) {
        std::fprintf(stderr, "orvane: cannot write to standard output: %s\n",
                     error != 0 ? std::strerror(error) : "write failed");
    }
    return false;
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
        if (!finishOutput(error.code().value())) return 1;
        // Reached only when standard output is in order, so the exception has another cause and
        // its own text is shown.
        std::fprintf(stderr, "orvane: %s\n", platform::printableText(error.what()).c_str());
        return 1;
    } catch (const std::exception& error) {
        // An output error surfaces here when a formatter throws on it.
        if (!finishOutput()) return 1;
        std::fprintf(stderr, "orvane: %s\n", platform::printableText(error.what()).c_str());
        return 1;
    }
    // Lost output turns success into 1 but does not hide a verb's own failure: 0 becomes 1, 3
    // stays 3.
    if (!finishOutput()) return code == 0 ? 1 : code;
    return code;
}

/// "commands<tab>a b", "valued<tab>--x", "bare<tab>--y": one line each.
int printSyntax(const VerbSyntax& syntax) {
    auto line = [](const char* label, const auto& words) {
        std::string text = label;
        text += '\t';
        // Spaces go only between words, so an empty set still prints its label and the tab.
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
    return finishOutput() ? 0 : 1;
}

}  // namespace

Verb::Verb(std::string n, std::string s, std::function<int(const Arguments&)> r)
    : Verb(std::move(n), std::move(s), VerbSyntax{}, std::move(r)) {}

Verb::Verb(std::string n, std::string s, VerbSyntax x, std::function<int(const Arguments&)> r)
    : name(std::move(n)), summary(std::move(s)), syntax(std::move(x)) {
    // This function and the registry both keep the object's address, so a Verb must stay where it
    // was built for as long as either is used.
    run = [this, verb = std::move(r)](const Arguments& args) {
        // For the build: what the shell may complete after this verb.
        if (args.size() == 1 && args[0] == "--list-syntax") return printSyntax(syntax);
        return runChecked(verb, args);
    };
    // A later verb of the same name takes the place of the earlier one.
    registry()[name] = this;
}

const std::map<std::string, const Verb*>& verbs() { return registry(); }

std::optional<std::string> ParsedArguments::option(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

// Looks at options with values before flags, so a stray of the first kind is named first. The flag
// --help passes without being in `allowed`, as the parser accepts it for any verb.
std::optional<std::string> ParsedArguments::firstOutside(const std::set<std::string>& allowed) const {
    for (const auto& [name, value] : options) {
        if (!allowed.count(name)) return name;
    }
    for (const auto& name : flags) {
        if (name != "--help" && !allowed.count(name)) return name;
    }
    return std::nullopt;
}

ParsedArguments parseArguments(const Arguments& args, const VerbSyntax& syntax) {
    return parseArguments(args, syntax.valued, syntax.bare);
}

ParsedArguments parseArguments(const Arguments& args, const std::set<std::string>& valued,
                               const std::set<std::string>& bare) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // All that follows is positional, even with a leading dash: "-- -x" gives the word "-x".
        if (arg == "--") {
            parsed.positional.insert(parsed.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // A lone "-" is kept as a word, since the read and write helpers take it for a standard
        // stream. An empty word is kept too.
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only words with two dashes are split: "--size=4" gives "--size" and "4", "--size=" gives
        // an empty value, and "-s=4" is looked up whole.
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        if (name == "--help" || name == "-h") {
            parsed.flags.insert("--help");
        } else if (valued.count(name)) {
            if (inlineValue) {
                parsed.options[name] = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next word is the value whatever it looks like, even "--" or another option's
                // name. When an option is repeated, the last value wins.
                parsed.options[name] = args[++i];
            } else {
                parsed.error = name + " needs a value";
                return parsed;
            }
        } else if (bare.count(name) && !inlineValue) {
            parsed.flags.insert(name);
        } else {
            // A bare option given a value, such as --y=1, lands here as well and is reported as
            // --y.
            parsed.error = "unknown option " + name;
            return parsed;
        }
    }
    return parsed;
}

int usageError(const std::string& message, const std::string& usage) {
    // The message may quote the words it could not use.
    std::fprintf(stderr, "orvane: %s\n%s", platform::printableText(message).c_str(), usage.c_str());
    return 2;
}

// An empty result means the verb may go on; a value is the exit status to return.
std::optional<int> rejectOptionsOutside(const ParsedArguments& args, const std::set<std::string>& allowed,
                                        const std::string& command, const std::string& usage) {
    if (auto stray = args.firstOutside(allowed)) return usageError(command + " does not use " + *stray, usage);
    return std::nullopt;
}

std::string inputName(const std::string& path) {
    return path == "-" ? "standard input" : platform::printableText(path);
}

std::optional<std::string> readInput(const std::string& path, std::string* why, std::size_t maxBytes) {
    std::string text;
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = reasonFor(errno);
        return std::nullopt;
    }
    const bool ok = readAll(fd, text, maxBytes);
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    // Standard input belongs to the whole process and stays open.
    if (fd != STDIN_FILENO) ::close(fd);
    if (!ok) {
        if (why) *why = reasonFor(error);
        return std::nullopt;
    }
    // readAll stops one byte past the maximum, so an overlong input shows by its size and not as a
    // read error.
    if (text.size() > maxBytes) {
        if (why) *why = "it is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return text;
}

// Opens the file without reading its contents; "-" is an ordinary path here, not standard input.
std::optional<std::string> whyUnreadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return reasonFor(errno);
    struct stat info {};
    const bool directory = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (directory) return reasonFor(EISDIR);
    return std::nullopt;
}

std::optional<std::string> readInputOrSay(const std::string& path, std::size_t maxBytes) {
    std::string why;
    auto text = readInput(path, &why, maxBytes);
    if (!text) std::fprintf(stderr, "orvane: cannot read %s: %s\n", inputName(path).c_str(), why.c_str());
    return text;
}

std::optional<nlohmann::json> parseJson(std::string_view text, std::string* why) {
    platform::json::ReadFailure failure;
    auto document = platform::json::readDocument(text, &failure);
    if (!document && why) *why = failure.message();
    return document;
}

std::optional<nlohmann::json> readJsonOrSay(const std::string& path, std::size_t maxBytes) {
    const auto text = readInputOrSay(path, maxBytes);
    // readInputOrSay has already said why, so each failure is reported once.
    if (!text) return std::nullopt;
    std::string why;
    auto document = parseJson(*text, &why);
    if (!document) std::fprintf(stderr, "orvane: %s is not valid JSON: %s\n", inputName(path).c_str(), why.c_str());
    return document;
}

bool writeFileOrStdout(const std::string& path, std::string_view bytes, std::string* why) {
    if (path == "-") {
        // Whatever the verb printed before goes first.
        if (std::fflush(stdout) != 0 || !writeAll(STDOUT_FILENO, bytes)) {
            if (why) *why = reasonFor(errno);
            return false;
        }
        return true;
    }
    // The permission bits are narrowed by the process's umask and matter only when the file is
    // created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why) *why = reasonFor(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    int error = errno;
    // Some file systems report a failed write only at close(), so its result counts too. An
    // earlier write error is kept as the reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok && why) *why = reasonFor(error);
    return ok;
}

bool printJson(const nlohmann::json& document) {
    std::string text;
    try {
        // dump() throws on invalid UTF-8 before anything is printed, so no half document goes out.
        text = document.dump();
    } catch (const nlohmann::json::type_error&) {
        std::fputs("orvane: cannot print the result as JSON: a text in it is not valid UTF-8\n", stderr);
        return false;
    }
    // Texts from outside may hold DEL or C1 controls, which JSON keeps raw.
    std::fputs(platform::printableJson(text).c_str(), stdout);
    std::fputc('\n', stdout);
    // True means that the text was handed to stdio; a write that fails later shows when runChecked
    // flushes the stream.
    return true;
}

bool outputFailed() { return std::ferror(stdout) != 0; }

}  // namespace orvane::tool
