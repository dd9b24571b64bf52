// The layers of src/ as the sources state them: each folder includes only from
// the folders below it, only the window and the GUI adapters see Qt's
// widgets, dialogs and desktop services, and only platform/ makes system calls.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace brassmoor {
namespace {

const QString kSources = QStringLiteral(BRASSMOOR_SOURCE_DIR) + "/src";

// What each folder may include, by the folder part of a quoted include. A
// quoted include without a folder is a header beside the including file.
const std::map<QString, QStringList> kAllowedIncludes = {
    {"platform", {"platform"}},
    {"report", {"report", "platform"}},
    {"list", {"list", "report", "platform"}},
    {"engine", {"engine", "list", "report", "platform"}},
    {"cli", {"cli", "engine", "list", "report", "platform"}},
    {"gui", {"gui", "platform"}},
    {"desktop", {"desktop", "platform"}},
    {"app", {"app", "cli", "gui", "desktop", "engine", "list", "report", "platform"}},
};

// The folders that may use Qt Gui and Widgets, and with them the dialogs.
const QStringList kWindowFolders = {"gui", "app"};

struct Source {
    QString folder; // the layer: the first folder below src/
    QString path;
    QString text;
};

std::vector<Source> allSources() {
    std::vector<Source> sources;
    QDirIterator it(kSources, {"*.h", "*.cpp", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << path.toStdString();
        const QString relative = path.mid(kSources.size() + 1);
        sources.push_back(
            {relative.section(u'/', 0, 0), relative, QString::fromUtf8(file.readAll())});
    }
    return sources;
}

TEST(Layering, EveryFolderIncludesOnlyFromTheLayersBelowIt) {
    const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                    QRegularExpression::MultilineOption);
    QStringList offenders;
    int checked = 0;
    for (const Source& source : allSources()) {
        const auto allowed = kAllowedIncludes.find(source.folder);
        if (allowed == kAllowedIncludes.end()) {
            offenders << source.path + " (a folder with no place in the layers)";
            continue;
        }
        for (const QRegularExpressionMatch& match : quoted.globalMatch(source.text)) {
            const QString included = match.captured(1);
            ++checked;
            if (!included.contains(u'/'))
                continue;
            if (!allowed->second.contains(included.section(u'/', 0, 0)))
                offenders << source.path + " includes " + included;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join("\n").toStdString();
}

TEST(Layering, OnlyTheWindowAndTheGuiAdaptersUseWidgetsDialogsOrGui) {
    // The build keeps Qt Gui and Widgets headers away from the lower layers;
    // this names the offender and also catches the dialogs, which the window
    // itself must reach through the UI service.
    const QRegularExpression guiInclude(QStringLiteral(R"(#\s*include\s*<Qt(Widgets|Gui)/)"));
    const QRegularExpression dialogs(
        QStringLiteral("\\b(QMessageBox|QFileDialog|QInputDialog)\\b"));
    QStringList offenders;
    for (const Source& source : allSources()) {
        if (source.folder != "gui" && dialogs.match(source.text).hasMatch())
            offenders << source.path + " uses a dialog class";
        if (!kWindowFolders.contains(source.folder) && guiInclude.match(source.text).hasMatch())
            offenders << source.path + " includes Qt Gui or Widgets";
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join("\n").toStdString();
}

// System calls belong to platform/: the layers above reach the file system
// through its functions, so every file system's quirks are met in one place.
TEST(Layering, OnlyThePlatformLayerMakesSystemCalls) {
    const QRegularExpression systemInclude(
        QStringLiteral(R"(#\s*include\s*<(sys/[^>]+|unistd\.h|fcntl\.h|dirent\.h)>)"));
    QStringList offenders;
    for (const Source& source : allSources()) {
        const QRegularExpressionMatch match = systemInclude.match(source.text);
        if (source.folder != "platform" && match.hasMatch())
            offenders << source.path + " includes <" + match.captured(1) + ">";
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join("\n").toStdString();
}

} // namespace
} // namespace brassmoor
