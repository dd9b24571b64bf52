#include "form1.h"

#include "copy_list_view.h"
#include "cursor_file.h"
#include "desktop/long_command.h"
#include "desktop_folder.h"
#include "engine/copy_run.h"
#include "engine/destination.h"
#include "engine/stored_rule.h"
#include "gui/qt_shell_service.h"
#include "gui/qt_ui_service.h"
#include "handler_guard.h"
#include "list/add_files.h"
#include "list/add_folder.h"
#include "list/list_file.h"
#include "list/pruning.h"
#include "list/sample_files.h"
#include "list_menu.h"
#include "platform/file_attributes.h"
#include "platform/qt_settings_area.h"
#include "skin.h"
#include "splash.h"
#include "twips.h"
#include "ui_form1.h"
#include "window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace brassmoor {

namespace {

const QString kColumnCaption = QStringLiteral(" Files To Copy");
// "Start Copying" while a run goes.
const QString kStopCopyingCaption = QStringLiteral("Stop Copying");
constexpr int kColumnWidthTwips = 6800;
constexpr double kPushButtonPointSize = 11.25; // .ui fonts take whole points only

// Captions (option buttons, frame titles) are drawn straight on the window's
// own background, the designed white or a skin's button face. They take a
// text colour that reads on it rather than the desktop's, which a dark theme
// makes white. Set on every control, as style sheets stop palettes
// propagating, and once the skin is in place, as a style sheet brings back the
// palette it first polished.
void matchCaptionsToBackground(QWidget& window) {
    const bool light = window.palette().color(QPalette::Window).lightnessF() >= 0.5;
    const QColor text = light ? QColor(Qt::black) : QColor(Qt::white);
    const QColor disabled = light ? QColor(0x6d, 0x6d, 0x6d) : QColor(0xa0, 0xa0, 0xa0);
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        QPalette palette = widget->palette();
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // Kept as it is: an inherited background would not survive the new palette.
            palette.setColor(group, QPalette::Window, palette.color(group, QPalette::Window));
            palette.setColor(group, QPalette::WindowText,
                             group == QPalette::Disabled ? disabled : text);
        }
        widget->setPalette(palette);
    }
}

template <typename T, typename Own> T* chosen(T* given, std::unique_ptr<Own>& own) {
    return given ? given : own.get();
}

} // namespace

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent)
    , m_controls(std::make_unique<Ui::Form1>())
    , m_ownSettings(services.settings ? nullptr : std::make_unique<QtSettingsArea>())
    , m_ownUi(services.ui ? nullptr : std::make_unique<QtUiService>(this))
    , m_ownShell(services.shell ? nullptr : std::make_unique<QtShellService>())
    , m_ownClock(services.clock ? nullptr : std::make_unique<SteadyPauseClock>())
    , m_settings(chosen(services.settings, m_ownSettings))
    , m_uiService(chosen(services.ui, m_ownUi))
    , m_shell(chosen(services.shell, m_ownShell))
    , m_clock(chosen(services.clock, m_ownClock))
    , m_desktop(services.desktop ? services.desktop : &m_noDesktop)
    , m_homePageDraw(services.homePageDraw ? std::move(services.homePageDraw)
                                           : SeededHomePageDraw())
    , m_programFolder(services.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : services.programFolder)
    , m_store(*m_settings) {
    m_controls->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(8040), TwipsToPixels(7335));

    for (QPushButton* button : pushButtons()) {
        QFont font = button->font();
        font.setPointSizeF(kPushButtonPointSize);
        button->setFont(font);
    }
    m_controls->ListView1->setModel(&m_copyList);
    m_controls->Command1->setFocus(); // so no visible control shows a focus frame

    m_splash = std::make_unique<Splash>(m_store);
    m_store.setFailureHandler(
        [this](const QString& description) { reportSettingsFailure(description); });
    m_listMenu =
        new ListMenu({m_copyList, [this] { return m_controls->ListView1->selectedEntry(); },
                      [this] { return destinationText(); }, [this] { return duplicateRule(); },
                      m_store, ui(), *this, m_pump, *m_shell},
                     this);
    connectHandlers();
    prepareMouseMoves();
    // A copy run takes no input but the click on its Stop button and Esc.
    m_pump.setAllowedInput([this](const QObject* receiver, const QEvent* event) {
        return stopsCommand(receiver, event);
    });
}

Form1::~Form1() {
    // Mouse moves may arrive while the controls go away.
    for (QWidget* widget : findChildren<QWidget*>())
        widget->removeEventFilter(this);
}

