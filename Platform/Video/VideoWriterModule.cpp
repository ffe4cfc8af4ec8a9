// VideoWriter::createHevcMp4 over the writer module. FFmpeg and the codecs
// it links come to some seventy shared libraries; loading them with every
// program that might one day export a clip cost each start tens of
// milliseconds. The writer therefore lives in a module of its own,
// lib/orvane/orvane-hevc-writer.so beside the program's bin/ or
// libexec/orvane/ folder (the same in the build tree and the installed
// package), loaded the first time a video is written.

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <system_error>

#include "Platform/Core/Settings.h"
#include "Platform/Video/VideoWriter.h"

namespace orvane::platform {

namespace {

using CreateWriter = VideoWriter* (*)(const std::filesystem::path&, const VideoWriterSettings&, bool);

constexpr const char* kModuleName = "orvane-hevc-writer.so";
constexpr const char* kEntryPoint = "orvane_create_hevc_mp4_writer";

std::filesystem::path findModule() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // bin/PROGRAM and libexec/orvane/PROGRAM both reach the tree's lib/.
    for (const char* up : {"..", "../.."}) {
        const std::filesystem::path candidate =
            (program.parent_path() / up / "lib" / "orvane" / kModuleName).lexically_normal();
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

CreateWriter loadModule() {
    const std::filesystem::path module = findModule();
    if (module.empty()) {
        std::fprintf(stderr, "orvane: cannot write video: %s is not installed beside this program\n", kModuleName);
        return nullptr;
    }
    // Never unloaded: the encoder's threads and the writers made by it may
    // outlive any one caller.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        std::fprintf(stderr, "orvane: cannot write video: %s\n", ::dlerror());
        return nullptr;
    }
    auto create = reinterpret_cast<CreateWriter>(::dlsym(handle, kEntryPoint));
    if (create == nullptr) std::fprintf(stderr, "orvane: cannot write video: %s\n", ::dlerror());
    return create;
}

}  // namespace

std::unique_ptr<VideoWriter> VideoWriter::createHevcMp4(const std::filesystem::path& path,
                                                        const VideoWriterSettings& settings) {
    static std::once_flag once;
    static CreateWriter create = nullptr;
    std::call_once(once, [] { create = loadModule(); });
    if (create == nullptr) return nullptr;
    return std::unique_ptr<VideoWriter>(create(path, settings, Settings::current().verbose));
}

}  // namespace orvane::platform
