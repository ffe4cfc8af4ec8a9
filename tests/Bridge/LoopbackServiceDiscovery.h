#pragma once
// A stand-in discovery for tests and benchmarks of the bridge's TCP side on
// machines where no Avahi daemon can run: every publication is registered at
// once under its own name, and browsers list the publications of the same
// object. The Avahi backend itself is tested against a real daemon.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Discovery/ServiceDiscovery.h"

namespace orvane::testing {

class LoopbackServiceDiscovery final : public platform::ServiceDiscovery,
                                       public std::enable_shared_from_this<LoopbackServiceDiscovery> {
 public:
    std::shared_ptr<platform::ServicePublication> publish(const std::string& name, const std::string& type,
                                                          std::uint16_t, platform::MainQueue& queue,
                                                          PublicationHandler handler, std::string*) override {
        auto publication = std::make_shared<Publication>(*this, platform::ServiceBrowseResult{name, type, "local"});
        published_.push_back(publication->result);
        queue.post([publication, handler, name] {
            if (!publication->cancelled) handler({platform::ServicePublicationEvent::Kind::registered, name});
        });
        return publication;
    }

    std::shared_ptr<platform::ServiceBrowser> browse(const std::string& type, platform::MainQueue& queue,
                                                     BrowseResultsHandler handler, std::string*) override {
        auto browser = std::make_shared<Browser>();
        std::vector<platform::ServiceBrowseResult> found;
        for (const auto& r : published_) {
            if (r.type == type) found.push_back(r);
        }
        queue.post([browser, handler, found] {
            if (!browser->cancelled) handler(found);
        });
        return browser;
    }

 private:
    struct Publication final : platform::ServicePublication {
        Publication(LoopbackServiceDiscovery& owner, platform::ServiceBrowseResult result)
            : owner(owner), result(std::move(result)) {}
        void cancel() override {
            if (cancelled) return;
            cancelled = true;
            auto& list = owner.published_;
            list.erase(std::find(list.begin(), list.end(), result));
        }
        LoopbackServiceDiscovery& owner;
        platform::ServiceBrowseResult result;
        bool cancelled = false;
    };
    struct Browser final : platform::ServiceBrowser {
        void cancel() override { cancelled = true; }
        bool cancelled = false;
    };

    std::vector<platform::ServiceBrowseResult> published_;
};

}  // namespace orvane::testing
