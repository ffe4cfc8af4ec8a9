// ServiceDiscovery over the Avahi client library. Each publication and each
// browser owns a client on its own threaded poll; Avahi's callbacks run on
// that thread with the poll locked, and everything they report is handed to
// the main queue. Calls from the main thread take the poll lock.
//
// [SECTION] Shared client plumbing
// [SECTION] Publication
// [SECTION] Browser
// [SECTION] Factory

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "Platform/Discovery/ServiceDiscovery.h"

namespace orvane::platform {

namespace {

// ============================================================================
// [SECTION] Shared client plumbing
// ============================================================================

/// A threaded poll with one client on it, torn down in the order Avahi needs.
class AvahiSession {
 public:
    AvahiSession() = default;
    // The session owns raw Avahi handles that close() frees, so a copy would free them a second
    // time.
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;
    ~AvahiSession() { close(); }

    /// Connects; `callback` may already run inside this call, on this thread.
    bool open(AvahiClientCallback callback, void* userdata, std::string* error) {
        poll_ = avahi_threaded_poll_new();
        if (poll_ == nullptr) {
            if (error) *error = avahi_strerror(AVAHI_ERR_NO_MEMORY);
            return false;
        }
        int code = 0;
        // The client is made before the poll thread starts, so no lock is needed here. client_ is
        // still null while the callback runs inside this call, which is why callbacks must use the
        // client they are handed. Without AVAHI_CLIENT_NO_FAIL in the flags, a daemon that is not
        // running makes this return null, with the reason in `code`.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AVAHI_CLIENT_IGNORE_USER_CONFIG, callback, userdata,
                                   &code);
        if (client_ == nullptr) {
            if (error) *error = avahi_strerror(code);
            avahi_threaded_poll_free(poll_);
            poll_ = nullptr;
            return false;
        }
        if (avahi_threaded_poll_start(poll_) < 0) {
            if (error) *error = avahi_strerror(AVAHI_ERR_FAILURE);
            // running_ is still false, so close() skips stopping the thread and frees only the
            // client and the poll.
            close();
            return false;
        }
        running_ = true;
        return true;
    }

    // Locks only while the poll thread runs. Before open() and after close() there is no other
    // thread to keep out and poll_ may be null, so lock() and unlock() then do nothing.
    void lock() {
        if (running_) avahi_threaded_poll_lock(poll_);
    }
    void unlock() {
        if (running_) avahi_threaded_poll_unlock(poll_);
    }

    // Stopping waits for the poll thread to end, so this must not be called from that thread or
    // with the poll lock held. The client goes before the poll because its watches and timers live
    // on the poll. Cleared members make a second call do nothing, as when the destructor follows
    // an explicit close.
    void close() {
        if (running_) avahi_threaded_poll_stop(poll_);
        running_ = false;
        if (client_) avahi_client_free(client_);
        client_ = nullptr;
        if (poll_) avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
    }

 private:
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    bool running_ = false;
};

/// Hands jobs to the main queue until cancelled; a job already queued when
/// cancel() comes checks again and does nothing.
class MainQueueOutlet : public std::enable_shared_from_this<MainQueueOutlet> {
 public:
    explicit MainQueueOutlet(MainQueue& queue) : queue_(queue) {}

    void post(std::function<void()> job) {
        // The mutex is held across queue_.post, so once cancel() returns no further job can enter
        // the queue. The queued job takes the same non-recursive mutex, so the queue must not run
        // it inside post().
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        queue_.post([self = shared_from_this(), job = std::move(job)] {
            // The check releases the mutex before job() runs, so a handler may itself call
            // cancel() without deadlocking. Capturing `self` keeps the outlet alive for jobs that
            // run after their publication or browser is gone.
            if (!self->cancelled()) job();
        });
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    bool cancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

 private:
    // Held by reference: the queue must outlive each publication or browser that posts to it.
    MainQueue& queue_;
    mutable std::mutex mutex_;
    bool cancelled_ = false;
};

// ============================================================================
// [SECTION] Publication
// ============================================================================

class AvahiPublication final : public ServicePublication {
 public:
    AvahiPublication(std::string name, std::string type, std::uint16_t port, MainQueue& queue,
                     ServiceDiscovery::PublicationHandler handler)
        : name_(std::move(name)),
          type_(std::move(type)),
          port_(port),
          outlet_(std::make_shared<MainQueueOutlet>(queue)),
          handler_(std::make_shared<ServiceDiscovery::PublicationHandler>(std::move(handler))) {}

