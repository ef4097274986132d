#pragma once
// Reads the update-information file from its source: a file: URL, or http(s)
// with a transfer timeout. Nothing else is downloaded.

#include <optional>
#include <string>

namespace quella::updater {

// The file's text; nullopt when the source cannot be read (or, while
// offlineTests is set, is neither a file nor a loopback address).
std::optional<std::string> FetchUpdateInformation(const std::string& url, bool offlineTests, int timeoutMs);

// QUELLA_OFFLINE_TESTS=1 in the environment.
bool OfflineTestsFromEnvironment();

}  // namespace quella::updater
