// Turns the kernel forms of a module path ("\SystemRoot\..." and "\??\C:\...") into drive paths.
#pragma once

#include <string>
#include <string_view>

// `systemRoot` is the value of the environment variable SystemRoot, empty when it is not set.
// Only a leading, exactly-cased "\SystemRoot" or "\??\" is rewritten; at most one of them.
std::string RewriteKernelPath(std::string_view path, std::string_view systemRoot);
