/*
 * Plays the portal's side of the file chooser conversation over D-Bus on its own thread, while the
 * test steers it from another. The constructor connects, takes the portal's name and installs the
 * message filter before the loop starts; the loop then alternates between sending queued responses
 * and dispatching incoming calls. A call is answered at once with a Request path and recorded,
 * which wakes a waiting test. The recorded calls, closes, queued responses and stop flag are
 * shared under one mutex. Responses go to the latest call's path, so a test waits for the call
 * before it responds.
 */
#include "FakeFileChooserPortal.h"

#include <dbus/dbus.h>

#include <chrono>

namespace file_chooser_test {

namespace {

// Waits normally end by notification, so this length costs nothing unless something hangs.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Anything but a string gives empty text. The iterator is not advanced, so callers step on
// themselves, and the text is copied because libdbus owns the original.
std::string stringArg(DBusMessageIter& it) {
    const char* s = "";
    if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&it, &s);
    return s;
}

// The options are a dictionary of string keys to variants, so each value sits one level deeper
// than its entry. Keys that are not looked for are passed over.
void readOptions(DBusMessageIter& args, FakeFileChooserPortal::Call& call, std::string& token) {
    DBusMessageIter dict;
    dbus_message_iter_recurse(&args, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, v;
        dbus_message_iter_recurse(&dict, &entry);
        const std::string key = stringArg(entry);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &v);
        if (key == "handle_token") token = stringArg(v);
        if (key == "current_name") call.currentName = stringArg(v);
        if (key == "current_folder" && dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_ARRAY) {
            DBusMessageIter bytes;
            dbus_message_iter_recurse(&v, &bytes);
            const char* data = nullptr;
            int n = 0;
            dbus_message_iter_get_fixed_array(&bytes, &data, &n);
            // The folder travels as bytes, usually with a closing zero that must not end up in the
            // text: "/home/a" arrives as 8 bytes and 7 are kept. Testing n first avoids reading
            // before the start of an empty array.
            call.currentFolder.assign(data, n > 0 && data[n - 1] == '\0' ? n - 1 : n);
        }
        if (key == "filters" && dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_ARRAY) {
            DBusMessageIter list;
            dbus_message_iter_recurse(&v, &list);
            for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list)) {
                DBusMessageIter filter;
                dbus_message_iter_recurse(&list, &filter);
                // A filter is a structure whose first field is its name; the patterns after it are
                // not kept.
                call.filterNames.push_back(stringArg(filter));
            }
        }
    }
}

}  // namespace

FakeFileChooserPortal::FakeFileChooserPortal(const std::string& busAddress) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(busAddress.c_str(), &error);
    // The order matters: a connection must be registered before it can ask for a name, and the
    // chain stops at the first failure. Without queueing, a name already owned is a failure at
    // once instead of a place in line.
    if (connection_ && dbus_bus_register(connection_, &error) &&
        dbus_bus_request_name(connection_, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        // Installed before the thread starts, so no call can be dispatched without it. The cast is
        // needed because the handler returns a plain int, which keeps the libdbus headers out of
        // the class's header.
        dbus_connection_add_filter(
            connection_,
            [](DBusConnection* c, DBusMessage* m, void* self) {
                return static_cast<DBusHandlerResult>(onMessage(c, m, self));
            },
            this, nullptr);
        ready_ = true;
        thread_ = std::thread([this] { run(); });
    } else {
        // A refused name need not set an error, hence the fallback text.
        problem_ = error.message ? error.message : "cannot own the portal's name";
    }
    dbus_error_free(&error);
}

