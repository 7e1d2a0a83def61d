/*
 * Shows folders and their files in two trees beside script tabs and a console that runs one-line
 * commands. A click on a folder fills the file tree, while the working folder changes only through
 * the toolbar and is then passed on to the editors and the console. A command travels by signal
 * from the input line to the tool, which compiles it as a script, queues it and blocks further
 * commands until it is done. The script's end callback may outlive the tool, so it reaches the
 * widgets only through a shared link that the destructor detaches first.
 */
#include "interface/scripting/databasetool.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/console/consoletool.h"
#include "interface/scripting/codeeditor.h"
#include "interface/scripting/scriptcompleter.h"
#include "interface/scripting/scriptruncontrol.h"
#include "interface/scripting/scripttool.h"
#include "interface/widgets/elidedlabel.h"
#include "interface/widgets/layerinfowidget.h"
#include "io/table/matrixtable.h"
#include "scripting/scriptmanager.h"

// The icons are held as plain pointers and belong to this object. An icon added here also needs a
// place in the destructor's list.
KRZFileSystemModel::KRZFileSystemModel() : QFileSystemModel(nullptr)
{
    m_Dir = QCoreApplication::applicationDirPath();
    icon_start = AssetIcon("start1.png");
    icon_pause = AssetIcon("pause2.png");
    icon_stop = AssetIcon("stop1.png");
    icon_open = AssetIcon("fileopen.png");
    icon_save = AssetIcon("filesave.png");
    icon_saveas = AssetIcon("filesaveas.png");
    icon_new = AssetIcon("new.png");
    icon_info = AssetIcon("Info.png");
    icon_delete = AssetIcon("deletereport4.png");
    icon_map = AssetIcon("map.png");
    icon_script = AssetIcon("onewfile.png");
    icon_runfile = AssetIcon("runfile.png");
    icon_diropen = AssetIcon("diropen.png");
    icon_table = AssetIcon("table.png");
    icon_vector = AssetIcon("vector.png");
    icon_pointcloud = AssetIcon("pointcloud.png");
}

KRZFileSystemModel::~KRZFileSystemModel()
{
    for (QIcon *icon : {icon_start, icon_pause, icon_stop, icon_open, icon_save, icon_saveas, icon_new, icon_info,
                        icon_delete, icon_map, icon_script, icon_runfile, icon_diropen, icon_table, icon_vector,
                        icon_pointcloud}) {
        delete icon;
    }
}

QVariant KRZFileSystemModel::data(const QModelIndex &index, int role) const
{
    // Replaces only the icon in the name column of files; folders and other roles go to Qt.
    // Suffixes are compared with case, so "a.tif" gets the map icon and "a.TIF" the system one.
    if (role == Qt::DecorationRole && index.column() == 0 && !isDir(index)) {
        const QString suffix = fileInfo(index).suffix();
        QIcon *icon = nullptr;
        if (suffix == "map" || suffix == "asc" || suffix == "tif") {
            icon = icon_map;
        } else if (suffix == "run") {
            icon = icon_runfile;
        } else if (suffix == "script") {
            icon = icon_script;
        } else if (suffix == "shp") {
            icon = icon_vector;
        } else if (suffix == "las") {
            icon = icon_pointcloud;
        } else if (suffix == "csv" || suffix == "tbl") {
            icon = icon_table;
        }
        if (icon != nullptr) {
            return *icon;
        }
    }
    return QFileSystemModel::data(index, role);
}

// Makes a text editor behave as a single line: no wrapping, no vertical scroll bar and a height
// fixed from the font. The editor base is needed because the shared completion step works on a
// QPlainTextEdit.
KRZLineEdit::KRZLineEdit(ScriptManager *sm, QWidget *parent) : QPlainTextEdit(parent), m_ScriptManager(sm)
{
    m_Completer = krzcompletion::MakeScriptCompleter(sm);
    if (m_Completer != nullptr) {
        m_Completer->setWidget(this);
        connect(m_Completer, QOverload<const QString &>::of(&QCompleter::activated), this, [this](const QString &c) {
            QTextCursor tc = textCursor();
            tc.movePosition(QTextCursor::Left);
            tc.movePosition(QTextCursor::EndOfWord);
            // Inserts only what the prefix lacks, so the letters already typed stay as they are.
            tc.insertText(c.right(c.length() - m_Completer->completionPrefix().length()));
            setTextCursor(tc);
        });
    }
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(fontMetrics().height() + 14);
}

// The completer was created without a parent, so nothing else deletes it.
KRZLineEdit::~KRZLineEdit() { delete m_Completer; }

