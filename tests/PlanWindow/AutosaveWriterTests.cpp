// The autosave's writes off the window's thread: `wait` returns with the
// files on disk, a write that fails is counted and said, and the writer
// finishes what it was given before it goes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PlanTestSupport.h"
#include "Trailwick3D/PlanWindow/AutosaveWriter.h"

namespace {

using plan_test::TemporaryFolder;
using trailwick::plan::AutosaveWriter;

std::string readAll(const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

AutosaveWriter::Files files(const std::filesystem::path& folder, const std::string& text) {
    return {folder / "autosave.plan.json", folder / "autosave-note.json", text, "note " + text};
}

TEST(AutosaveWriter, WaitReturnsWithTheNewestTextsOnDisk) {
    TemporaryFolder folder;
    AutosaveWriter writer;
    for (int i = 0; i < 50; ++i) writer.write(files(folder.path() / "made", "plan " + std::to_string(i)));
    EXPECT_EQ(writer.wait(), "");
    // Older texts may have been skipped; the newest is what stays.
    EXPECT_EQ(readAll(folder.path() / "made" / "autosave.plan.json"), "plan 49");
    EXPECT_EQ(readAll(folder.path() / "made" / "autosave-note.json"), "note plan 49");
    EXPECT_EQ(writer.failures(), 0u);
}

TEST(AutosaveWriter, AFailedWriteIsCountedAndSaid) {
    TemporaryFolder folder;
    std::ofstream(folder.path() / "a file") << "x";
    AutosaveWriter writer;
    writer.write(files(folder.path() / "a file", "plan"));
    EXPECT_NE(writer.wait(), "");
    EXPECT_EQ(writer.failures(), 1u);
    EXPECT_NE(writer.lastError(), "");
    writer.write(files(folder.path(), "plan"));
    EXPECT_EQ(writer.wait(), "") << "a write that succeeds clears the error";
    EXPECT_EQ(writer.failures(), 1u);
}

TEST(AutosaveWriter, WhatWasHandedOverIsWrittenBeforeTheWriterGoes) {
    TemporaryFolder folder;
    {
        AutosaveWriter writer;
        writer.write(files(folder.path(), "last words"));
    }
    EXPECT_EQ(readAll(folder.path() / "autosave.plan.json"), "last words");
}

TEST(AutosaveWriter, WithoutAWorkerTheWriteIsDoneOnReturn) {
    TemporaryFolder folder;
    AutosaveWriter writer(/*onWorker=*/false);
    writer.write(files(folder.path(), "now"));
    EXPECT_EQ(readAll(folder.path() / "autosave.plan.json"), "now");
}

}  // namespace
