#pragma once
// What may stand at a path a program is told to write, made in a folder of
// the test's own, and what must be true of it afterwards: a regular file is
// replaced (keeping its permissions), a new one is made, a symbolic link to a
// file keeps being a link, and anything else is refused and left exactly as
// it was. Shared by the tests of the output helper and of every program that
// writes a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace orvane::testing {

enum class OutputTarget {
    regularFile,
    absent,
    directory,
    fifo,
    readOnlyFile,
    deviceNode,
    symlinkToFile,
    danglingSymlink,
    dash,
};

inline const char* outputTargetName(OutputTarget target) {
    switch (target) {
        case OutputTarget::regularFile:
            return "RegularFile";
        case OutputTarget::absent:
            return "Absent";
        case OutputTarget::directory:
            return "Directory";
        case OutputTarget::fifo:
            return "Fifo";
        case OutputTarget::readOnlyFile:
            return "ReadOnlyFile";
        case OutputTarget::deviceNode:
            return "DeviceNode";
        case OutputTarget::symlinkToFile:
            return "SymlinkToFile";
        case OutputTarget::danglingSymlink:
            return "DanglingSymlink";
        case OutputTarget::dash:
            return "Dash";
    }
    return "?";
}

inline void PrintTo(OutputTarget target, std::ostream* out) { *out << outputTargetName(target); }

inline constexpr OutputTarget kAllOutputTargets[] = {
    OutputTarget::regularFile,   OutputTarget::absent,          OutputTarget::directory,
    OutputTarget::fifo,          OutputTarget::readOnlyFile,    OutputTarget::deviceNode,
    OutputTarget::symlinkToFile, OutputTarget::danglingSymlink, OutputTarget::dash,
};

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// One target, set up at `folder / name` (the link's file beside it), and
/// the checks of what became of it.
class OutputTargetSite {
 public:
    static constexpr const char* kOldBytes = "the old contents";

    OutputTargetSite(OutputTarget target, std::filesystem::path folder, const std::string& name)
        : target_(target), folder_(std::move(folder)), path_(folder_ / name), linked_(folder_ / ("linked-" + name)) {}
    ~OutputTargetSite() {
        // The drain ends when the last writer goes.
        if (holder_ >= 0) ::close(holder_);
        if (drain_.joinable()) drain_.join();
        if (reader_ >= 0) ::close(reader_);
    }

