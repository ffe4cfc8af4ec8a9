#include "tools/orvane/lzfse/ByteFiles.h"

#include <cstdio>
#include <fstream>

namespace orvane::tool {

bool writeOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace orvane::tool
