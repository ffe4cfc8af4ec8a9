// The output helper every program writes its files through: what it refuses,
// what it replaces and how, and that an output not committed changes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Files/OutputFile.h"
#include "tests/Files/OutputTargets.h"
#include "tests/Stores/Support/TempFolder.h"

namespace fs = std::filesystem;
using orvane::platform::OutputFile;
using orvane::testing::OutputTarget;
using orvane::testing::OutputTargetSite;
using orvane::testing::readWholeFile;
using orvane::testing::TempFolder;

namespace {

// Differs from the "keep" and "input" the tests put in place, so old and new contents cannot be
// confused.
const std::string kNewBytes = "the new contents";

class OutputFileOnTarget : public ::testing::TestWithParam<OutputTarget> {};

}  // namespace

TEST_P(OutputFileOnTarget, ReplacesARegularFileAndRefusesEverythingElse) {
    TempFolder folder;
    OutputTargetSite site(GetParam(), folder.path(), "out.bin");
    std::string why;
    // Some targets cannot be made on every machine or by every user, so such a row is skipped with
    // its reason and not failed.
    if (!site.make(why)) GTEST_SKIP() << why;
    std::string reason;
    auto output = OutputFile::open(site.path(), reason);
    const bool accepted = site.accepts(false);
    // The refusal must come from open, before a byte is written. It is fatal on a mismatch because
    // the branches below assume the right outcome.
    ASSERT_EQ(output.has_value(), accepted) << reason;
    if (output) {
        ASSERT_TRUE(output->write(kNewBytes));
        ASSERT_TRUE(output->commit(reason)) << reason;
    } else {
        EXPECT_NE(reason.find(site.refusal()), std::string::npos) << reason;
    }
    // Runs for accepted and refused targets alike, so a refusal that still altered the target
    // would be caught.
    site.expectAfterwards(false, "", outputTargetName(GetParam()));
}

// The lambda puts the target's name into the test name in place of a bare index.
INSTANTIATE_TEST_SUITE_P(EveryTarget, OutputFileOnTarget,
                         ::testing::Values(OutputTarget::regularFile, OutputTarget::absent, OutputTarget::directory,
                                           OutputTarget::fifo, OutputTarget::readOnlyFile, OutputTarget::deviceNode,
                                           OutputTarget::symlinkToFile, OutputTarget::danglingSymlink),
                         [](const auto& info) { return std::string(outputTargetName(info.param)); });

TEST(OutputFile, AnOutputNotCommittedLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    const fs::path path = folder.path() / "keep.txt";
    std::ofstream(path) << "keep";
    {
        // The inner block matters: its end destroys the output without a commit, and the checks
        // after it see what the destructor left.
        std::string reason;
        auto output = OutputFile::open(path, reason);
        ASSERT_TRUE(output) << reason;
        ASSERT_TRUE(output->write(kNewBytes));
        // Half written, then the program gives up.
    }
    EXPECT_EQ(readWholeFile(path), "keep");
    // One entry is keep.txt itself; a second would be a leftover temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(OutputFile, ANewFileTakesTheUmasksPermissions) {
    TempFolder folder;
    // The mask belongs to the whole process, so it is put back before the first assertion, which
    // could otherwise return early and leave it changed for later tests.
    const mode_t old = ::umask(027);
    std::string reason;
    const bool written = orvane::platform::writeWholeFile(folder.path() / "new.txt", kNewBytes, reason);
    ::umask(old);
    ASSERT_TRUE(written) << reason;
    // The usual 0666 for a new file less the mask 027 gives 0640. A temporary's private 0600
    // carried over to the final file would fail here.
    EXPECT_EQ(fs::status(folder.path() / "new.txt").permissions(), fs::perms(0640));
}

TEST(OutputFile, WhatCameToStandAtThePathMeanwhileIsNotReplaced) {
    TempFolder folder;
    const fs::path path = folder.path() / "out.bin";
    std::string reason;
    auto output = OutputFile::open(path, reason);
    ASSERT_TRUE(output) << reason;
    ASSERT_TRUE(output->write(kNewBytes));
    // The path was free when the output was opened, so the check made then cannot catch this;
    // commit has to look again.
    fs::create_directory(path);
    EXPECT_FALSE(output->commit(reason));
    EXPECT_NE(reason.find("it is a directory"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1) << "no temporary";
}

TEST(OutputFile, KnowsTheFileItWouldReplace) {
    TempFolder folder;
    const fs::path path = folder.path() / "in.txt";
    std::ofstream(path) << "input";
    // The question is put with an open descriptor and not a name, as a program would hold its
    // input while choosing where to write.
    const int input = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    std::string reason;
    auto same = OutputFile::open(path, reason);
    auto other = OutputFile::open(folder.path() / "other.txt", reason);
    ASSERT_TRUE(same && other) << reason;
    EXPECT_TRUE(same->wouldReplace(input));
    // other.txt does not exist yet, so there is nothing there that could be the input.
    EXPECT_FALSE(other->wouldReplace(input));
    ::close(input);
}

TEST(OutputFile, ReasonsNameTheFolderThatIsMissing) {
    TempFolder folder;
    // The result is empty when the path can be written and otherwise holds the reason. Here the
    // parent folder is what is missing, so the text must name it and not the file.
    const auto why = orvane::platform::whyNotWritable(folder.path() / "missing" / "x.txt");
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, "the folder " + (folder.path() / "missing").string() + " does not exist");
    // No reason is given for a dash when the caller says that it stands for standard output.
    EXPECT_FALSE(orvane::platform::whyNotWritable("-", orvane::platform::Dash::isStandardOutput));
}
