/*
 * Puts a question to the desktop portal over D-Bus and turns the Response signal into an answer.
 * `choose` starts a jthread that runs `ask`: it opens a bus connection, watches for the Response,
 * sends the call with its `Options`, then pumps the connection until a signal, a stop request or
 * an error ends the loop. `onMessage` runs inside that pumping and hands the result back through
 * the `Waiting` on `ask`'s stack. The finished answer is posted to the main queue, together with
 * the clearing of `asking`, through a `State` that both threads share.
 */
#include "Platform/FileChooser/PortalFileChooser.h"

#include <dbus/dbus.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// The call itself only opens the dialog; a portal that takes longer than
// this to say so is not there.
constexpr int kCallTimeoutMs = 25'000;
// How long the worker waits on the bus between looks at its stop token.
constexpr int kWakeMs = 100;

// An address in the environment is used as it stands. Otherwise XDG_RUNTIME_DIR=/run/user/1000
// gives "unix:path=/run/user/1000/bus", provided a socket is there; the error_code overload keeps
// a missing path from throwing. An empty result makes `ask` answer `unavailable`.
std::string sessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path bus = std::filesystem::path(runtime) / "bus";
        std::error_code ec;
        if (std::filesystem::is_socket(bus, ec)) return "unix:path=" + bus.string();
    }
    return {};
}

// Owns a private connection. libdbus wants such a connection closed before its last reference is
// dropped, so the order of the two calls matters.
struct Connection {
    DBusConnection* c = nullptr;
    ~Connection() {
        if (!c) return;
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};

// libdbus requires an error to be initialised before use and unset when it is passed to a call.
// `ask` can use one `Error` throughout because it returns as soon as the error is set.
struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    bool set() const { return dbus_error_is_set(&e); }
    std::string text() const { return std::string(e.name ? e.name : "") + ": " + (e.message ? e.message : ""); }
};

// Owns one reference to a message. `m` may be null when libdbus could not supply one, so callers
// check it before use.
struct Message {
    DBusMessage* m = nullptr;
    explicit Message(DBusMessage* message) : m(message) {}
    ~Message() {
        if (m) dbus_message_unref(m);
    }
};

// --- the call's options: a{sv} -----------------------------------------------

class Options {
 public:
    // The dictionary stays open inside `args` from here until `close`. Until then nothing else may
    // be appended to `args`, and the message may not be sent.
    explicit Options(DBusMessageIter& args) {
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict_);
    }
    void close(DBusMessageIter& args) { dbus_message_iter_close_container(&args, &dict_); }

    void string(const char* key, const std::string& value) {
        entry(key, "s", [&](DBusMessageIter& v) {
            // libdbus takes the address of the value, which for a string is a pointer to the char
            // pointer.
            const char* s = value.c_str();
            dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &s);
        });
    }
    void boolean(const char* key, bool value) {
        entry(key, "b", [&](DBusMessageIter& v) {
            // D-Bus booleans are 32 bits wide in libdbus, so a C++ bool's address must not be
            // passed in its place.
            dbus_bool_t b = value ? TRUE : FALSE;
            dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &b);
        });
    }
    /// A path as the portal takes it: bytes with their terminating zero.
    void bytes(const char* key, const std::string& value) {
        entry(key, "ay", [&](DBusMessageIter& v) {
            DBusMessageIter array;
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "y", &array);
            const char* data = value.c_str();
            // The length counts the zero that c_str() guarantees: "/tmp" goes out as 5 bytes. The
            // call wants the address of the data pointer, not the pointer itself.
            dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data, static_cast<int>(value.size() + 1));
            dbus_message_iter_close_container(&v, &array);
        });
    }
    /// filters: a(sa(us)), each pattern as (0, glob).
    void filters(const std::vector<FileChooserRequest::Filter>& filters) {
        // Containers are closed innermost first, as libdbus requires. A filter {"Plans",
        // {"*.json", "*.txt"}} is written as ("Plans", [(0, "*.json"), (0, "*.txt")]).
        entry("filters", "a(sa(us))", [&](DBusMessageIter& v) {
            DBusMessageIter list;
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
            for (const auto& f : filters) {
                DBusMessageIter filter, patterns;
                dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &filter);
                const char* name = f.name.c_str();
                dbus_message_iter_append_basic(&filter, DBUS_TYPE_STRING, &name);
                dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
                for (const auto& p : f.patterns) {
                    DBusMessageIter pair;
                    dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pair);
                    dbus_uint32_t glob = 0;
                    const char* pattern = p.c_str();
                    dbus_message_iter_append_basic(&pair, DBUS_TYPE_UINT32, &glob);
                    dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &pattern);
                    dbus_message_iter_close_container(&patterns, &pair);
                }
                dbus_message_iter_close_container(&filter, &patterns);
                dbus_message_iter_close_container(&list, &filter);
            }
            dbus_message_iter_close_container(&v, &list);
        });
    }

 private:
    template <typename F>
    void entry(const char* key, const char* signature, F&& value) {
        // Each entry is a key and a variant; `signature` must match exactly what `value` appends
        // to the variant.
        DBusMessageIter e, v;
        dbus_message_iter_open_container(&dict_, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
        dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&e, DBUS_TYPE_VARIANT, signature, &v);
        value(v);
        dbus_message_iter_close_container(&e, &v);
        dbus_message_iter_close_container(&dict_, &e);
    }
    DBusMessageIter dict_;
};