    /// Makes the target; false (with a GTest skip message in `why`) when
    /// this machine cannot make it: a device node needs root.
    bool make(std::string& why) {
        namespace fs = std::filesystem;
        fs::create_directories(folder_);
        switch (target_) {
            case OutputTarget::regularFile:
                std::ofstream(path_, std::ios::binary) << kOldBytes;
                ::chmod(path_.c_str(), 0640);
                break;
            case OutputTarget::absent:
            case OutputTarget::dash:
                break;
            case OutputTarget::directory:
                fs::create_directory(path_);
                break;
            case OutputTarget::fifo: {
                if (::mkfifo(path_.c_str(), 0600) != 0) return failed("mkfifo", why);
                // A reader, so that a program that opens the FIFO does not
                // block, and a writer of our own, so the drain sees the end
                // only when we close it: whatever a program writes is counted.
                reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                holder_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (reader_ < 0 || holder_ < 0) return failed("open the FIFO", why);
                ::fcntl(reader_, F_SETFL, 0);
                drain_ = std::thread([this] {
                    char chunk[65536];
                    for (ssize_t n; (n = ::read(reader_, chunk, sizeof chunk)) > 0;)
                        drained_ += static_cast<std::size_t>(n);
                });
                break;
            }
            case OutputTarget::readOnlyFile:
                std::ofstream(path_, std::ios::binary) << kOldBytes;
                ::chmod(path_.c_str(), 0444);
                break;
            case OutputTarget::deviceNode:
                if (::geteuid() != 0) {
                    why = "making a device node (mknod) needs root";
                    return false;
                }
                // The null device's numbers: what a program writes there is lost, never harmful.
                if (::mknod(path_.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return failed("mknod", why);
                break;
            case OutputTarget::symlinkToFile:
                std::ofstream(linked_, std::ios::binary) << kOldBytes;
                ::chmod(linked_.c_str(), 0640);
                fs::create_symlink(linked_.filename(), path_);
                break;
            case OutputTarget::danglingSymlink:
                fs::create_symlink("nowhere", path_);
                break;
        }
        before_ = listing();
        return true;
    }

    /// The path to give the program: "-" for the dash row.
    std::string argument() const { return target_ == OutputTarget::dash ? "-" : path_.string(); }
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }
    /// Whether the program is expected to write (a file, or standard output).
    bool accepts(bool dashIsStandardOutput) const {
        switch (target_) {
            case OutputTarget::regularFile:
            case OutputTarget::absent:
            case OutputTarget::symlinkToFile:
                return true;
            case OutputTarget::dash:
                return dashIsStandardOutput;
            default:
                return false;
        }
    }
    /// Words the refusal must hold.
    std::string refusal() const {
        switch (target_) {
            case OutputTarget::directory:
                return "it is a directory";
            case OutputTarget::fifo:
                return "it is a FIFO";
            case OutputTarget::readOnlyFile:
                return "it is read-only";
            case OutputTarget::deviceNode:
                return "it is a character device";
            case OutputTarget::danglingSymlink:
                return "it is a symbolic link that leads nowhere";
            default:
                return "";
        }
    }

    /// After a program ran: what stands at the path is as the target's row
    /// says, and no temporary file was left in the folder. `standardOutput`
    /// is what the program printed (its output, for the dash row).
    /// `alsoMade` names the further files a writer that fills a folder makes
    /// when it may write.
    void expectAfterwards(bool dashIsStandardOutput, const std::string& standardOutput, const std::string& row,
                          const std::set<std::string>& alsoMade = {}) {
        namespace fs = std::filesystem;
        struct stat info {};
        const bool exists = ::lstat(path_.c_str(), &info) == 0;
        switch (target_) {
            case OutputTarget::regularFile:
                ASSERT_TRUE(exists && S_ISREG(info.st_mode)) << row;
                EXPECT_NE(readWholeFile(path_), kOldBytes) << row << ": replaced";
                EXPECT_GT(info.st_size, 0) << row;
                EXPECT_EQ(info.st_mode & 07777, 0640u) << row << ": the permissions stay";
                break;
            case OutputTarget::absent:
                ASSERT_TRUE(exists && S_ISREG(info.st_mode)) << row;
                EXPECT_GT(info.st_size, 0) << row;
                break;
            case OutputTarget::directory:
                ASSERT_TRUE(exists && S_ISDIR(info.st_mode)) << row;
                EXPECT_TRUE(fs::is_empty(path_)) << row;
                break;
            case OutputTarget::fifo:
                ASSERT_TRUE(exists && S_ISFIFO(info.st_mode)) << row;
                ::close(std::exchange(holder_, -1));
                drain_.join();
                EXPECT_EQ(drained_, 0u) << row << ": nothing was written into the FIFO";
                break;
            case OutputTarget::readOnlyFile:
                ASSERT_TRUE(exists && S_ISREG(info.st_mode)) << row;
                EXPECT_EQ(readWholeFile(path_), kOldBytes) << row;
                EXPECT_EQ(info.st_mode & 07777, 0444u) << row;
                break;
            case OutputTarget::deviceNode:
                ASSERT_TRUE(exists && S_ISCHR(info.st_mode)) << row << ": the node is still there";
                EXPECT_EQ(info.st_rdev, ::makedev(1, 3)) << row;
                break;
            case OutputTarget::symlinkToFile:
                ASSERT_TRUE(exists && S_ISLNK(info.st_mode)) << row << ": the link stays a link";
                EXPECT_NE(readWholeFile(linked_), kOldBytes) << row << ": the file it leads to is replaced";
                EXPECT_EQ(fs::status(linked_).permissions(), fs::perms(0640)) << row;
                break;
            case OutputTarget::danglingSymlink:
                ASSERT_TRUE(exists && S_ISLNK(info.st_mode)) << row;
                EXPECT_FALSE(fs::exists(folder_ / "nowhere")) << row;
                break;
            case OutputTarget::dash:
                EXPECT_FALSE(fs::exists(folder_ / "-")) << row << ": no file named '-'";
                if (dashIsStandardOutput) {
                    EXPECT_FALSE(standardOutput.empty()) << row;
                }
                break;
        }
        // Nothing else appeared: no temporary left behind, no stray file.
        std::set<std::string> expected = before_;
        if (target_ == OutputTarget::absent) expected.insert(path_.filename().string());
        if (accepts(dashIsStandardOutput)) expected.insert(alsoMade.begin(), alsoMade.end());
        EXPECT_EQ(listing(), expected) << row;
    }

 private:
    bool failed(const char* what, std::string& why) {
        why = std::string(what) + " failed: " + std::strerror(errno);
        ADD_FAILURE() << why;
        return false;
    }

    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename());
        return names;
    }

    OutputTarget target_;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::filesystem::path linked_;
    std::set<std::string> before_;
    int reader_ = -1, holder_ = -1;
    std::thread drain_;
    std::size_t drained_ = 0;
};

}  // namespace orvane::testing
