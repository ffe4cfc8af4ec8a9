#pragma once
// Asking the person for a file to open or a name to save under, with the
// desktop's own dialog. The question never blocks the caller: `choose`
// returns at once and the answer arrives later, on the main queue, as one
// call of `done`.
//
// Backends, tried in this order by FileChooserChain: the XDG desktop portal
// over D-Bus (PortalFileChooser), zenity as a child process
// (ZenityFileChooser), and a path typed into the window (TypedPathChooser).
// A backend that cannot ask on this machine answers `unavailable`, and the
// chain asks the next one.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

struct FileChooserRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    /// The dialog's title ("Open Plan").
    std::string title;
    /// Save: the name offered ("Untitled plan.plan.json").
    std::string suggestedName;
    /// The folder the dialog starts in; empty: the backend's choice.
    std::filesystem::path folder;
    /// Files offered: a name and shell patterns ("Trailwick plans", {"*.plan.json"}).
    struct Filter {
        std::string name;
        std::vector<std::string> patterns;
        bool operator==(const Filter&) const = default;
    };
    std::vector<Filter> filters;
    /// The window the dialog belongs to, as the portal names it ("x11:1a00007"); may be empty.
    std::string parentWindow;
};

struct FileChooserAnswer {
    enum class Outcome { chosen, cancelled, unavailable };
    Outcome outcome = Outcome::cancelled;
    std::filesystem::path path;  // chosen
    /// unavailable: why this backend cannot ask (for diagnostics).
    std::string problem;

    static FileChooserAnswer chosen(std::filesystem::path p) { return {Outcome::chosen, std::move(p), {}}; }
    static FileChooserAnswer cancelled() { return {Outcome::cancelled, {}, {}}; }
    static FileChooserAnswer unavailable(std::string why) { return {Outcome::unavailable, {}, std::move(why)}; }
};

class FileChooser {
 public:
    using Done = std::function<void(FileChooserAnswer)>;
    virtual ~FileChooser() = default;

    /// Short name for diagnostics ("portal", "zenity", "typed path").
    virtual std::string_view name() const = 0;
    /// Starts asking; `done` runs once, on the main queue, with the answer.
    /// A second request while one is open is answered `cancelled` at once.
    virtual void choose(FileChooserRequest request, Done done) = 0;
    /// Whether a question is open.
    virtual bool isAsking() const = 0;
};

}  // namespace orvane::platform
