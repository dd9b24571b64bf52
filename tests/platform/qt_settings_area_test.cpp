/*
 * Checks that QtSettingsArea stores texts in a file and reads them back exactly. A missing key
 * reads as an empty optional, while an empty text reads back as a present value. A damaged file is
 * written over without an error, and a path that cannot be written makes setValue throw
 * PlatformError.
 */
#include "platform/platform_error.h"
#include "platform/qt_settings_area.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brassmoor {
namespace {

TEST(QtSettingsArea, StoresTextsExactlyAndTellsAMissingKeyFromAnEmptyOne) {
    test::TempTree tree;
    const QString file = tree.at("settings.ini");
    {
        QtSettingsArea area(file);
        EXPECT_EQ(area.value("Destination"), std::nullopt);
        // The empty text comes first, so it is stored while the key is still missing, which tells
        // the two cases apart.
        for (const QString& text : {QString(), QStringLiteral(" /a b/, c@#;=[]\\"),
                                    QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9/")}) {
            area.setValue("Destination", text);
            // A fresh instance on the same path reads the file again, so the check covers what was
            // written out and not only what the first instance holds.
            EXPECT_EQ(QtSettingsArea(file).value("Destination"), text);
        }
    }
}

TEST(QtSettingsArea, ADamagedFileIsRewrittenWithoutAFalseFailure) {
    test::TempTree tree;
    // The section header is left unclosed.
    const QString file = tree.writeFile("settings.ini", "[broken\nOption=x\n");
    QtSettingsArea area(file);
    EXPECT_NO_THROW(area.setValue("Option", "2"));
    EXPECT_EQ(QtSettingsArea(file).value("Option"), QStringLiteral("2"));
}

TEST(QtSettingsArea, AFileThatCannotBeWrittenFailsTheWrite) {
    test::TempTree tree;
    // A plain file named blocker stands where the folder for the settings file would have to be,
    // so the write cannot succeed.
    tree.writeFile("blocker"); // a file where the settings folder should be
    QtSettingsArea area(tree.at("blocker/settings.ini"));
    EXPECT_THROW(area.setValue("Option", "2"), PlatformError);
}

} // namespace
} // namespace brassmoor
