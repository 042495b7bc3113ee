// Why the last file operation failed, and the failure lines on stderr: the
// same on every system (platform/posix/ and platform/windows/ hold the files).
#include <cstdio>
#include <string>

#include "platform/layers.h"
#include "platform/platform.h"

namespace {

std::string failureText;
bool failureReports = true;
std::string reportedLines;

}  // namespace

void setFailure(const char* cause) {
  failureText = cause ? cause : "";
}

const char* lastFailure() {
  return failureText.c_str();
}

void reportFailure(const std::string& what, const char* cause) {
  if (!failureReports) return;
  const std::string line = "zorvex: " + what + ": " + (cause ? cause : "") + "\n";
  std::fputs(line.c_str(), stderr);
  reportedLines += line;
}

std::string reportedFailures() {
  return reportedLines;
}

void setFailureReports(bool on) {
  failureReports = on;
}
