// Why the last file operation failed, and the failure lines on stderr: the
// same on every system (platform/posix/ and platform/windows/ hold the files).
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/layers.h"
#include "platform/platform.h"

namespace {

// Cause reported by lastFailure; a null cause stores an empty text.
std::string failureText;
bool failureReports = true;
// Every line printed so far, in order; lines suppressed by setFailureReports(false) are not kept.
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

uint64_t wholeReadLength(int64_t fileSize, size_t maxBytes) {
  // Asks for one byte beyond the smaller of size and limit: size 100, limit 1000 gives 101; size
  // 5000 gives 1001.
  return std::min<uint64_t>(fileSize > 0 ? static_cast<uint64_t>(fileSize) : 0,
                            uint64_t{maxBytes}) +
         1;
}

bool finishWholeRead(std::vector<uint8_t>& bytes, int64_t got, bool failed, size_t maxBytes) {
  bytes.resize(static_cast<size_t>(got));
  // More than maxBytes can only come from the extra byte asked for, so the file exceeds the limit.
  if (!failed && bytes.size() > maxBytes) {
    setFailure(("larger than " + std::to_string(maxBytes) + " bytes").c_str());
    failed = true;
  }
  // Any failure leaves bytes empty.
  if (failed) bytes.clear();
  return !failed;
}
