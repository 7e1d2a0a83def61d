/*
 * Turns one script function into a form that writes, compiles and runs a call to it. The
 * constructor derives inputs and output options from the function's parameters and return type,
 * and their changes lead to onParameterChanged, which regenerates the script text in m_Code. Run
 * compiles whatever m_Code holds, so hand edits are run as typed. A run finishes on another thread
 * and may outlast the dialog, so its callback holds the shared m_Link and never the dialog itself.
 * Logged messages are fetched by UpdateConsole on the dialog's own thread.
 */
#include "interface/tools/tooldialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/console/consoletool.h"
#include "interface/scripting/scriptruncontrol.h"
#include "interface/scripting/scripttool.h"
#include "interface/tools/toolparameterwidget.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/switchbutton.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

namespace {

// The save statement and the save dialog's filter of a result type.
struct ResultSaver
{
    // Compared with the name of the function's return type, case included.
    const char *type;
    // The statement up to the comma before the path. Callers append the quoted path and the
    // closing bracket, giving for example SaveTable(result,"out.csv");
    const char *prefix;
    const char *filter;
};

// The constructor offers the save controls for exactly the types in this table.
const ResultSaver kSavers[] = {
    {"Map", "SaveMapAbsPath(result,", "*.map *.tif *.csf;;*.*"},
    {"Shapes", "SaveVectorAbsPath(result,", "*.shp;;*.*"},
    {"Table", "SaveTable(result,", "*.tbl *.csv;;*.*"},
};

// The result points into the static table, so nobody frees it. It is null for a type without a
// save statement, which callers have to check.
const ResultSaver *SaverFor(const QString &type)
{
    for (const ResultSaver &s : kSavers) {
        if (type == QLatin1String(s.type)) {
            return &s;
        }
    }
    return nullptr;
}

// As the form shows it: "integer (32)" for int.
QString TypeName(KRZScriptEngine *engine, int typeId)
{
    // Types without type info, such as the primitives, take their name from the engine's base type
    // names instead.
    asITypeInfo *type = engine->GetTypeInfoById(typeId);
    return type != nullptr ? QString::fromUtf8(type->GetName()) : engine->GetBaseTypeName(typeId);
}

// The line has no parent yet; the layout it is added to takes it over.
QFrame *SunkenLine()
{
    auto *line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Order matters here: the parameter widgets, switches and m_Code must all exist before the
// onParameterChanged call at the end reads them. For the same reason no control may signal a
// change before m_Code has been created.
ToolDialog::ToolDialog(ScriptManager *sm, MapViewTool *, ScriptFunctionInfo function)
    : m_Function(std::move(function)), m_ScriptManager(sm), m_Link(std::make_shared<ScriptToolLink>())
{
    KRZScriptEngine *engine = sm->m_Engine;
    asIScriptFunction *f = m_Function.Function;

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, so a function with many parameters scrolls
    // instead of enlarging the dialog.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto *content = new QWidget();
    m_MainLayout = new QVBoxLayout(content);
    scroll->setWidget(content);

    m_FunctionNameBox = new QLabel(QString::fromUtf8(f->GetName()));
    QFont nameFont = m_FunctionNameBox->font();
    nameFont.setPointSize(15);
    m_FunctionNameBox->setFont(nameFont);

    m_FunctionDescriptionBox = new QGroupBox("Description");
    m_FunctionParametersBox = new QGroupBox("Input Parameters");
    m_FunctionOutputBox = new QGroupBox("Output");
    m_FunctionRunCodeBox = new QGroupBox("Run Code");
    m_FunctionDescriptionBoxL = new QVBoxLayout(m_FunctionDescriptionBox);
    m_FunctionParametersBoxL = new QVBoxLayout(m_FunctionParametersBox);
    m_FunctionOutputBoxL = new QVBoxLayout(m_FunctionOutputBox);
    m_FunctionRunCodeBoxL = new QVBoxLayout(m_FunctionRunCodeBox);

    for (asUINT i = 0; i < f->GetParamCount(); i++) {
        int typeId = 0;
        // Both pointers can still be null after GetParam, for an unnamed parameter or one without
        // a default, so each is checked before use.
        const char *name = nullptr;
        const char *defaultArg = nullptr;
        f->GetParam(i, &typeId, nullptr, &name, &defaultArg);
        QString label;
        if (name != nullptr && name[0] != '\0') {
            label += " " + QString::fromUtf8(name);
        }
        // An int parameter named count with default 3 ends up labelled " count ( integer (32)
        // ,default = 3) ".
        label += " ( " + TypeName(engine, typeId);
        const QString defaultText = defaultArg != nullptr ? QString::fromUtf8(defaultArg) : QString();
        if (!defaultText.isEmpty()) {
            label += " ,default = " + defaultText;
        }
        label += ") ";
        ParameterSelectionWidget *w = GetSelectionWidgetFromType(engine, typeId, defaultText);
        if (w != nullptr) {
            m_FunctionParametersBoxL->addWidget(new QLabel(label));
            m_FunctionParametersBoxL->addWidget(w);
            m_FunctionParametersBoxL->addWidget(SunkenLine());
            connect(w, &ParameterSelectionWidget::OnValueChanged, this, &ToolDialog::onParameterChanged);
        }
        // A null widget is appended as well, so that an index in this list is always the
        // parameter's index in the call.
        m_ParameterWidgets.append(w);
    }

    const QString returnType = ReturnTypeName();
    m_FunctionOutputBoxL->addWidget(new QLabel(returnType));
    // A Table can be saved but not added to the map view. Controls that do not apply keep their
    // null pointers, which is why onParameterChanged tests them.
    if (returnType == "Map" || returnType == "Shapes") {
        m_SwitchAdd = new SwitchButton(nullptr, SwitchButton::Style::ONOFF);
        m_FunctionOutputBoxL->addWidget(new QLabeledWidget("Add File To Map View ", m_SwitchAdd));
        connect(m_SwitchAdd, &SwitchButton::valueChanged, this, &ToolDialog::AddChanged);
    }
    if (SaverFor(returnType) != nullptr) {
        m_SwitchSave = new SwitchButton(nullptr, SwitchButton::Style::ONOFF);
        m_FunctionOutputBoxL->addWidget(new QLabeledWidget("Save To File ", m_SwitchSave));
        m_SaveFile = new QLineEdit();
        auto *saveButton = new QToolButton();
        saveButton->setIcon(QIcon(AssetPath("filesave.png")));
        m_FunctionOutputBoxL->addWidget(new QWidgetHDuo(m_SaveFile, saveButton));
        connect(m_SwitchSave, &SwitchButton::valueChanged, this, &ToolDialog::SaveChanged);
        connect(m_SaveFile, &QLineEdit::textChanged, this, &ToolDialog::SaveFileChanged);
        connect(saveButton, &QToolButton::pressed, this, &ToolDialog::OnSavePressed);
        m_SaveRaster = returnType == "Map";
        m_SaveShapeFile = returnType == "Shapes";
        m_SaveTable = returnType == "Table";
    }

    m_CodeEdit = new SwitchButton(nullptr, SwitchButton::Style::ONOFF);
    m_FunctionRunCodeBoxL->addWidget(new QLabeledWidget("Edit Code ", m_CodeEdit));
    connect(m_CodeEdit, &SwitchButton::valueChanged, this, &ToolDialog::CodeEditChanged);
    m_Code = new QPlainTextEdit();
    // Disabled until Edit Code is switched on; the text is run either way.
    m_Code->setEnabled(false);
    m_Messages = new QPlainTextEdit();
    m_Messages->setEnabled(false);
    m_FunctionRunCodeBoxL->addWidget(m_Code);
    m_FunctionRunCodeBoxL->addWidget(m_Messages);

    m_ButtonWidget = new QWidget();
    m_ButtonLayout = new QHBoxLayout(m_ButtonWidget);
    m_RunButton = new QPushButton("Run");
    m_CancelButton = new QPushButton("Cancel");
    m_ButtonLayout->addWidget(m_RunButton);
    m_ButtonLayout->addWidget(m_CancelButton);
    connect(m_RunButton, &QPushButton::clicked, this, &ToolDialog::onOkClicked);
    connect(m_CancelButton, &QPushButton::clicked, this, &ToolDialog::onCancelClicked);

    m_MainLayout->addWidget(m_FunctionNameBox);
    m_MainLayout->addWidget(m_FunctionDescriptionBox);
    m_MainLayout->addWidget(m_FunctionParametersBox);
    m_MainLayout->addWidget(m_FunctionOutputBox);
    m_MainLayout->addWidget(m_FunctionRunCodeBox);
    m_MainLayout->addWidget(m_ButtonWidget);
    setMinimumSize(400, 600);

    onParameterChanged();
    // The zero timer defers the first fetch until the event loop runs, after construction has
    // finished.
    QTimer::singleShot(0, this, &ToolDialog::UpdateConsole);
}

// Callbacks of runs still going own a share of the link, so the link outlives the dialog and
// Detach tells it that the dialog is gone.
ToolDialog::~ToolDialog() { m_Link->Detach(); }

QString ToolDialog::ReturnTypeName() const
{
    return TypeName(m_ScriptManager->m_Engine, m_Function.Function->GetReturnTypeId());
}

// Rebuilds the whole script from the current state of the form, so nothing of the previous text
// survives.
void ToolDialog::onParameterChanged()
{
    // Hand-edited code must not be overwritten. Switching editing off does not rebuild the text by
    // itself; the next change in the form does.
    if (m_CodeEdit != nullptr && m_CodeEdit->value()) {
        return;
    }
    const QString name = QString::fromUtf8(m_Function.Function->GetName());
    const QString returnType = ReturnTypeName();
    // The code names the type as scripts do ("int", not "integer (32)"); a
    // void function has no result to name.
    const QString codeType = m_ScriptManager->m_Engine->GetTypeName(m_Function.Function->GetReturnTypeId());
    // An int function Count with inputs 3 and 4 gives "int result = Count(3,4);", while a void one
    // gives "Count(3,4);".
    QString text = codeType == "void" ? name + "(" : codeType + " result = " + name + "(";
    for (int i = 0; i < m_ParameterWidgets.size(); i++) {
        if (i > 0) {
            text += ",";
        }
        // A parameter without a widget leaves its place between the commas empty, so the later
        // arguments keep their positions.
        if (m_ParameterWidgets.at(i) != nullptr) {
            text += m_ParameterWidgets.at(i)->GetValueAsString();
        }
    }
    text += ");";
    if (m_SwitchAdd != nullptr && m_SwitchAdd->value()) {
        // This and the save statement use the variable result declared by the first statement.
        // Their switches exist only for return types that produce one.
        text += "\nAddViewLayer(result,\"" + ScriptStringLiteral(name) + "\");";
    }
    const ResultSaver *saver = SaverFor(returnType);
    // The path is read from the line edit, so a typed path counts as much as one picked in the
    // file dialog. It is escaped: C:\out.csv appears in the script as "C:\\out.csv".
    if (saver != nullptr && m_SwitchSave != nullptr && m_SaveFile != nullptr && m_SwitchSave->value()) {
        text += "\n" + QString::fromLatin1(saver->prefix) + "\"" + ScriptStringLiteral(m_SaveFile->text()) + "\");";
    }
    m_Code->setPlainText(text);
}

void ToolDialog::CodeEditChanged(bool on) { m_Code->setEnabled(on); }

void ToolDialog::OnSavePressed()
{
    const ResultSaver *saver = SaverFor(ReturnTypeName());
    const QString path = QFileDialog::getSaveFileName(this, "Select the map:", m_SaveDir,
                                                      saver != nullptr ? saver->filter : "*.*;;");
    // Cancelling the file dialog gives an empty path and leaves the earlier choice in place.
    if (!path.isEmpty()) {
        m_SaveDir = QFileInfo(path).absolutePath();
        m_SaveName = path;
        if (saver != nullptr) {
            m_SaveText = QString::fromLatin1(saver->prefix) + "\"" + ScriptStringLiteral(path) + "\");";
        }
        if (m_SaveFile != nullptr) {
            // A changed text already rebuilds the code through SaveFileChanged; the call at the
            // end covers the other cases.
            m_SaveFile->setText(path);
        }
    }
    onParameterChanged();
}

void ToolDialog::onOkClicked(bool)
{
    m_Link->DeleteEnded();
    // This function owns the script until Adopt; a failed compilation therefore deletes it here.
    auto *s = new KRZScript();
    s->SetCode(m_Code->toPlainText());
    s->SetSingleLine(true);
    s->SetPreProcess(true);
    // The callbacks are set before compiling so that compiler messages have somewhere to go.
    // Neither this one nor the exception callback captures the dialog.
    s->SetCallBackCompilerError(&LogCompilerMessage);
    s->SetCallBackException(
        [](asIScriptContext *) { AddMessageS(QStringLiteral("Exception encountered when running script"), 0); });
    m_ScriptManager->CompileScript_Generic(s);
    if (!s->IsCompiled()) {
        AddMessageS(QStringLiteral("Compilation Error"), 2);
        delete s;
        return;
    }
    // The callback captures this copy rather than the dialog, which may be closed before the
    // script ends.
    std::shared_ptr<ScriptToolLink> link = m_Link;
    s->SetCallBackDone([link, s](bool) {
        // Copies: Ended may delete this callback with its script.
        const std::shared_ptr<ScriptToolLink> keep = link;
        KRZScript *self = s;
        OnScriptDone();
        keep->Ended(self);
    });
    // Adopt must come before RunScript, because the run can end on its own thread before RunScript
    // returns. After that call s must not be touched, since Ended may already have deleted it.
    m_Link->Adopt(s);
    m_ScriptManager->RunScript(s);
}

void ToolDialog::OnScriptDone() { AddMessageS(QStringLiteral("Done"), 3); }

// Each call arms the next, so messages are fetched again and again while the event loop runs.
// Passing this as the timer's context ends the chain when the dialog is destroyed. Fetching here
// keeps the script's thread away from m_Messages.
void ToolDialog::UpdateConsole()
{
    AppendLeveledMessages(m_Messages, GetMessagesSTD());
    QTimer::singleShot(0, this, &ToolDialog::UpdateConsole);
}
