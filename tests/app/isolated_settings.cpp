// Whatever a test does, the user's own settings are never touched: the
// per-user settings of this test run live in a temporary folder.
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IsolatedSettings final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

[[maybe_unused]] ::testing::Environment* const isolatedSettings =
    ::testing::AddGlobalTestEnvironment(new IsolatedSettings);

} // namespace
