#pragma once

#include <QFileSystemModel>
#include <QIcon>
#include <QMutex>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class ElidedLabel;
class KRZScript;
class KRZScriptCompleter;
class QComboBox;
class QHBoxLayout;
class QSplitter;
class QTabWidget;
class QTreeView;
class ScriptManager;
class ScriptTool;
class ScriptToolLink;

// The plain files of a folder, with icons by file type.
class KRZFileSystemModel : public QFileSystemModel
{
    Q_OBJECT

public:
    KRZFileSystemModel();
    ~KRZFileSystemModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString m_Dir;
    QIcon *icon_start, *icon_pause, *icon_stop, *icon_open, *icon_save, *icon_saveas, *icon_new, *icon_info,
        *icon_delete, *icon_map, *icon_script, *icon_runfile, *icon_diropen, *icon_table, *icon_vector,
        *icon_pointcloud;
};

// The console's command line: a history (Up and Down), completion, and
// Return to give the command while commands are allowed.
class KRZLineEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    KRZLineEdit(ScriptManager *sm, QWidget *parent);
    ~KRZLineEdit() override;

    // Safe from any thread.
    void AllowCommands(bool allow) { m_AllowCommands = allow; }
    bool CommandsAllowed() const { return m_AllowCommands; }
    void SetDir(QString dir);
    KRZScriptCompleter *completer() const { return m_Completer; }
    const QStringList &History() const { return m_CommandHistory; }

signals:
    void OnCommandGiven(QString command);

public slots:
    void OnConsoleEnterPressed();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QStringList m_CommandHistory;
    int m_CommandHistoryIndex = -1;
    // Written by a command's done callback on its pool thread.
    std::atomic<bool> m_AllowCommands{true};
    ScriptManager *m_ScriptManager = nullptr;
    KRZScriptCompleter *m_Completer = nullptr;
};

// A file browser with a console: a folder tree, the files of the chosen
// folder, open, show and delete actions, a script tool for script files, and
// a command line whose commands run as one-line scripts.
class DatabaseTool : public QWidget
{
    Q_OBJECT

public:
    DatabaseTool(ScriptManager *sm, QWidget *parent);
    // Detaches from running commands: their late callbacks only log.
    ~DatabaseTool() override;

    void SetFileCallBack(std::function<bool(QString, int)> f)
    {
        m_FileCallBack = std::move(f);
        m_FileCallBackSet = true;
    }
    void SetOpenFilesPath(QString path) { m_Path_OpenFiles = path; }
    QString GetWorkDir() const { return m_Path_Work; }

    QTreeView *FolderTree() const { return m_BrowseTree; }
    QTreeView *FileTree() const { return m_BrowseTree2; }
    KRZFileSystemModel *FileModel() const { return model2; }
    QFileSystemModel *FolderModel() const { return model; }
    QPlainTextEdit *Console() const { return m_FileConsole; }
    KRZLineEdit *CommandLine() const { return m_FileConsoleLineEdit; }
    ScriptTool *FileEditor() const { return m_FileEditor; }
    ElidedLabel *DirLabel() const { return m_DirLabel; }

public slots:
    void UpdateConsole();
    void OnFileModelClicked(QModelIndex index);
    void SetRootFolder(QString rootPath2);
    void OnFileModel2DClicked(QModelIndex index);
    void OnFileModel2Clicked(QModelIndex) {}
    void OnDelete();
    void OnDirOpen();
    void OnOpen() {}
    void OnOpenScript() {}
    void OnDisplay();
    void OnOpenRunFile() {}
    void OnInfo() {}
    void OnScriptDone();
    void OnScriptCallBackPrint(QString) {}
    void OnConsoleCommand(QString command);

private:
    QMutex *m_ConsoleMutex = nullptr;
    QSplitter *m_MainWidget = nullptr;
    QPlainTextEdit *m_FileConsole = nullptr;
    KRZLineEdit *m_FileConsoleLineEdit = nullptr;
    ScriptTool *m_FileEditor = nullptr;
    QTabWidget *m_TabFiles = nullptr;
    QWidget *m_MenuWidget = nullptr;
    QHBoxLayout *m_MenuLayout = nullptr;
    QComboBox *m_DirBox = nullptr;
    QString m_Dir;
    QIcon *icon_start, *icon_pause, *icon_stop, *icon_open, *icon_save, *icon_saveas, *icon_new, *icon_delete,
        *icon_info, *icon_map, *icon_script, *icon_runfile, *icon_diropen;
    ScriptManager *m_ScriptManager = nullptr;
    QFileSystemModel *model = nullptr;
    QTreeView *m_BrowseTree = nullptr;
    KRZFileSystemModel *model2 = nullptr;
    QTreeView *m_BrowseTree2 = nullptr;
    ElidedLabel *m_DirLabel = nullptr;
    QString m_Path_Work;
    QString m_Path_Current;
    QString m_Path_OpenFiles;
    std::function<bool(QString, int)> m_FileCallBack;
    bool m_FileCallBackSet = false;
    // Shared with the callbacks of running commands.
    std::shared_ptr<ScriptToolLink> m_Link;
};