// --- the Response signal -------------------------------------------------------

struct Waiting {
    // Starts with the path `ask` predicts from its token; the path in the portal's reply is added
    // if it differs.
    std::vector<std::string> handles;  // the Request object(s) whose Response we take
    // Ends the loop in `ask`. Once it is set, `onMessage` leaves further signals alone, so the
    // first answer stands.
    bool answered = false;
    FileChooserAnswer answer;
};

// Reads the signal's arguments, a response code and a dictionary of results. Code 0 means the
// person confirmed; other codes, and arguments of an unexpected shape, count as a cancel.
FileChooserAnswer answerOf(DBusMessage* signal) {
    DBusMessageIter args;
    if (!dbus_message_iter_init(signal, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return FileChooserAnswer::cancelled();
    dbus_uint32_t response = 2;
    dbus_message_iter_get_basic(&args, &response);
    if (response != 0) return FileChooserAnswer::cancelled();
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return FileChooserAnswer::cancelled();
    DBusMessageIter dict;
    dbus_message_iter_recurse(&args, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // The second test also does work: it steps from the key to its variant, which is read
        // next.
        if (std::string_view(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) continue;
        DBusMessageIter uris;
        dbus_message_iter_recurse(&variant, &uris);
        // An empty array has no string at its start, so it is skipped here and the function ends
        // in a cancel.
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) continue;
        const char* uri = nullptr;
        // Takes the first URI alone, since the answer has room for one path.
        dbus_message_iter_get_basic(&uris, &uri);
        if (auto path = pathOfFileUri(uri)) return FileChooserAnswer::chosen(*path);
        // Answered as a cancel, not as `unavailable`: the person has already used a dialog, and
        // `unavailable` would make the chain open another. The reason still travels in `problem`.
        FileChooserAnswer refused = FileChooserAnswer::cancelled();
        refused.problem = "the dialog chose something that is not a local file";
        return refused;
    }
    return FileChooserAnswer::cancelled();
}

// Connection filter, called from the dispatch in `ask` and so on the worker thread; `Waiting`
// needs no lock. A signal is taken only if its path is one of our handles, and other messages are
// passed on unhandled.
DBusHandlerResult onMessage(DBusConnection*, DBusMessage* message, void* data) {
    auto& waiting = *static_cast<Waiting*>(data);
    if (!waiting.answered && dbus_message_is_signal(message, kRequestInterface, "Response")) {
        const char* path = dbus_message_get_path(message);
        for (const auto& h : waiting.handles) {
            if (path && h == path) {
                waiting.answer = answerOf(message);
                waiting.answered = true;
                return DBUS_HANDLER_RESULT_HANDLED;
            }
        }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

bool watchResponse(DBusConnection* c, const std::string& handle, Error& error) {
    const std::string rule =
        "type='signal',interface='" + std::string(kRequestInterface) + "',member='Response',path='" + handle + "'";
    // Because an error is passed, libdbus waits for the bus to confirm the rule. When this returns
    // without an error, the match is in force.
    dbus_bus_add_match(c, rule.c_str(), &error.e);
    return !error.set();
}

// Asks the portal to take its dialog down, without waiting for a reply. The flush is needed
// because `ask` returns right afterwards and closes the connection, which could drop a message
// still queued.
void closeRequest(DBusConnection* c, const std::string& handle) {
    Message close(dbus_message_new_method_call(kPortalName, handle.c_str(), kRequestInterface, "Close"));
    if (!close.m) return;
    dbus_message_set_no_reply(close.m, TRUE);
    dbus_connection_send(c, close.m, nullptr);
    dbus_connection_flush(c);
}

// Affects only the wording of the problem text: `ask` answers `unavailable` whether this is true
// or false.
bool meansNoPortal(const Error& error) {
    for (const char* name : {DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NAME_HAS_NO_OWNER, DBUS_ERROR_UNKNOWN_METHOD,
                             DBUS_ERROR_UNKNOWN_OBJECT, DBUS_ERROR_UNKNOWN_INTERFACE, DBUS_ERROR_NO_REPLY,
                             DBUS_ERROR_TIMEOUT, DBUS_ERROR_DISCONNECTED, DBUS_ERROR_SPAWN_CHILD_EXITED,
                             DBUS_ERROR_SPAWN_EXEC_FAILED, DBUS_ERROR_SPAWN_FAILED}) {
        if (dbus_error_has_name(&error.e, name)) return true;
    }
    return false;
}

// The whole conversation with the portal, on the worker thread.
FileChooserAnswer ask(std::stop_token stop, const std::string& address, const FileChooserRequest& request,
                      unsigned serial) {
    if (address.empty()) return FileChooserAnswer::unavailable("no session bus");
    Error error;
    Connection bus;
    // A private connection is not shared with other libdbus users in the process, so this thread
    // alone dispatches it and may close it.
    bus.c = dbus_connection_open_private(address.c_str(), &error.e);
    if (!bus.c) return FileChooserAnswer::unavailable("cannot reach the session bus: " + error.text());
    // With this switched on, libdbus would end the whole process when the bus goes away. Off, the
    // loss shows up as a false return from the dispatch call below.
    dbus_connection_set_exit_on_disconnect(bus.c, FALSE);
    if (!dbus_bus_register(bus.c, &error.e)) return FileChooserAnswer::unavailable("session bus: " + error.text());

    // The Request object's path follows from our name and a token of ours,
    // so its Response is watched before the call: it cannot come first.
    std::string sender = dbus_bus_get_unique_name(bus.c);
    // Turns the unique name into the form used in Request paths: ":1.42" becomes "1_42", so the
    // path ends in "/request/1_42/" and the token.
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& ch : sender)
        if (ch == '.') ch = '_';
    const std::string token = "trailwick" + std::to_string(serial);
    Waiting waiting;
    waiting.handles.push_back(std::string(kPortalPath) + "/request/" + sender + "/" + token);
    if (!watchResponse(bus.c, waiting.handles[0], error)) return FileChooserAnswer::unavailable(error.text());
    dbus_connection_add_filter(bus.c, onMessage, &waiting, nullptr);
    // Takes the filter off on every way out. Locals are destroyed in reverse order, so this runs
    // while `waiting` and the connection still exist.
    struct RemoveFilter {
        DBusConnection* c;
        Waiting* w;
        ~RemoveFilter() { dbus_connection_remove_filter(c, onMessage, w); }
    } removeFilter{bus.c, &waiting};

    const bool save = request.kind == FileChooserRequest::Kind::save;
    Message call(
        dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface, save ? "SaveFile" : "OpenFile"));
    if (!call.m) return FileChooserAnswer::unavailable("out of memory");
    DBusMessageIter args;
    dbus_message_iter_init_append(call.m, &args);
    // The arguments go in the order the portal's methods expect: parent window, title, options. An
    // empty parent is still sent, as an empty string.
    const char* parent = request.parentWindow.c_str();
    const char* title = request.title.c_str();
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title);
    Options options(args);
    // Must be the same token as in the path watched above, or the predicted handle would not match
    // the portal's Request.
    options.string("handle_token", token);
    options.boolean("modal", true);
    if (save && !request.suggestedName.empty()) options.string("current_name", request.suggestedName);
    if (!request.folder.empty()) options.bytes("current_folder", request.folder.string());
    if (!save) options.boolean("multiple", false);
    if (!request.filters.empty()) options.filters(request.filters);
    options.close(args);

    DBusPendingCall* pending = nullptr;
    // libdbus can return true and still leave `pending` null when the connection is already gone,
    // so both are checked.
    if (!dbus_connection_send_with_reply(bus.c, call.m, &pending, kCallTimeoutMs) || !pending)
        return FileChooserAnswer::unavailable("cannot call the portal");
    // Also tells who must release `pending`: while this is false each way out has to unref it, and
    // once true it has been released.
    bool replied = false;
    while (!waiting.answered) {
        if (stop.stop_requested()) {
            // Before the reply the Request is the one our token names: the
            // bus delivers our Close after our call, so it finds it.
            for (const auto& h : waiting.handles) closeRequest(bus.c, h);
            if (!replied) {
                dbus_pending_call_cancel(pending);
                dbus_pending_call_unref(pending);
            }
            return FileChooserAnswer::cancelled();
        }
        // Waits at most kWakeMs for traffic, so a stop request is noticed soon even on a silent
        // bus. A false return means the connection is lost: before the reply another backend may
        // ask, but after it a dialog may already have been shown, so the question ends as a
        // cancel.
        if (!dbus_connection_read_write_dispatch(bus.c, kWakeMs)) {
            if (!replied) dbus_pending_call_unref(pending);
            return replied ? FileChooserAnswer::cancelled()
                           : FileChooserAnswer::unavailable("the session bus went away");
        }
        // A call that runs out of time completes too: libdbus supplies an error reply after
        // kCallTimeoutMs, which the error branch below handles.
        if (!replied && dbus_pending_call_get_completed(pending)) {
            replied = true;
            Message reply(dbus_pending_call_steal_reply(pending));
            dbus_pending_call_unref(pending);
            if (!reply.m) return FileChooserAnswer::unavailable("no reply from the portal");
            if (dbus_set_error_from_message(&error.e, reply.m)) {
                // The portal is there but refused this question: a dialog
                // from another backend would still serve.
                return FileChooserAnswer::unavailable(
                    (meansNoPortal(error) ? "no file chooser portal: " : "the portal refused: ") + error.text());
            }
            // Points into the reply's memory, so it has to be copied into `handles` before `reply`
            // goes out of scope.
            const char* handle = nullptr;
            if (!dbus_message_get_args(reply.m, &error.e, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID))
                return FileChooserAnswer::unavailable("the portal's reply: " + error.text());
            // An older portal names a Request of its own choosing.
            if (handle != waiting.handles[0]) {
                waiting.handles.emplace_back(handle);
                if (!watchResponse(bus.c, handle, error)) return FileChooserAnswer::unavailable(error.text());
            }
        }
    }
    // The Response may be dispatched before the call's reply has been collected, in which case
    // `pending` is still ours.
    if (!replied) dbus_pending_call_unref(pending);
    return waiting.answer;
}

// The value of one hexadecimal digit in either case, or -1 for another character: 'b' and 'B' both
// give 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::filesystem::path> pathOfFileUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = rest.substr(slash);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Two digits must follow the percent sign. In "/a%2" it stands at index 2 and the size is
        // 4, so 2 + 2 >= 4 refuses it; "/a%20" has size 5 and passes.
        if (i + 2 >= rest.size()) return std::nullopt;
        const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
        // %00 is refused as well, because a zero byte would cut the path short wherever it is used
        // as a C string.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return std::filesystem::path(path);
}

