#pragma once
// The table of every program and verb that writes a file, run against every
// kind of target (OutputTargets.h): each writer is run as its user would,
// from the output's own folder so that a file named "-" would show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/Files/OutputTargets.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Tools/RunTool.h"

namespace orvane::testing {

/// One writer: `args` name the output OUT (a file) or, for a writer that
/// fills a folder, its folder DIR, with the output `fileName` in it; IN is
/// the folder of inputs the test made.
struct Writer {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string fileName;
    bool dashIsStandardOutput;
    std::set<std::string> alsoMade = {};  // beside fileName, by a writer that fills a folder
};

inline void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

using WriterOnTarget = std::tuple<Writer, OutputTarget>;

inline std::string writerRowName(const ::testing::TestParamInfo<WriterOnTarget>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + outputTargetName(std::get<1>(info.param));
}

inline bool fillsAFolder(const Writer& writer) {
    return writer.args.end() != std::find(writer.args.begin(), writer.args.end(), "DIR");
}

/// Every writer on every target, but for a folder's writer on "-": it has
/// no such row, the folder being its only output.
template <std::size_t N>
std::vector<WriterOnTarget> writerRows(const Writer (&writers)[N]) {
    std::vector<WriterOnTarget> rows;
    for (const Writer& writer : writers) {
        for (const OutputTarget target : kAllOutputTargets) {
            if (!(fillsAFolder(writer) && target == OutputTarget::dash)) rows.emplace_back(writer, target);
        }
    }
    return rows;
}

/// Makes the inputs in `in`, once per row, before the writer runs.
using MakeInputs = void (*)(const std::filesystem::path& in);

inline void runWriterOnTarget(const Writer& writer, OutputTarget target, MakeInputs makeInputs) {
    ScopedSettingsEnvironment environment;
    const std::filesystem::path in = environment.root() / "in";
    const std::filesystem::path out = environment.root() / "out";
    std::filesystem::create_directories(in);
    makeInputs(in);
    OutputTargetSite site(target, out, writer.fileName);
    std::string why;
    if (!site.make(why)) GTEST_SKIP() << why;

    std::vector<std::string> args{"-c", "cd \"$0\" && exec \"$@\"", out.string(), writer.program};
    for (const std::string& arg : writer.args) {
        if (arg == "OUT") {
            args.push_back(site.argument());
        } else if (arg == "DIR") {
            args.push_back(out.string());
        } else if (arg.rfind("IN/", 0) == 0) {
            args.push_back((in / arg.substr(3)).string());
        } else {
            args.push_back(arg);
        }
    }
    const ToolResult r = runProgram("sh", args);
    const std::string row = std::string(writer.name) + " on " + outputTargetName(target);
    if (site.accepts(writer.dashIsStandardOutput)) {
        EXPECT_EQ(r.exitCode, 0) << row << "\n" << r.err;
    } else if (target != OutputTarget::dash) {
        EXPECT_NE(r.exitCode, 0) << row;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << row << "\n" << r.err;
        EXPECT_NE(r.err.find(site.path().string()), std::string::npos) << row << ": names the file\n" << r.err;
        EXPECT_NE(r.err.find(site.refusal()), std::string::npos) << row << ": says what it is\n" << r.err;
    }
    site.expectAfterwards(writer.dashIsStandardOutput, r.out, row, writer.alsoMade);
}

}  // namespace orvane::testing