void KRZLineEdit::SetDir(QString dir)
{
    if (m_Completer != nullptr) {
        m_Completer->SetDirectory(dir);
    }
}

void KRZLineEdit::keyPressEvent(QKeyEvent *e)
{
    if (krzcompletion::PopupTakesKey(m_Completer, e)) {
        e->ignore();
        return;
    }
    const bool isShortcut = m_Completer != nullptr && e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_E;
    if (!isShortcut) {
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            const int step = e->key() == Qt::Key_Up ? 1 : -1;
            // Index -1 stands for the empty line and 0 for the newest command. With three commands
            // the range is -1 to 2: Up at 2 changes nothing, and Down from 0 clears the line.
            const int index = qBound(-1, m_CommandHistoryIndex + step, m_CommandHistory.size() - 1);
            if (index != m_CommandHistoryIndex) {
                m_CommandHistoryIndex = index;
                setPlainText(index < 0 ? QString() : m_CommandHistory.at(index));
                moveCursor(QTextCursor::End);
            }
            return;
        }
        // Handled before the base class sees the key, so no line break gets into the command.
        // While the popup is open Return has already been taken above and chooses an entry
        // instead.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            OnConsoleEnterPressed();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    if (m_Completer != nullptr) {
        krzcompletion::CompleteAfterKey(m_Completer, this, e, isShortcut);
    }
}

// While commands are blocked, Return does nothing and the typed text stays for a later try. An
// accepted command goes to the front of the history, and browsing starts again from the empty
// line.
void KRZLineEdit::OnConsoleEnterPressed()
{
    const QString text = toPlainText();
    if (!m_AllowCommands || text.isEmpty()) {
        return;
    }
    m_CommandHistory.prepend(text);
    m_CommandHistoryIndex = -1;
    emit OnCommandGiven(text);
}

// The file tree must exist before SetRootFolder, which gives it its model. The first console
// refresh is posted and not called, so it runs from the event loop once construction is over.
DatabaseTool::DatabaseTool(ScriptManager *sm, QWidget *parent)
    : QWidget(parent), m_ConsoleMutex(new QMutex()), m_ScriptManager(sm), m_Link(std::make_shared<ScriptToolLink>())
{
    m_Path_Work = QCoreApplication::applicationDirPath();
    m_Path_Current = m_Path_Work;
    m_Path_OpenFiles = m_Path_Work + "/databasefolder.ini";
    m_Dir = m_Path_Work;

    icon_start = AssetIcon("start1.png");
    icon_pause = AssetIcon("pause2.png");
    icon_stop = AssetIcon("stop1.png");
    icon_open = AssetIcon("fileopen.png");
    icon_save = AssetIcon("filesave.png");
    icon_saveas = AssetIcon("filesaveas.png");
    icon_new = AssetIcon("new.png");
    icon_delete = AssetIcon("deletereport4.png");
    icon_info = AssetIcon("Info.png");
    icon_map = AssetIcon("map.png");
    icon_script = AssetIcon("onewfile.png");
    icon_runfile = AssetIcon("runfile.png");
    icon_diropen = AssetIcon("diropen.png");

    auto *layout = new QVBoxLayout(this);
    m_MenuWidget = new QWidget(this);
    m_MenuLayout = new QHBoxLayout(m_MenuWidget);
    m_MenuLayout->setContentsMargins(0, 0, 0, 0);
    auto *toolbar = new QToolBar(m_MenuWidget);
    toolbar->setIconSize(QSize(22, 22));
    connect(toolbar->addAction(*icon_diropen, "Set as working folder"), &QAction::triggered, this,
            &DatabaseTool::OnDirOpen);
    connect(toolbar->addAction(*icon_open, "Show file"), &QAction::triggered, this, &DatabaseTool::OnDisplay);
    connect(toolbar->addAction(*icon_delete, "Delete file"), &QAction::triggered, this, &DatabaseTool::OnDelete);
    m_MenuLayout->addWidget(toolbar);
    m_DirLabel = new ElidedLabel();
    m_DirLabel->setText(m_Path_Work);
    m_MenuLayout->addWidget(m_DirLabel, 1);
    layout->addWidget(m_MenuWidget);

    m_MainWidget = new QSplitter(this);
    layout->addWidget(m_MainWidget, 1);

    model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::rootPath());
    m_BrowseTree = new QTreeView(m_MainWidget);
    m_BrowseTree->setModel(model);
    // Leaves only the name column of the folder tree; the others hold size, type and date.
    for (int c = 1; c < model->columnCount(); c++) {
        m_BrowseTree->hideColumn(c);
    }
    m_BrowseTree->setCurrentIndex(model->index(m_Path_Work));
    m_BrowseTree->scrollTo(model->index(m_Path_Work));
    connect(m_BrowseTree, &QTreeView::clicked, this, &DatabaseTool::OnFileModelClicked);

    m_BrowseTree2 = new QTreeView(m_MainWidget);
    connect(m_BrowseTree2, &QTreeView::doubleClicked, this, &DatabaseTool::OnFileModel2DClicked);
    connect(m_BrowseTree2, &QTreeView::clicked, this, &DatabaseTool::OnFileModel2Clicked);
    SetRootFolder(m_Path_Work);

    m_TabFiles = new QTabWidget(m_MainWidget);
    m_FileEditor = new ScriptTool(sm, m_TabFiles);
    m_FileEditor->SetHomeDir(m_Path_Work);
    m_TabFiles->addTab(m_FileEditor, "Script");
    auto *consolePage = new QWidget(m_TabFiles);
    auto *consoleLayout = new QVBoxLayout(consolePage);
    m_FileConsole = new QPlainTextEdit(consolePage);
    m_FileConsole->setReadOnly(true);
    m_FileConsoleLineEdit = new KRZLineEdit(sm, consolePage);
    m_FileConsoleLineEdit->SetDir(m_Path_Work);
    consoleLayout->addWidget(m_FileConsole, 1);
    consoleLayout->addWidget(m_FileConsoleLineEdit);
    m_TabFiles->addTab(consolePage, "Console");
    connect(m_FileConsoleLineEdit, &KRZLineEdit::OnCommandGiven, this, &DatabaseTool::OnConsoleCommand);

    QTimer::singleShot(0, this, &DatabaseTool::UpdateConsole);
}

