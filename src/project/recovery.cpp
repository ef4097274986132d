#include "project/recovery.h"

#include "project/filecommands.h"
#include "project/paths.h"

namespace quella {

std::string TempFileDialogCaption(std::string_view projectFilePath)
{
    return "Temporary File Detected:  " + GetFileBaseName(projectFilePath) + ".TMP";
}

FileCommands::OpenResult FileCommands::RecoverWorkingCopy(const std::string& path)
{
    const std::string working = WorkingCopyPathOf(path);
    switch (windows_.ChooseRecovery(TempFileDialogCaption(path))) {
    case RecoveryChoice::OpenWorkingCopy: {
        auto candidate = ReadCandidate(working);
        if (candidate && CopyThroughWriter(working, path)) {
            Adopt(std::move(*candidate), path);
            OpenCommonEnd();
            return OpenResult::Opened;
        }
        // Both files stay as they are, so the next open asks again.
        windows_.Show({TempFileUnusableMessage, "Project File Open Error", MessageIcon::Information});
        if (!session_.ProjectOpen) DoFileNew();
        return OpenResult::Ended;
    }
    case RecoveryChoice::OpenSavedVersion: {
        // The saved version is read before the left edits are dropped.
        auto candidate = ReadCandidate(path);
        if (!candidate || !CopyThroughWriter(path, working)) return OpenResult::Failed;
        Adopt(std::move(*candidate), path);
        OpenCommonEnd();
        return OpenResult::Opened;
    }
    case RecoveryChoice::DoNotOpen:
    default:
        return OpenResult::Ended;
    }
}

FileCommands::OpenResult FileCommands::RecoverUntitled()
{
    UserQuestion q;
    q.text = UntitledRecoveryMessage;
    q.title = UntitledRecoveryTitle;
    q.buttons = QuestionButtons::OKCancel;
    if (windows_.Ask(q) != Answer::OK) {
        DoFileNew();
        return OpenResult::Ended;
    }
    const std::string working = UntitledPath(UntitledWorkingName);
    const std::string projectFile = UntitledPath(UntitledProjectName);
    auto candidate = ReadCandidate(working);
    if (!candidate) {
        windows_.Show({TempFileUnusableMessage, "Project File Open Error", MessageIcon::Information});
        DoFileNew();
        return OpenResult::Ended;
    }
    // Without the copy the recovered project still opens; it then counts as
    // changed until it is saved under a name.
    CopyThroughWriter(working, projectFile);
    Adopt(std::move(*candidate), projectFile);
    session_.WorkingFilePath = working;
    OpenCommonEnd();
    return OpenResult::Opened;
}

}  // namespace quella