    ~AvahiPublication() override { cancel(); }

    // Returns false only when the session cannot be set up. A service that cannot be added is
    // reported to the handler as `failed`, even when that happens inside this call, so a true
    // result does not yet mean the name is announced.
    bool open(std::string* error) { return session_.open(&AvahiPublication::onClient, this, error); }

    // With the poll lock held no Avahi callback is running, so the outlet is shut and the group
    // freed between callbacks. Events already queued find the outlet cancelled and do nothing. The
    // lock is released before close(), which waits for the poll thread and would otherwise
    // deadlock with it.
    void cancel() override {
        if (cancelled_) return;
        cancelled_ = true;
        session_.lock();
        outlet_->cancel();
        if (group_) avahi_entry_group_free(group_);
        group_ = nullptr;
        session_.unlock();
        session_.close();
    }

 private:
    static void onClient(AvahiClient* client, AvahiClientState state, void* userdata) {
        auto* self = static_cast<AvahiPublication*>(userdata);
        switch (state) {
            case AVAHI_CLIENT_S_RUNNING:
                // This state can come again after the host name was renegotiated. addService()
                // then reuses the group, and the handler gets another `registered` once the group
                // is established.
                self->addService(client);
                break;
            case AVAHI_CLIENT_S_COLLISION:
            case AVAHI_CLIENT_S_REGISTERING:
                // The host name itself is being (re)negotiated; the service is
                // announced again once the daemon runs.
                if (self->group_) avahi_entry_group_reset(self->group_);
                break;
            case AVAHI_CLIENT_FAILURE:
                self->report({ServicePublicationEvent::Kind::failed, avahi_strerror(avahi_client_errno(client))});
                break;
            // Avahi enters this state only for clients made with AVAHI_CLIENT_NO_FAIL, which
            // open() does not pass.
            case AVAHI_CLIENT_CONNECTING:
                break;
        }
    }

