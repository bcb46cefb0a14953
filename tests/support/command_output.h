// What a shell command prints on its standard output.
#pragma once

#include <cstdio>
#include <string>

namespace vistrel::e2e {

// What `command` prints on its standard output, as bytes.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

}  // namespace vistrel::e2e