DatabaseTool::~DatabaseTool()
{
    // Waits for a callback that holds the link; later ones find it detached.
    m_Link->Detach();
    // The file model has no parent and is freed here, while the folder model belongs to this
    // widget. The mutex may go only after the detach above, because the end callback locks it
    // while attached.
    delete model2;
    delete m_ConsoleMutex;
    for (QIcon *icon : {icon_start, icon_pause, icon_stop, icon_open, icon_save, icon_saveas, icon_new, icon_delete,
                        icon_info, icon_map, icon_script, icon_runfile, icon_diropen}) {
        delete icon;
    }
}

// Polls for messages and posts itself again. A zero timer fires after the pending events are
// handled, so the window still gets its input and paint events in between. The timer is bound to
// this object and dies with it.
void DatabaseTool::UpdateConsole()
{
    AppendLeveledMessages(m_FileConsole, GetMessagesS());
    QTimer::singleShot(0, this, &DatabaseTool::UpdateConsole);
}

void DatabaseTool::OnFileModelClicked(QModelIndex index) { SetRootFolder(model->filePath(index)); }

// Builds a new model for each folder instead of moving the old one. Indexes taken from the earlier
// model are invalid after this call.
void DatabaseTool::SetRootFolder(QString rootPath2)
{
    KRZFileSystemModel *old = model2;
    model2 = new KRZFileSystemModel();
    model2->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    model2->setRootPath(rootPath2);
    m_BrowseTree2->setModel(model2);
    if (!rootPath2.isEmpty()) {
        // Cleaning removes doubled and trailing slashes, so "a//b/" is looked up as "a/b". Without
        // a valid index the view keeps the model's top level.
        const QModelIndex root = model2->index(QDir::cleanPath(rootPath2));
        if (root.isValid()) {
            m_BrowseTree2->setRootIndex(root);
        }
    }
    // Deleted only after the view has switched to the new model, so the view does not point at a
    // freed one.
    delete old;
    m_BrowseTree2->update();
    // A new model resets the header, so the width is set again each time.
    m_BrowseTree2->setColumnWidth(0, 300);
}

// A path that no longer exists, such as a file removed since it was listed, ends here with a
// message and without the callback. The callback otherwise runs for each file, including those
// opened here, with 0 as its second argument; OnDisplay passes 1.
void DatabaseTool::OnFileModel2DClicked(QModelIndex index)
{
    const QString path = model2->filePath(index);
    if (!QFileInfo::exists(path)) {
        AddMessageS("Could not open file: " + path, 0);
        return;
    }
    if (path.endsWith(".script") || path.endsWith(".run")) {
        m_FileEditor->OpenCode(path);
    } else if (path.endsWith(".tbl") || path.endsWith(".csv")) {
        auto *table = new MatrixTable();
        table->LoadAs(path, ",", false);
        auto *window = new LayerInfoWidget(table, false, false, false, false, false, false, true, true);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The window does not free the table through this code path by itself, so the table is
        // tied to its end. The signal comes from the QObject destructor, after the window's own
        // destructor has run, so the window can use the table until then.
        connect(window, &QObject::destroyed, [table] { delete table; });
        window->show();
    }
    if (m_FileCallBackSet) {
        m_FileCallBack(path, 0);
    }
}

