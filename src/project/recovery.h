#pragma once
// Recovery of a working copy left on disk by a run that did not end normally.
// File Open hands such a case here: the temporary-file dialog for a chosen
// project with a working copy beside it, and at start-up the offer to recover
// the untitled project's working copy. The working copy is always read first;
// it is copied over the project file only when it read cleanly, so a damaged
// working copy never costs the saved project.
#include <string>
#include <string_view>

namespace quella {

inline constexpr const char* TempFileDialogText =
    "QUELLA has detected a temporary file which was in use when this project was last being edited.  Please "
    "select an option below.";
inline constexpr const char* TempFileChoiceTexts[3] = {
    "Open the temporary file and preserve the most recent inputs",
    "Delete the temporary file and open the most recently",
    "Do not open this project right now.",
};
inline constexpr const char* TempFileChoiceMoreTexts[2] = {"(recommended).", "saved version of this project."};
inline constexpr const char* TempFileUnusableMessage =
    "An error occured while trying to open the temp file left from your project.  The file must not be usable.";
inline constexpr const char* UntitledRecoveryMessage =
    "An unsaved temporary file left by a previous QUELLA session has been found.  This is a file the was in the "
    "process of being edited when QUELLA or Windows encountered a problem.  QUELLA will attempt to recover this "
    "file.";
inline constexpr const char* UntitledRecoveryTitle = "Unsaved Temporary File Exists";
// Said at an open that cannot keep the project's edits in a working copy.
inline constexpr const char* NoWorkingCopyText =
    "Your edits are not kept in a working copy this session, so a crash would lose them: save often, or use "
    "File|Save As to save the project in another folder.";
inline constexpr const char* NewProjectWithoutWorkingCopyText =
    "The new project is not kept in a working copy this session, so a crash would lose its edits: save it often, "
    "or use File|Save As to save it in another folder.";

// The choice our recovery dialog adds when the project was saved after the
// left working copy was made from it; preselected then, and recommended in
// place of the first, whose "(recommended)." line is empty then.
inline constexpr const char* KeepCopyAsideChoiceText =
    "Keep the saved project (recommended), and keep the temporary file as:";

// Why a working copy left beside a project file is not taken: it, or a link on
// its way, is another user's. Only the user's own working copy, or the
// project file owner's, may hold edits of that project; "" when it is one of
// those, or when nothing is there.
std::string WhyLeftCopyIsNotTaken(const std::string& workingCopy, const std::string& projectFile);

// "by ana on 2026-12-17 21:40": who last saved the project file, and when.
std::string SavedByText(const std::string& projectFile);

// "Temporary File Detected:  Plant.TMP" for ".../Plant.qlw".
std::string TempFileDialogCaption(std::string_view projectFilePath);

}  // namespace quella
