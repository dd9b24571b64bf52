/*
 * Appends the sample files stored below the program folder to the copy list, then offers to open
 * that folder. Each folder in kSampleFolders is listed alone through GetFiles, without its
 * subfolders, and each step runs under a trap label derived from that folder's firstLabel.
 */
#include "sample_files.h"

#include "list/folder_walk.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

namespace {

struct SampleFolder {
    const char16_t* relative; // below the program folder
    // Trap label of the listing step; each append uses firstLabel + 4, so sample2 uses 106 and
    // 110.
    int firstLabel;
};

constexpr SampleFolder kSampleFolders[] = {
    {u"/Samples/sample1", 100},
    {u"/Samples/sample1/sample2", 106},
    {u"/Samples/sample3", 112},
    {u"/Samples", 118},
};

} // namespace

void LoadSampleFiles(CopyListModel& list, UiService& ui, ShellService& shell,
                     const QString& programFolder) {
    Trap trap(ui, handler_identity::PushButton5_Click);
    for (const SampleFolder& sample : kSampleFolders) {
        const QString folder = programFolder + QString::fromUtf16(sample.relative);
        QStringList names;
        trap.step(sample.firstLabel, [&] { names = GetFiles(folder, kAllNamesPattern, ui); });
        const QString prefix = folder + u'/';
        for (const QString& name : names)
            trap.step(sample.firstLabel + 4, [&] { list.AppendEntry(prefix + name); });
    }
    // Starts as No, so the folder is opened only when showMessage answered Yes.
    MessageAnswer answer = MessageAnswer::No;
    trap.step(124, [&] {
        MessageRequest question{kOpenSamplesQuestion};
        question.buttons = MessageButtons::YesNo;
        answer = ui.showMessage(question);
    });
    trap.step(126, [&] {
        if (answer == MessageAnswer::Yes)
            OpenWithShell(shell, programFolder + QStringLiteral("/Samples/"));
    });
}

} // namespace brassmoor