    static void onGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
        auto* self = static_cast<AvahiPublication*>(userdata);
        switch (state) {
            case AVAHI_ENTRY_GROUP_ESTABLISHED:
                // Sends a copy of the name as it stands now, after any replacement, so the main
                // thread does not have to read name_, which belongs to the poll thread.
                self->report({ServicePublicationEvent::Kind::registered, self->name_});
                break;
            case AVAHI_ENTRY_GROUP_COLLISION:
                // Someone else on the network holds the name: take the next alternative.
                self->takeAlternativeName();
                // A collision with another host shows up here, after the commit, so the whole
                // group is reset and committed again under the new name. A collision within the
                // local daemon is returned directly by the add call in addService().
                self->addService(avahi_entry_group_get_client(group));
                break;
            case AVAHI_ENTRY_GROUP_FAILURE:
                self->report({ServicePublicationEvent::Kind::failed,
                              avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)))});
                break;
            case AVAHI_ENTRY_GROUP_UNCOMMITED:
            case AVAHI_ENTRY_GROUP_REGISTERING:
                break;
        }
    }

    // Each call moves on from the current name, not the original one: "Van" becomes "Van #2", and
    // if that is taken too, "Van #3".
    void takeAlternativeName() {
        char* next = avahi_alternative_service_name(name_.c_str());
        name_ = next;
        // The string comes from Avahi's allocator and must go back through avahi_free, after name_
        // has taken its copy.
        avahi_free(next);
    }

    // Runs on the poll thread, or inside open() before the thread starts.
    void addService(AvahiClient* client) {
        if (group_ == nullptr) {
            group_ = avahi_entry_group_new(client, &AvahiPublication::onGroup, this);
            if (group_ == nullptr) {
                report({ServicePublicationEvent::Kind::failed, avahi_strerror(avahi_client_errno(client))});
                return;
            }
        }
        // Empties the group before adding, so a repeated call after a collision or a renegotiated
        // host name does not leave the earlier entry beside the new one.
        avahi_entry_group_reset(group_);
        for (;;) {
            // The null domain and host select the daemon's defaults, and the last null ends the
            // empty list of TXT strings. The port is given in host byte order.
            int rc = avahi_entry_group_add_service(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                   static_cast<AvahiPublishFlags>(0), name_.c_str(), type_.c_str(),
                                                   nullptr, nullptr, port_, nullptr);
            if (rc == AVAHI_ERR_COLLISION) {
                // Taken by a service of this very daemon.
                takeAlternativeName();
                continue;
            }
            // `rc` ends up holding the error of whichever step failed, since the commit is skipped
            // when the add fails. Success is not reported here: it arrives later through
            // onGroup().
            if (rc < 0 || (rc = avahi_entry_group_commit(group_)) < 0) {
                report({ServicePublicationEvent::Kind::failed, avahi_strerror(rc)});
            }
            return;
        }
    }

    void report(ServicePublicationEvent event) {
        outlet_->post([handler = handler_, event] {
            // An empty std::function throws when called, so a publication made without a handler
            // drops its events here.
            if (*handler) (*handler)(event);
        });
    }

    std::string name_;  // poll thread (or before it starts)
    const std::string type_;
    const std::uint16_t port_;
    std::shared_ptr<MainQueueOutlet> outlet_;
    // Shared with the queued jobs, so the function stays alive while it runs even if it destroys
    // this publication.
    std::shared_ptr<ServiceDiscovery::PublicationHandler> handler_;
    AvahiEntryGroup* group_ = nullptr;
    bool cancelled_ = false;  // main thread
    AvahiSession session_;    // declared last: closed before the rest goes
};

// ============================================================================
// [SECTION] Browser
// ============================================================================

class AvahiBrowser final : public ServiceBrowser {
 public:
    AvahiBrowser(std::string type, MainQueue& queue, ServiceDiscovery::BrowseResultsHandler handler)
        : type_(std::move(type)),
          outlet_(std::make_shared<MainQueueOutlet>(queue)),
          handler_(std::make_shared<ServiceDiscovery::BrowseResultsHandler>(std::move(handler))) {}

    ~AvahiBrowser() override { cancel(); }

    bool open(std::string* error) {
        if (!session_.open(&AvahiBrowser::onClient, this, error)) return false;
        session_.lock();
        // onClient() may already have run inside session_.open() and has no return value to carry
        // a failure, so it leaves the text in openError_. The poll thread is running by now, hence
        // the lock around the copy.
        const std::string failed = openError_;
        session_.unlock();
        if (!failed.empty()) {
            if (error) *error = failed;
            session_.close();
            return false;
        }
        return true;
    }

    // Follows the same order as AvahiPublication::cancel(). After an open() that failed through
    // openError_, browser_ is null and the session already closed, so only the outlet is left to
    // cancel.
    void cancel() override {
        if (cancelled_) return;
        cancelled_ = true;
        session_.lock();
        outlet_->cancel();
        if (browser_) avahi_service_browser_free(browser_);
        browser_ = nullptr;
        session_.unlock();
        session_.close();
    }

 private:
    // An instance as Avahi reports it: once per interface and protocol.
    using Sighting = std::tuple<AvahiIfIndex, AvahiProtocol, std::string, std::string, std::string>;

