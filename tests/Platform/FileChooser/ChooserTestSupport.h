#pragma once
// What the file chooser tests share: a temporary folder of their own, a main
// queue drained until the answer arrives, and a stand-in for zenity.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooser.h"

namespace file_chooser_test {

class TemporaryFolder {
 public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "chooser-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

 private:
    std::filesystem::path path_;
};

/// The answer a chooser gives, caught on the queue.
struct Answer {
    std::optional<orvane::platform::FileChooserAnswer> value;
    orvane::platform::FileChooser::Done done() {
        return [this](orvane::platform::FileChooserAnswer a) { value = std::move(a); };
    }
    /// Drains `queue` until the answer is there (a hang guard, not a deadline under test).
    bool await(orvane::platform::MainQueue& queue) {
        return queue.runUntil([this] { return value.has_value(); }, std::chrono::seconds(60));
    }
};

/// A program that stands in for zenity: it writes its arguments, one a line,
/// to `args.txt`, waits for a line on the FIFO `go` when one exists, prints
/// `answer.txt` and exits with the status in `status.txt`.
inline std::filesystem::path writeZenityStandIn(const std::filesystem::path& folder, const std::string& answer,
                                                int status, bool waitForGo = false) {
    const auto script = folder / "zenity";
    std::ofstream(script) << "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "printf '%s\\n' \"$@\" > \"$dir/args.txt\"\n"
                             "if [ -p \"$dir/go\" ]; then read line < \"$dir/go\"; fi\n"
                             "cat \"$dir/answer.txt\"\n"
                             "exit $(cat \"$dir/status.txt\")\n";
    ::chmod(script.c_str(), 0755);
    std::ofstream(folder / "answer.txt") << answer;
    std::ofstream(folder / "status.txt") << status;
    if (waitForGo) ::mkfifo((folder / "go").c_str(), 0600);
    return script;
}

}  // namespace file_chooser_test