void Form1::connectHandlers() {
    const Ui::Form1& c = *m_controls;
    connect(c.PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(c.PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(c.PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(c.PushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(c.PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(c.PushButton11, &QPushButton::clicked, this, &Form1::PushButton11_Click);
    connect(c.PushButton17, &QPushButton::clicked, this, &Form1::PushButton17_Click);
    connect(c.ListView1, &CopyListView::listDoubleClicked, this, &Form1::ListView1_DblClick);
    connect(c.ListView1, &CopyListView::listKeyDown, this, &Form1::ListView1_KeyDown);
    connect(c.ListView1, &CopyListView::listDragOver, this, &Form1::ListView1_OLEDragOver);
    // Queued: the file manager gets its answer before a dropped tree is walked.
    connect(c.ListView1, &CopyListView::listDropped, this, &Form1::ListView1_OLEDragDrop,
            Qt::QueuedConnection);
    connect(c.ListView1, &CopyListView::listContextMenu, this, &Form1::ListView1_ContextMenu);
    connect(c.PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(c.PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(c.PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    connect(c.Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    // An option button's click runs whenever it becomes the selected one.
    connect(c.Option1, &QRadioButton::toggled, this,
            [this](bool on) { on ? Option1_Click() : void(); });
    connect(c.Option2, &QRadioButton::toggled, this,
            [this](bool on) { on ? Option2_Click() : void(); });
    connect(c.Option3, &QRadioButton::toggled, this,
            [this](bool on) { on ? Option3_Click() : void(); });
}

QList<QPushButton*> Form1::pushButtons() const {
    const Ui::Form1& c = *m_controls;
    return {c.PushButton1,  c.PushButton4, c.PushButton8, c.PushButton6, c.PushButton17,
            c.PushButton11, c.PushButton2, c.PushButton9, c.PushButton3, c.PushButton5};
}

void Form1::Form_Load() {
    ApplySkin(*this, m_programFolder);
    matchCaptionsToBackground(*this);
    CenterOnScreen(*this);
    setWindowTitle(kApplicationTitle);
    setWindowIcon(QIcon(QStringLiteral(":/brassmoor/brassmoor.png")));
    const QString cursorPath = m_programFolder + QStringLiteral("/HAND-M.CUR");
    if (FileExists(cursorPath)) {
        if (std::optional<QCursor> cursor = LoadCursorFile(cursorPath))
            m_handCursor = *cursor;
    }
    MaybeOpenHomePage(m_homePageDraw, *m_shell);
    m_splash->SplashShow(m_programFolder, *m_clock);

    const QString desktop = GetDesktopFolder();
    m_controls->Text1->setText(m_store.Get(kDestinationKey, desktop));
    if (std::optional<DuplicateRule> rule =
            RuleToRestore(m_store.Get(kOptionKey, QStringLiteral("1")))) {
        switch (*rule) {
        case DuplicateRule::RenameFromPath:
            m_controls->Option1->setChecked(true);
            break;
        case DuplicateRule::CounterAtEnd:
            m_controls->Option2->setChecked(true);
            break;
        case DuplicateRule::Overwrite:
            m_controls->Option3->setChecked(true);
            break;
        }
    }
    m_copyList.setColumnCaption(kColumnCaption);
    m_controls->ListView1->setColumnWidthPixels(TwipsToPixels(kColumnWidthTwips));
}

QString Form1::destinationText() const {
    return m_controls->Text1->text();
}

DuplicateRule Form1::duplicateRule() const {
    if (m_controls->Option1->isChecked())
        return DuplicateRule::RenameFromPath;
    if (m_controls->Option2->isChecked())
        return DuplicateRule::CounterAtEnd;
    return DuplicateRule::Overwrite;
}

void Form1::PushButton1_Click() {
    RunGuarded(ui(), [this] { AddFiles(m_copyList, ui()); });
}

void Form1::PushButton4_Click() {
    runStoppable(m_controls->PushButton4, [this] {
        RunGuarded(ui(), [this] {
            fillListTellingDesktop([this](UiService& timedUi, EventPump& pump) {
                AddAllFilesInFolder(m_copyList, timedUi, pump, *this);
            });
        });
    });
}

void Form1::PushButton5_Click() {
    RunGuarded(ui(), [this] { LoadSampleFiles(m_copyList, ui(), *m_shell, m_programFolder); });
}

void Form1::PushButton6_Click() {
    RunGuarded(ui(), [this] { ClearList(m_copyList, ui()); });
}

void Form1::PushButton8_Click() {
    runStoppable(m_controls->PushButton8, [this] {
        RunGuarded(ui(), [this] {
            fillListTellingDesktop([this](UiService& timedUi, EventPump& pump) {
                LoadListFiles(m_copyList, timedUi, pump);
            });
        });
    });
}

void Form1::PushButton11_Click() {
    RunGuarded(ui(), [this] { PromptRemoveEntriesNotContaining(m_copyList, ui(), *this); });
}

void Form1::PushButton17_Click() {
    RunGuarded(ui(), [this] { PromptRemoveEntriesContaining(m_copyList, ui(), *this); });
}

void Form1::ListView1_DblClick() {
    RemoveSelectedEntry(m_copyList, m_controls->ListView1->selectedEntry());
}

void Form1::ListView1_KeyDown(int keyCode, int /*shift: any modifier removes too*/) {
    RemoveSelectedEntryOnKey(m_copyList, m_controls->ListView1->selectedEntry(), keyCode);
}

void Form1::ListView1_OLEDragOver(const QMimeData* data, Qt::DropAction* effect) {
    if (DroppedLocalPaths(data).isEmpty())
        *effect = Qt::IgnoreAction;
}

void Form1::ListView1_OLEDragDrop(const QStringList& paths) {
    runStoppable(this, [&] {
        RunGuarded(ui(), [&] {
            fillListTellingDesktop([&](UiService& timedUi, EventPump& pump) {
                DropPaths(m_copyList, timedUi, pump, paths);
            });
        });
    });
}

void Form1::ListView1_ContextMenu(const QPoint& globalPosition) {
    RunGuarded(ui(), [&] { m_listMenu->popUp(globalPosition); });
}

void Form1::PushButton2_Click() {
    runStoppable(m_controls->PushButton2, [this] { RunGuarded(ui(), [this] { startCopying(); }); });
}

void Form1::startCopying() {
    // "Stop Copying" once the checks have passed and until the run is over.
    QPushButton* button = m_controls->PushButton2;
    const QString startCaption = button->text();
    const auto restoreCaption = qScopeGuard([&] { button->setText(startCaption); });
    LongCommandReport report(*m_desktop, *m_clock);
    const QScopedValueRollback<LongCommandReport*> reporting(m_copyReport, &report);
    const QString destination = destinationText();
    RunCopy(
        m_copyList, destination, [this] { return duplicateRule(); }, {ui(), *this, *this, m_pump},
        m_listMenu->reportForRun(),
        CopyRunOptions{
            .replaceForbidden = m_store.replaceForbidden(),
            .skipSameContent = m_store.skipSameContent(),
            .finished =
                [&](const CopyRunResult& result) {
                    report.finish();
                    copyFinished({result.copied, result.skipped, result.failed}, destination);
                },
            .started = [&] { button->setText(kStopCopyingCaption); }});
}

bool Form1::runStoppable(QWidget* by, const std::function<void()>& command) {
    if (m_stoppable && m_stoppable == by) {
        m_pump.requestStop();
        return false;
    }
    const QScopedValueRollback<QWidget*> stoppable(m_stoppable, by);
    // A stop asked for before, that no command took, is not this one's.
    m_pump.clearStop();
    const auto forget = qScopeGuard([this] { m_pump.clearStop(); });
    command();
    return true;
}

bool Form1::stopsCommand(const QObject* receiver, const QEvent* event) const {
    if (!m_stoppable)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // The window gets the click first and hands it to the control under it.
        const QPoint at =
            mapFromGlobal(static_cast<const QMouseEvent*>(event)->globalPosition().toPoint());
        return receiver && childAt(at) == m_stoppable;
    }
    default:
        return false;
    }
}

void Form1::copyFinished(const FinishedCopy& copy, const QString& destination) {
    // Told before "Done." shows: that box waits for the user, who is elsewhere.
    if (!m_desktop->connected() || (QApplication::activeWindow() == this && isActiveWindow()))
        return;
    m_desktop->notifyFinished(copy, [form = QPointer<Form1>(this), destination] {
        if (form)
            RunGuarded(form->ui(), [&] { OpenWithShell(*form->m_shell, destination); });
    });
    QApplication::alert(this);
}

// The list-filling commands, with the list's size on the task-bar entry once
// they run long: counted at every yield of the walk and whenever entries
// arrive (the list file's batches, which come without a return to the loop).
void Form1::fillListTellingDesktop(const std::function<void(UiService&, EventPump&)>& command) {
    LongCommandReport report(*m_desktop, *m_clock);
    DialogTimedUi timedUi(ui(), report);
    CountingEventPump pump(m_pump, report, [this] { return qint64(m_copyList.EntryCount()); });
    const QMetaObject::Connection arrivals =
        connect(&m_copyList, &QAbstractItemModel::rowsInserted, this,
                [&] { report.count(m_copyList.EntryCount()); });
    const auto disconnectArrivals = qScopeGuard([&] { disconnect(arrivals); });
    command(timedUi, pump);
    report.count(m_copyList.EntryCount());
}

void Form1::PushButton3_Click() {
    RunGuarded(ui(), [this] { ShowHelpPage(ui(), *m_shell); });
}

void Form1::PushButton9_Click() {
    RunGuarded(ui(), [this] {
        BrowseForDestination(ui(), *this,
                             [this](const QString& path) { m_controls->Text1->setText(path); });
    });
}

void Form1::Text1_Change() {
    RunGuarded(ui(), [this] { m_store.Save(kDestinationKey, m_controls->Text1->text()); });
}

void Form1::Option1_Click() {
    RunGuarded(ui(),
               [this] { m_store.Save(kOptionKey, OptionText(DuplicateRule::RenameFromPath)); });
}

void Form1::Option2_Click() {
    RunGuarded(ui(), [this] { m_store.Save(kOptionKey, OptionText(DuplicateRule::CounterAtEnd)); });
}

void Form1::Option3_Click() {
    RunGuarded(ui(), [this] { m_store.Save(kOptionKey, OptionText(DuplicateRule::Overwrite)); });
}

void Form1::reportSettingsFailure(const QString& description) {
    ShowPlainMessage(ui(), QStringLiteral("Your settings cannot be saved:\r\n") + description +
                               QStringLiteral("\r\rThe choices you make now apply until "
                                              "Brassmoor is closed."));
}

void Form1::setProgress(double percent) {
    if (m_copyReport)
        m_copyReport->progress(percent / 100.0);
    // The bar shows whole percents: a value it already shows costs nothing,
    // a new one is on the screen before the run goes on.
    const int value = qRound(qBound(0.0, percent, 100.0));
    QProgressBar* bar = m_controls->ProgressBar1;
    if (bar->value() == value)
        return;
    bar->setValue(value);
    bar->repaint();
}

void Form1::setProgressText(const QString& text) {
    QProgressBar* bar = m_controls->ProgressBar1;
    if (bar->format() == text && bar->isTextVisible() == !text.isEmpty())
        return;
    bar->setFormat(text);
    bar->setTextVisible(!text.isEmpty());
    // Screen readers read it as the bar's description; the value stays the
    // percent, changed at most a hundred times a run.
    bar->setAccessibleDescription(text);
    bar->repaint();
}

void Form1::setPointer(Pointer pointer) {
    // Setting a cursor is a request to the display server per control; the
    // copy run asks for the busy pointer once per entry.
    if (pointer == m_pointer && m_pointerApplied)
        return;
    m_pointer = pointer;
    m_pointerApplied = true;
    QCursor cursor;
    switch (pointer) {
    case Pointer::Default:
        unsetCursor();
        for (QWidget* widget : findChildren<QWidget*>()) {
            if (auto own = m_ownCursors.constFind(widget); own != m_ownCursors.constEnd())
                widget->setCursor(*own);
            else
                widget->unsetCursor();
        }
        return;
    case Pointer::Arrow:
        cursor = QCursor(Qt::ArrowCursor);
        break;
    case Pointer::Busy:
        cursor = QCursor(Qt::WaitCursor);
        break;
    case Pointer::Custom:
        cursor = m_handCursor;
        break;
    }
    setCursor(cursor);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->setCursor(cursor);
    // The one control that takes a click while a command works looks like it.
    if (pointer == Pointer::Busy && m_stoppable && m_stoppable != this)
        m_stoppable->setCursor(Qt::ArrowCursor);
}

void Form1::prepareMouseMoves() {
    setMouseTracking(true);
    installEventFilter(this);
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->testAttribute(Qt::WA_SetCursor))
            m_ownCursors.insert(widget, widget->cursor());
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (m_stoppable && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_pump.requestStop();
        return true;
    }
    if (event->type() == QEvent::MouseMove)
        onMouseMove(static_cast<QMouseEvent*>(event)->globalPosition());
    return QWidget::eventFilter(watched, event);
}

void Form1::onMouseMove(const QPointF& globalPosition) {
    if (m_pointer == Pointer::Busy)
        return; // a running command keeps its busy pointer
    // The control under the mouse decides, however far the move event travels.
    const Ui::Form1& c = *m_controls;
    const QList<QPushButton*> buttons = pushButtons();
    QWidget* hit = childAt(mapFromGlobal(globalPosition).toPoint());
    for (QWidget* widget = hit ? hit : this; widget; widget = widget->parentWidget()) {
        if (buttons.contains(widget)) {
            if (m_pointer != Pointer::Custom)
                setPointer(Pointer::Custom);
            return;
        }
        if (widget == c.Text1 || widget == c.Option1 || widget == c.Option2 ||
            widget == c.Option3 || widget == c.ProgressBar1)
            return;
        if (widget == c.Frame1 || widget == c.Frame2 || widget == c.ListView1 || widget == this) {
            if (m_pointer != Pointer::Default)
                setPointer(Pointer::Default);
            return;
        }
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // A command that lets events through unwinds at its next yield.
    m_pump.abandon();
    m_splash->close();
    event->accept();
    QCoreApplication::quit();
}

} // namespace brassmoor
