#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

#include "scripting/scriptcatalogue.h"

class MapViewTool;
class ParameterSelectionWidget;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class ScriptManager;
class ScriptToolLink;
class SwitchButton;

// A form for one script function: an input per parameter, output options
// for map, shapes and table results, the generated call and the output of
// its runs.
class ToolDialog : public QDialog
{
    Q_OBJECT

public:
    // The map view tool is accepted and not used.
    ToolDialog(ScriptManager *sm, MapViewTool *mvt, ScriptFunctionInfo function);
    // Running scripts keep going; their late callbacks only log.
    ~ToolDialog() override;

    void onParameterChanged();
    void AddChanged(bool) { onParameterChanged(); }
    void SaveChanged(bool) { onParameterChanged(); }
    void SaveFileChanged(QString) { onParameterChanged(); }
    void CodeEditChanged(bool on);
    void OnSavePressed();
    void onOkClicked(bool);
    void onCancelClicked(bool) { reject(); }
    // On the run's pool thread; it reaches nothing of the dialog.
    static void OnScriptDone();
    void UpdateConsole();

    QPlainTextEdit *Code() const { return m_Code; }
    QPlainTextEdit *Messages() const { return m_Messages; }
    SwitchButton *CodeEditSwitch() const { return m_CodeEdit; }
    SwitchButton *SaveSwitch() const { return m_SwitchSave; }
    SwitchButton *AddSwitch() const { return m_SwitchAdd; }
    QLineEdit *SaveFile() const { return m_SaveFile; }
    QPushButton *RunButton() const { return m_RunButton; }
    QPushButton *CancelButton() const { return m_CancelButton; }
    const QList<ParameterSelectionWidget *> &ParameterWidgets() const { return m_ParameterWidgets; }

private:
    QString ReturnTypeName() const;

    QVBoxLayout *m_MainLayout = nullptr;
    QLabel *m_FunctionNameBox = nullptr;
    QGroupBox *m_FunctionDescriptionBox = nullptr;
    QGroupBox *m_FunctionParametersBox = nullptr;
    QGroupBox *m_FunctionOutputBox = nullptr;
    QGroupBox *m_FunctionRunCodeBox = nullptr;
    QVBoxLayout *m_FunctionDescriptionBoxL = nullptr;
    QVBoxLayout *m_FunctionParametersBoxL = nullptr;
    QVBoxLayout *m_FunctionOutputBoxL = nullptr;
    QVBoxLayout *m_FunctionRunCodeBoxL = nullptr;
    QWidget *m_ButtonWidget = nullptr;
    QHBoxLayout *m_ButtonLayout = nullptr;
    QPushButton *m_RunButton = nullptr;
    QPushButton *m_CancelButton = nullptr;
    QList<ParameterSelectionWidget *> m_ParameterWidgets;
    QPlainTextEdit *m_Code = nullptr;
    QPlainTextEdit *m_Messages = nullptr;
    SwitchButton *m_CodeEdit = nullptr;
    SwitchButton *m_SwitchSave = nullptr;
    QLineEdit *m_SaveFile = nullptr;
    SwitchButton *m_SwitchAdd = nullptr;
    ScriptFunctionInfo m_Function;
    ScriptManager *m_ScriptManager = nullptr;
    QString m_SaveName;
    QString m_SaveDir;
    QString m_SaveText;
    bool m_SaveRaster = false;
    bool m_SaveTable = false;
    bool m_SaveShapeFile = false;
    // Shared with the callbacks of this dialog's runs.
    std::shared_ptr<ScriptToolLink> m_Link;
};