void DatabaseTool::OnDelete()
{
    const QString path = model2->filePath(m_BrowseTree2->currentIndex());
    if (QMessageBox::question(this, "Delete", "Delete this file?", QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes) {
        return;
    }
    // Folders are refused, and so is the empty path that results when no file is current. The
    // removal is permanent and does not go through a recycle bin.
    if (QFileInfo(path).isFile()) {
        QFile::remove(path);
    }
}

// Takes the folder tree's current entry, stores it in the settings file and hands it to the script
// tool, each open editor and the console. If the file cannot be written, the folder still applies
// to this session.
void DatabaseTool::OnDirOpen()
{
    m_Path_Work = model->filePath(m_BrowseTree->currentIndex());
    m_DirLabel->setText(m_Path_Work);
    QSaveFile f(m_Path_OpenFiles);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        f.write(("[Runfile List]\n" + m_DirLabel->text() + "\n").toUtf8());
        f.commit();
    }
    m_FileEditor->SetHomeDir(m_Path_Work);
    for (int i = 0; i < m_FileEditor->Tabs()->count(); i++) {
        // A tab without an editor gives null and is passed over.
        if (CodeEditor *editor = m_FileEditor->EditorAt(i)) {
            editor->SetHomeDir(m_Path_Work);
        }
    }
    m_FileConsoleLineEdit->SetDir(m_Path_Work);
}

void DatabaseTool::OnDisplay()
{
    if (m_FileCallBackSet) {
        m_FileCallBack(model2->filePath(m_BrowseTree2->currentIndex()), 1);
    }
}

void DatabaseTool::OnScriptDone() { AddMessageS(QStringLiteral("Done"), 3); }

// Runs one command at a time: input is blocked here and released either by the end callback or by
// the failed-compile branch below. A new way out of this function after the script is created has
// to release it too.
void DatabaseTool::OnConsoleCommand(QString command)
{
    {
        QMutexLocker lock(m_ConsoleMutex);
        m_FileConsoleLineEdit->AllowCommands(false);
    }
    m_FileConsole->appendPlainText(command);
    m_FileConsoleLineEdit->clear();
    m_Link->DeleteEnded();
    if (m_ScriptManager == nullptr) {
        return;
    }

    auto *s = new KRZScript();
    s->SetCode(command);
    s->SetSingleLine(true);
    s->SetPreProcess(true);
    s->SetHomeDir(m_Path_Work + "/");
    s->SetCallBackPrint([](QString) {});
    s->SetCallBackCompilerError(&LogCompilerMessage);
    s->SetCallBackException(
        [](asIScriptContext *) { AddMessageS(QStringLiteral("Exception encountered when running script"), 0); });
    // The shared pointer keeps the link alive even when the tool is gone. The input line and the
    // mutex are plain pointers and do not get that protection.
    std::shared_ptr<ScriptToolLink> link = m_Link;
    KRZLineEdit *edit = m_FileConsoleLineEdit;
    QMutex *mutex = m_ConsoleMutex;
    s->SetCallBackDone([link, edit, mutex, s](bool) {
        // Copies: Ended may delete this callback with its script.
        const std::shared_ptr<ScriptToolLink> keep = link;
        KRZScript *self = s;
        KRZLineEdit *line = edit;
        QMutex *lockOf = mutex;
        // The two plain pointers are valid only while the tool is attached. The destructor's
        // detach waits for this block, so they cannot vanish in the middle of it.
        keep->IfAttached([line, lockOf] {
            QMutexLocker lock(lockOf);
            line->AllowCommands(true);
        });
        AddMessageS(QStringLiteral("Done"), 3);
        // Comes last because the script, and this callback with it, may be gone when it returns.
        keep->Ended(self);
    });

    m_ScriptManager->CompileScript_Generic(s);
    if (!s->IsCompiled()) {
        AddMessageS(QStringLiteral("Compilation Error"), 2);
        // The script has been neither adopted nor queued at this point, so this branch has to
        // release the input and delete the script itself.
        QMutexLocker lock(m_ConsoleMutex);
        m_FileConsoleLineEdit->AllowCommands(true);
        delete s;
        return;
    }
    // Adopted before it is queued, so that the link knows the script by the time its end callback
    // runs. Once queued it may already have ended and been deleted, so it must not be touched
    // after the next line.
    m_Link->Adopt(s);
    QueueScriptJob(m_ScriptManager, s);
}
