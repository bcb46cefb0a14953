// What the process writes on its standard error while the capture lives.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace vistrel::testing {

// Points descriptor 2 at a temporary file while it lives and back on destruction; it is not
// copyable, since two copies would restore and close one saved descriptor twice.
class StderrCapture {
  public:
    StderrCapture() {
        // Flushed first so text buffered earlier reaches the real standard error.
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* f = std::tmpfile();
        file_ = f;
        ::dup2(::fileno(f), 2);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() const {
        std::fflush(stderr);
        std::string text;
        // Read from the start on each call, so every call returns all the text captured so far.
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

  private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace vistrel::testing