FakeFileChooserPortal::~FakeFileChooserPortal() {
    {
        // The lock is released before the join, because the loop needs the same mutex to see the
        // flag. Only after the join may the connection be closed, as the loop uses it until it
        // returns.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    if (connection_) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

void FakeFileChooserPortal::run() {
    for (;;) {
        std::vector<std::pair<std::uint32_t, std::vector<std::string>>> send;
        std::string handle;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            // Swapping empties the queue under the lock, so the messages can be built and sent
            // without holding it.
            send.swap(toSend_);
            if (!calls_.empty()) handle = calls_.back().handle;
        }
        for (auto& [response, uris] : send) {
            DBusMessage* signal = dbus_message_new_signal(handle.c_str(), "org.freedesktop.portal.Request", "Response");
            DBusMessageIter args, dict, entry, variant, list;
            dbus_message_iter_init_append(signal, &args);
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response);
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
            // A response without files, such as a cancel, still carries the dictionary, only
            // empty, because the signal's signature requires it.
            if (!uris.empty()) {
                const char* key = "uris";
                dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
                dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
                dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
                for (const auto& u : uris) {
                    const char* s = u.c_str();
                    dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &s);
                }
                // Containers are closed from the inside out, each against the one it was opened
                // in.
                dbus_message_iter_close_container(&variant, &list);
                dbus_message_iter_close_container(&entry, &variant);
                dbus_message_iter_close_container(&dict, &entry);
            }
            dbus_message_iter_close_container(&args, &dict);
            dbus_connection_send(connection_, signal, nullptr);
            dbus_message_unref(signal);
        }
        // Waits at most 20 ms for traffic, which bounds how long a queued response or the stop
        // flag goes unnoticed. It also writes out the signals queued above.
        dbus_connection_read_write_dispatch(connection_, 20);
    }
}

int FakeFileChooserPortal::onMessage(DBusConnection* c, void* raw, void* self) {
    auto* portal = static_cast<FakeFileChooserPortal*>(self);
    auto* message = static_cast<DBusMessage*>(raw);
    if (dbus_message_is_method_call(message, "org.freedesktop.portal.Request", "Close")) {
        std::lock_guard lock(portal->mutex_);
        portal->closed_.emplace_back(dbus_message_get_path(message));
        portal->changed_.notify_all();
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    const bool open = dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile");
    const bool save = dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "SaveFile");
    // Everything else is left to the library's default handling.
    if (!open && !save) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    Call call;
    call.method = open ? "OpenFile" : "SaveFile";
    DBusMessageIter args;
    std::string token;
    if (dbus_message_iter_init(message, &args)) {
        call.parentWindow = stringArg(args);
        dbus_message_iter_next(&args);
        call.title = stringArg(args);
        dbus_message_iter_next(&args);
        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) readOptions(args, call, token);
    }
    std::string sender = dbus_message_get_sender(message);
    // Builds the path the portal's convention lets a caller predict, so that it can listen before
    // it calls: sender ":1.42" with token "abc" ends in "1_42/abc".
    sender.erase(0, 1);
    for (char& ch : sender)
        if (ch == '.') ch = '_';
    call.handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + (token.empty() ? "t" : token);
    DBusMessage* reply = dbus_message_new_method_return(message);
    const char* handle = call.handle.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
    // The reply is queued before the call is recorded. A test woken by the record can then respond
    // at once, and the Response still follows the reply.
    dbus_connection_send(c, reply, nullptr);
    dbus_message_unref(reply);
    std::lock_guard lock(portal->mutex_);
    // Moved only now, because the handle pointer used for the reply points into this call.
    portal->calls_.push_back(std::move(call));
    portal->changed_.notify_all();
    return DBUS_HANDLER_RESULT_HANDLED;
}

bool FakeFileChooserPortal::waitForCalls(std::size_t n) {
    std::unique_lock lock(mutex_);
    // Calls that came before the wait count too, as the condition is checked first.
    return changed_.wait_for(lock, kHangGuard, [&] { return calls_.size() >= n; });
}

FakeFileChooserPortal::Call FakeFileChooserPortal::call(std::size_t i) {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, since the list may grow on the other thread. An index
    // not yet recorded throws.
    return calls_.at(i);
}

void FakeFileChooserPortal::respond(std::uint32_t response, std::vector<std::string> uris) {
    std::lock_guard lock(mutex_);
    // Only queues; the loop's thread does the sending on its next round.
    toSend_.emplace_back(response, std::move(uris));
}

bool FakeFileChooserPortal::waitForClose() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangGuard, [&] {
        // Closing an earlier call's Request does not count; the last one closed must be the latest
        // call's.
        return !calls_.empty() && !closed_.empty() && closed_.back() == calls_.back().handle;
    });
}

}  // namespace file_chooser_test
