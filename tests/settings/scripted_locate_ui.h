/*
 * Stands in for the user during a folder search, so tests can run it without a window. A test
 * fills answers beforehand, passes the object to the search and then inspects what was recorded.
 */
#pragma once

#include "settings/startup_folders.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quella::testing {

// Records every message and dialog the folder search shows and answers the
// dialogs from a script; an unscripted dialog counts as cancelled.
class ScriptedLocateUi : public FolderLocateUi {
public:
    struct Message {
        std::string title;
        std::string text;
    };

    void ShowExclamation(const std::string& title, const std::string& text) override
    {
        messages.push_back({title, text});
    }
    std::optional<std::filesystem::path> LocateFile(const LocateFileRequest& request) override
    {
        dialogs.push_back(request);
        // The request is recorded before the throw, so a failing dialog still counts as shown. Its
        // scripted answer stays in the queue.
        if (throwFromDialog) throw std::runtime_error("dialog failed");
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ProjectFolderLocated(const std::filesystem::path& folder) override { locatedProjectFolders.push_back(folder); }

    bool AskedNothing() const { return messages.empty() && dialogs.empty(); }

    // Used from the front, one per dialog. An entry without a value is an explicit cancel.
    std::deque<std::optional<std::filesystem::path>> answers;
    bool throwFromDialog = false;
    std::vector<Message> messages;
    std::vector<LocateFileRequest> dialogs;
    std::vector<std::filesystem::path> locatedProjectFolders;
};

}  // namespace quella::testing
