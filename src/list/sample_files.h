#pragma once

#include "list/copy_list_model.h"
#include "platform/shell_service.h"
#include "platform/ui_service.h"

#include <QString>

namespace brassmoor {

inline const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// "Load Sample/Example Files": appends the files of Samples/sample1,
// Samples/sample1/sample2, Samples/sample3 and Samples (each folder alone, in
// that order) beside the program, then asks whether to open the Samples folder
// in the file manager. `programFolder` has no trailing separator. Trapped with
// its own identity.
void LoadSampleFiles(CopyListModel& list, UiService& ui, ShellService& shell,
                     const QString& programFolder);

} // namespace brassmoor
