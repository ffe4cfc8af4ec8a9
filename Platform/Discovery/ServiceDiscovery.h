#pragma once
// DNS-based service discovery (RFC 6763) as the kit uses it: advertise one
// service instance (name, type, port, no TXT record, default domain) and
// browse for every instance of a type.
//
// Handlers run on the main queue given when the object is made. After
// cancel() (or destruction) none of them runs any more.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/MainQueue.h"

namespace orvane::platform {

/// What happened to an advertised service.
struct ServicePublicationEvent {
    enum class Kind {
        /// The instance is announced under `detail`, the name finally used: a
        /// name another device already had is replaced by the next free
        /// alternative ("Van" → "Van #2").
        registered,
        /// The service is no longer advertised; `detail` says why.
        failed,
    };
    Kind kind;
    std::string detail;
    bool operator==(const ServicePublicationEvent&) const = default;
};

/// One service instance seen by a browser. An instance heard on several
/// interfaces or protocols is one result.
struct ServiceBrowseResult {
    std::string name;
    std::string type;
    std::string domain;
    bool operator==(const ServiceBrowseResult&) const = default;
};

class ServicePublication {
 public:
    virtual ~ServicePublication() = default;
    /// Withdraws the service.
    virtual void cancel() = 0;
};

class ServiceBrowser {
 public:
    virtual ~ServiceBrowser() = default;
    virtual void cancel() = 0;
};

class ServiceDiscovery {
 public:
    using PublicationHandler = std::function<void(const ServicePublicationEvent& event)>;
    /// Receives the full current result set after every change, and once the
    /// first answers are in (possibly empty).
    using BrowseResultsHandler = std::function<void(const std::vector<ServiceBrowseResult>& results)>;

    virtual ~ServiceDiscovery() = default;

    /// Starts advertising `name` of `type` (e.g. "_orvane-sync._tcp") at `port`.
    /// Nothing, with `error` set to the service's own text, when discovery is
    /// not available at all (no daemon) or the name or type is malformed.
    virtual std::shared_ptr<ServicePublication> publish(const std::string& name, const std::string& type,
                                                        std::uint16_t port, MainQueue& queue,
                                                        PublicationHandler handler, std::string* error) = 0;

    /// Starts browsing for `type`. Nothing, with `error` set, when discovery
    /// is not available at all.
    virtual std::shared_ptr<ServiceBrowser> browse(const std::string& type, MainQueue& queue,
                                                   BrowseResultsHandler handler, std::string* error) = 0;
};

/// Discovery through the machine's Avahi daemon, reached over the D-Bus
/// system bus (DBUS_SYSTEM_BUS_ADDRESS picks another bus).
std::shared_ptr<ServiceDiscovery> makeAvahiServiceDiscovery();

}  // namespace orvane::platform