    static void onClient(AvahiClient* client, AvahiClientState state, void* userdata) {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        // The running state can be reported more than once. The check on browser_ keeps the first
        // browser, since a second would deliver the same instances again.
        if (state != AVAHI_CLIENT_S_RUNNING || self->browser_ != nullptr) return;
        self->browser_ =
            avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, self->type_.c_str(), nullptr,
                                      static_cast<AvahiLookupFlags>(0), &AvahiBrowser::onBrowse, self);
        if (self->browser_ == nullptr) self->openError_ = avahi_strerror(avahi_client_errno(client));
    }

    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                         const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
                         void* userdata) {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        switch (event) {
            case AVAHI_BROWSER_NEW:
                // The strings belong to Avahi and last only for this callback, so the set stores
                // copies. `name` is read only for NEW and REMOVE, because the other events concern
                // no single instance.
                self->sightings_.insert({interface, protocol, name, type, domain});
                self->report();
                break;
            case AVAHI_BROWSER_REMOVE:
                self->sightings_.erase({interface, protocol, name, type, domain});
                self->report();
                break;
            case AVAHI_BROWSER_ALL_FOR_NOW:
                // The first answers are in. Reporting here tells the handler so even when nothing
                // was found, with an empty list.
                self->report();
                break;
            case AVAHI_BROWSER_CACHE_EXHAUSTED:
            case AVAHI_BROWSER_FAILURE:
                break;
        }
    }

    // Posts the whole list each time, not the difference. If "Van" is heard on one interface over
    // IPv4 and IPv6, there are two sightings but one result. When the IPv4 one is removed, the
    // other still yields "Van", and the handler gets the same list again. The set also orders
    // results by name, type and domain, whatever order they arrived in.
    void report() {
        std::set<std::tuple<std::string, std::string, std::string>> distinct;
        for (const auto& [i, p, name, type, domain] : sightings_) distinct.insert({name, type, domain});
        std::vector<ServiceBrowseResult> results;
        for (const auto& [name, type, domain] : distinct) results.push_back({name, type, domain});
        // The job owns its list, so the main thread does not touch sightings_, which the poll
        // thread goes on changing.
        outlet_->post([handler = handler_, results = std::move(results)] {
            if (*handler) (*handler)(results);
        });
    }

    const std::string type_;
    std::shared_ptr<MainQueueOutlet> outlet_;
    std::shared_ptr<ServiceDiscovery::BrowseResultsHandler> handler_;
    AvahiServiceBrowser* browser_ = nullptr;  // poll thread
    std::set<Sighting> sightings_;            // poll thread
    std::string openError_;                   // poll thread, read under its lock
    bool cancelled_ = false;
    AvahiSession session_;
};

// ============================================================================
// [SECTION] Factory
// ============================================================================

class AvahiServiceDiscovery final : public ServiceDiscovery {
 public:
    std::shared_ptr<ServicePublication> publish(const std::string& name, const std::string& type, std::uint16_t port,
                                                MainQueue& queue, PublicationHandler handler,
                                                std::string* error) override {
        // Checked before any client is made, so a malformed name gives an error at once instead of
        // a later `failed` event. Avahi accepts UTF-8 names of 1 to 63 bytes.
        if (!avahi_is_valid_service_name(name.c_str())) {
            if (error) *error = avahi_strerror(AVAHI_ERR_INVALID_SERVICE_NAME);
            return nullptr;
        }
        if (!avahi_is_valid_service_type_strict(type.c_str())) {
            if (error) *error = avahi_strerror(AVAHI_ERR_INVALID_SERVICE_TYPE);
            return nullptr;
        }
        // Each publication brings its own client and poll thread, so cancelling one leaves the
        // others running.
        auto publication = std::make_shared<AvahiPublication>(name, type, port, queue, std::move(handler));
        if (!publication->open(error)) return nullptr;
        return publication;
    }

    std::shared_ptr<ServiceBrowser> browse(const std::string& type, MainQueue& queue, BrowseResultsHandler handler,
                                           std::string* error) override {
        if (!avahi_is_valid_service_type_strict(type.c_str())) {
            if (error) *error = avahi_strerror(AVAHI_ERR_INVALID_SERVICE_TYPE);
            return nullptr;
        }
        auto browser = std::make_shared<AvahiBrowser>(type, queue, std::move(handler));
        if (!browser->open(error)) return nullptr;
        return browser;
    }
};

}  // namespace

// The factory object has no state, and what it hands out does not refer back to it, so
// publications and browsers may outlive it.
std::shared_ptr<ServiceDiscovery> makeAvahiServiceDiscovery() { return std::make_shared<AvahiServiceDiscovery>(); }

}  // namespace orvane::platform
