// Small helpers that many tests share: a file's bytes, and what a program a test started wrote and how it ended.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace vendrox::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A finished program: its exit code, standard output and standard error.
struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

} // namespace vendrox::testing
