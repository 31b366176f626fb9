#include "process/kernel_path.h"

std::string RewriteKernelPath(std::string_view path, std::string_view systemRoot) {
  constexpr std::string_view kSystemRoot = "\\SystemRoot";
  constexpr std::string_view kDosDevices = "\\??\\";
  if (path.starts_with(kSystemRoot)) {
    std::string out(systemRoot);
    out.append(path.substr(kSystemRoot.size()));
    return out;
  }
  if (path.starts_with(kDosDevices)) return std::string(path.substr(kDosDevices.size()));
  return std::string(path);
}
