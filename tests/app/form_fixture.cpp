/*
 * Implements the test fixture. FakeClock moves time only when the program waits on it. FormSetup
 * wires a Form1 to the fixture's settings, scripted UI, recording shell, fake clock and a counting
 * home-page draw, all under a temporary tree. stored and store each open a fresh QtSettingsArea on
 * the settings file, so values are read and written as the next start would see them.
 */
#include "form_fixture.h"

#include "support/model_tester.h"

#include <QCoreApplication>

namespace brassmoor::test {

// Each wait runs pending events, then the test's hook if set, and then moves the clock on by the
// whole maxMs, so the waiting code sees its full timeout pass.
void FakeClock::letEventsRun(int maxMs) {
    ++waits;
    QCoreApplication::processEvents();
    if (duringWait)
        duringWait();
    m_now += maxMs;
}

FormSetup::FormSetup()
    : programFolder(tree.makeFolder(QStringLiteral("program")))
    , settings(std::make_unique<QtSettingsArea>(settingsFile())) {}

std::optional<QString> FormSetup::stored(const QString& key) const {
    return QtSettingsArea(settingsFile()).value(key);
}

void FormSetup::store(const QString& key, const QString& text) {
    QtSettingsArea(settingsFile()).setValue(key, text);
    // The settings area is recreated after the write, so a form made afterwards starts from the
    // stored value.
    settings = std::make_unique<QtSettingsArea>(settingsFile());
}

std::unique_ptr<Form1> FormSetup::makeForm() {
    Form1Services services;
    services.settings = settings.get();
    services.ui = &ui;
    services.shell = &shell;
    services.clock = &clock;
    // Counts every call and returns whatever draw holds at that moment.
    services.homePageDraw = [this] {
        ++draws;
        return draw;
    };
    services.programFolder = programFolder;
    auto form = std::make_unique<Form1>(std::move(services));
    // Runs the model checks on the copy list of every form made here.
    CheckModel(form->copyList());
    return form;
}

std::unique_ptr<Form1> FormSetup::loadForm() {
    auto form = makeForm();
    // The same as makeForm, followed by Form_Load.
    form->Form_Load();
    return form;
}

} // namespace brassmoor::test
