#pragma once
// The one way a program writes a file. The new contents go to a temporary
// file beside the target and are renamed over it only when the whole output
// succeeded, so a failure (a full disk, an encoder that gives up, a damaged
// input found late) leaves the old file as it was.
//
// A path is refused when what stands there is not a regular file: a
// directory, a FIFO, a device, a socket, a symbolic link that leads nowhere
// or to one of these. A symbolic link to a regular file is followed, as
// editors do: the file it leads to gets the new contents and the link stays.
// A read-only file is refused too: whoever made it so meant it to stay.
//
// Typical use:
//   std::string reason;
//   auto out = OutputFile::open(path, reason);          // nothing: refused, with the reason
//   out->write(bytes) ...                               // false: errno says why
//   if (!out->commit(reason)) ...                       // the old file stays; the temporary is gone
// Destroying an output that was not committed removes its temporary.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::platform {

/// How a program's command line names standard output: "-" is standard
/// output where the program's help says so, a file named "-" elsewhere.
enum class Dash { isAFileName, isStandardOutput };

/// Why `path` cannot take an output ("it is a directory", "it is a FIFO",
/// "it is a character device", "it is read-only", "the folder F does not
/// exist", ...), or nothing when it can. For a check before long work; open()
/// checks again.
std::optional<std::string> whyNotWritable(const std::filesystem::path& path, Dash dash = Dash::isAFileName);

class OutputFile {
 public:
    /// Starts the output for `path`: a temporary file in the target's
    /// folder, created exclusively, with the permissions (and, where it may,
    /// the owner) of the file it will replace, or the umask's for a new one.
    /// Nothing, with the reason, when the path is refused or the temporary
    /// cannot be made.
    static std::optional<OutputFile> open(const std::filesystem::path& path, std::string& reason,
                                          Dash dash = Dash::isAFileName);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();

    /// Where the bytes go until commit(): the temporary file, or standard output.
    int descriptor() const { return fd_; }
    bool isStandardOutput() const { return target_.empty(); }
    /// The file that commit() replaces or creates (a symbolic link's target).
    const std::filesystem::path& target() const { return target_; }
    /// Whether commit() would replace the file open as `fd` (or, for
    /// standard output, whether standard output is that file).
    bool wouldReplace(int fd) const;

    /// All of `bytes`; false (errno set) otherwise.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view bytes);

    /// Puts the output in place: flushes it to disk when it replaces a file
    /// (so a crash leaves the old contents or the new, never neither),
    /// closes it and renames it over the target. Standard output is only
    /// checked. False, with the reason, when any of that fails; the target
    /// is then as it was and the temporary is removed.
    bool commit(std::string& reason);
    /// Gives the output up: the temporary is removed, the target untouched.
    void discard();

 private:
    OutputFile() = default;

    int fd_ = -1;
    std::filesystem::path target_;     // empty for standard output
    std::filesystem::path temporary_;  // removed unless committed
    bool replaces_ = false;            // a file stands at target_
    dev_t replacedDevice_ = 0;
    ino_t replacedInode_ = 0;
};

/// Writes `bytes` as the whole new contents of `path` through an OutputFile.
/// False, with the reason, when the path is refused or the write fails.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& reason,
                    Dash dash = Dash::isAFileName);
bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& reason,
                    Dash dash = Dash::isAFileName);

}  // namespace orvane::platform
