#pragma once
// Writes the autosave's two files off the window's thread, so that a disk
// slow to flush never holds a frame: `write` hands the texts over and
// returns; the newest texts replace any not yet begun. `wait` returns once
// everything handed over is on disk (quit waits for it).

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace trailwick::plan {

class AutosaveWriter {
 public:
    struct Files {
        std::filesystem::path plan, note;
        std::string planText, noteText;
    };
    /// `onWorker`: false writes in `write` itself (for tests that read the files right after).
    explicit AutosaveWriter(bool onWorker = true);
    /// Writes what is still pending, then stops the worker.
    ~AutosaveWriter();
    AutosaveWriter(const AutosaveWriter&) = delete;
    AutosaveWriter& operator=(const AutosaveWriter&) = delete;

    void write(Files files);
    /// Waits for every write handed over; what the last one said ("" when it was written).
    std::string wait();
    /// What the last finished write said; `failures` counts the writes that failed.
    std::string lastError() const;
    std::uint64_t failures() const;

 private:
    static std::string writeNow(const Files& files);
    void run(std::stop_token stop);

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Files> pending_;
    bool busy_ = false;
    std::string lastError_;
    std::uint64_t failures_ = 0;
    std::jthread worker_;  // last: stopped and joined before the rest goes
};

}  // namespace trailwick::plan
