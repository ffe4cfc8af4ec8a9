#pragma once
// A file dialog the test answers by hand: it keeps the question and its
// answer callback until `answer` is called, as the desktop's dialog keeps
// the window waiting on nothing.

#include <optional>
#include <string_view>

#include "Platform/FileChooser/FileChooser.h"

namespace plan_window_test {

class ScriptedFileChooser final : public orvane::platform::FileChooser {
 public:
    std::string_view name() const override { return "scripted"; }
    void choose(orvane::platform::FileChooserRequest request, Done done) override {
        question = std::move(request);
        done_ = std::move(done);
        ++asked;
    }
    bool isAsking() const override { return static_cast<bool>(done_); }
    void answer(orvane::platform::FileChooserAnswer a) {
        auto done = std::move(done_);
        done_ = nullptr;
        done(std::move(a));
    }

    std::optional<orvane::platform::FileChooserRequest> question;
    int asked = 0;

 private:
    Done done_;
};

}  // namespace plan_window_test