PortalFileChooser::PortalFileChooser(MainQueue& queue, std::string busAddress)
    : queue_(queue.link()), busAddress_(std::move(busAddress)) {}

// The jthread then asks its worker to stop (closing an open dialog) and joins it.
PortalFileChooser::~PortalFileChooser() { state_->alive.store(false); }

// Returns without waiting for the dialog. The worker is given copies and the shared `State` but
// not `this`, so nothing it posts refers to the chooser itself.
void PortalFileChooser::choose(FileChooserRequest request, Done done) {
    if (state_->asking.load()) {
        // Posted, not called here, so `done` does not run inside the caller's own call to
        // `choose`.
        queue_.post([state = state_, done = std::move(done)] {
            if (state->alive.load()) done(FileChooserAnswer::cancelled());
        });
        return;
    }
    state_->asking.store(true);
    // `asking` is cleared only by the lambda a worker posts as its last step, so a worker found
    // here is finishing and the join is short. Assigning over a joinable jthread would also stop
    // and join it.
    if (worker_.joinable()) worker_.join();  // the last one has posted its answer
    // Shared by all choosers in the process, so no two questions use the same token until the
    // counter wraps.
    static std::atomic<unsigned> serial{0};
    const std::string address = busAddress_.empty() ? sessionBusAddress() : busAddress_;
    worker_ = std::jthread([queue = queue_, state = state_, address, request = std::move(request),
                            done = std::move(done), n = ++serial](std::stop_token stop) mutable {
        FileChooserAnswer answer = ask(stop, address, request, n);
        queue.post([state, done = std::move(done), answer = std::move(answer)]() mutable {
            // Cleared before `done` runs, so `done` may ask again at once, and cleared even when
            // the answer itself is dropped.
            state->asking.store(false);
            if (state->alive.load()) done(std::move(answer));
        });
    });
}

}  // namespace orvane::platform
