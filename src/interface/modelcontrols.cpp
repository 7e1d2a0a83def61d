/*
 * Runs the control side of a model window: the parameter fields, the list of recent run files, and
 * the start, pause, stop and progress of a run. The parameter table is the centre: the panel is
 * built from it, UpdateInterface copies it to the fields, and UpdateParameters copies the fields
 * back before a save or a start. Results travel the other way: CopyStepRecord fills m_ModelData
 * under the model's data mutex and queues one refresh of the widgets. Icons must be loaded before
 * the actions, signal mappers created before the panel, and paths set before the list is read.
 */
#include "interface/modelcontrols.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutexLocker>
#include <QProgressBar>
#include <QSaveFile>
#include <QScrollArea>
#include <QSignalMapper>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/mapview/mapviewtool.h"
#include "interface/qtplot/modelstattool.h"
#include "io/gdal/iogdal.h"
#include "model/model.h"
#include "model/parameters/parametermanager.h"

namespace {

// The bracket matters: ReadRunFileList skips lines that begin with one, so the header is not taken
// for a file.
const QString RUNFILE_LIST_HEADER = QStringLiteral("[Runfile List]");

QFont PanelFont(int size)
{
    return QFont("Helvetica", size);
}

// A row: a widget with a horizontal layout of no margin.
QHBoxLayout *NewRow(QWidget **row, int spacing)
{
    *row = new QWidget();
    // Constructing the layout on the widget installs it there, which is how BuildParameterPanel
    // finds it again through row->layout().
    auto *layout = new QHBoxLayout(*row);
    layout->setMargin(0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *NameLabel(const KRZParameter &p)
{
    auto *label = new QLabel(p.m_Name);
    label->setFont(PanelFont(10));
    return label;
}

QLineEdit *ValueField(const QString &text)
{
    auto *field = new QLineEdit(text);
    field->setFont(PanelFont(10));
    return field;
}

// The lists are held by pointer, so copying the outer list alone would share them. A null entry
// becomes an empty list, which keeps each series at its outlet's index.
QList<QList<float> *> CopySeries(const QList<QList<float> *> &series)
{
    QList<QList<float> *> copy;
    for (const QList<float> *s : series) {
        copy.append(new QList<float>(s != nullptr ? *s : QList<float>()));
    }
    return copy;
}

// Grows the list but does not shorten it: one series and three outlets give two empty series more.
void PadSeries(QList<QList<float> *> *series, int count)
{
    while (series->size() < count) {
        series->append(new QList<float>());
    }
}

} // namespace

// The record must own its series. The lists are cleared after the delete, so a second call finds
// nothing to free.
void FreeOutletSeries(MODELTOINTERFACE *record)
{
    qDeleteAll(record->H);
    qDeleteAll(record->V);
    qDeleteAll(record->Q);
    record->H.clear();
    record->V.clear();
    record->Q.clear();
}

// m_Self is the parent of the widgets and the receiver of the connections, so its class must
// declare the slots that are named here by text.
ModelControls::ModelControls(QWidget *self, QString dirDialogTitle) : m_Self(self), m_DirDialogTitle(dirDialogTitle) {}

// A QIcon is not a QObject, so no parent frees these.
ModelControls::~ModelControls()
{
    for (QIcon *icon : {icon_start, icon_pause, icon_stop, icon_open, icon_save, icon_saveas, icon_new, icon_info}) {
        delete icon;
    }
}

// One mapper serves each kind of field, so many browse buttons can share a slot. The int it
// delivers is a position in m_ParameterWidgetList.
void ModelControls::CreateSignalMappers()
{
    for (QSignalMapper **m : {&m_SignalMapper_UI, &m_SignalMapper_Bool, &m_SignalMapper_Map, &m_SignalMapper_Dir,
                              &m_SignalMapper_File, &m_SignalMapper_Float, &m_SignalMapper_Int,
                              &m_SignalMapper_MultiCheck}) {
        *m = new QSignalMapper(m_Self);
    }
    QObject::connect(m_SignalMapper_UI, SIGNAL(mappedString(QString)), m_Self, SLOT(SignalFunction_UI(QString)));
    // These slots are looked up by text at run time: a misspelt name compiles and then fails with
    // a console warning.
    const std::pair<QSignalMapper *, const char *> byInt[] = {
        {m_SignalMapper_Dir, SLOT(SignalFunction_Dir(int))},     {m_SignalMapper_Map, SLOT(SignalFunction_Map(int))},
        {m_SignalMapper_File, SLOT(SignalFunction_File(int))},   {m_SignalMapper_Float, SLOT(SignalFunction_Float(int))},
        {m_SignalMapper_Int, SLOT(SignalFunction_Int(int))},
        {m_SignalMapper_MultiCheck, SLOT(SignalFunction_MultiCheck(int))},
    };
    for (const auto &c : byInt) {
        QObject::connect(c.first, SIGNAL(mappedInt(int)), m_Self, c.second);
    }
}

// Can be called again, as each old icon is deleted first; the pointers must therefore be null or
// valid on the first call.
void ModelControls::LoadIcons()
{
    const QString assets = m_Dir + "/assets/";
    const std::pair<QIcon **, const char *> icons[] = {
        {&icon_start, "start1.png"},  {&icon_pause, "pause2.png"},       {&icon_stop, "stop1.png"},
        {&icon_open, "fileopen.png"}, {&icon_save, "filesave.png"},      {&icon_saveas, "filesaveas.png"},
        {&icon_new, "new.png"},       {&icon_info, "Info.png"},
    };
    for (const auto &icon : icons) {
        delete *icon.first;
        *icon.first = new QIcon(assets + icon.second);
    }
}

void ModelControls::CreateActions(QMenuBar *bar)
{
    struct ActionRow
    {
        QAction **action;
        const char *text;
        QIcon *icon;
        const char *tip;
        bool checkable;
        const char *slot;
    };
    // The table takes the icon pointers as they are now, and a null one gives an action without an
    // icon. Each action keeps its own QIcon, so a later LoadIcons does not affect it.
    const ActionRow rows[] = {
        {&newAct, "&New", nullptr, "Create a new file", false, SLOT(newFile())},
        {&openAct, "&Open", icon_open, "Open an existing file", false, SLOT(open())},
        {&saveAct, "&Save", icon_save, "Save the document to disk", false, SLOT(save())},
        {&saveasAct, "&Save As", icon_saveas, "Save the document to disk", false, SLOT(saveas())},
        {&startAct, "&Start", icon_start, "Start the simulation", true, SLOT(start())},
        {&pauseAct, "&Pause", icon_pause, "Pause the simulation", true, SLOT(pause())},
        {&stopAct, "&Stop", icon_stop, "Stop the simulation", false, SLOT(stop())},
    };
    for (const ActionRow &r : rows) {
        auto *a = r.icon != nullptr ? new QAction(*r.icon, r.text, m_Self) : new QAction(r.text, m_Self);
        a->setStatusTip(r.tip);
        a->setCheckable(r.checkable);
        QObject::connect(a, SIGNAL(triggered()), m_Self, r.slot);
        *r.action = a;
    }
    newAct->setShortcuts(QKeySequence::New);
    // Without a menu bar the actions still exist and can be placed elsewhere.
    if (bar != nullptr) {
        bar->addSeparator();
        bar->addActions({newAct, openAct, saveAct, saveasAct});
        bar->addSeparator();
        bar->addActions({startAct, pauseAct, stopAct});
        bar->addSeparator();
    }
}

void ModelControls::CreateRunFileWidgets()
{
    m_DropDown = new QComboBox(m_Self);
    m_delButton = new QToolButton(m_Self);
    m_delButton->setIcon(QIcon(m_Dir + "/assets/" + "deletereport4.png"));
    m_delButton->setIconSize(QSize(18, 18));
    m_delButton->resize(18, 18);
    m_delButton->setEnabled(true);
    QObject::connect(m_delButton, SIGNAL(pressed()), m_Self, SLOT(OnRunFileDeleteFromList()));
}

void ModelControls::CreateProgressAndStats()
{
    m_ProgressBar = new QProgressBar(m_Self);
    // The tool gets the record that CopyStepRecord fills, so a refresh just has to tell it that
    // the data changed.
    m_ModelStatTool = new ModelStatTool(m_Model, m_ModelData, m_Self);
}

void ModelControls::SetRunFilePaths()
{
    m_Path_Current = QCoreApplication::applicationDirPath() + "/";
    m_Path_runfiles = m_Path_Current + "runfiles.ini";
}

// Rebuilds the list from disk, loads the first usable run file and writes the cleaned list back.
void ModelControls::ReadRunFileList()
{
    QFile file(m_Path_runfiles);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QString text = QString::fromUtf8(file.readAll());
        // Text from the first null character on is ignored.
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            text.truncate(nul);
        }
        lines = text.split('\n');
        file.close();
    }
    // A missing list is written with its header alone at the end.
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Drops headings, blank lines and files that are gone or cannot be opened, so they also
        // vanish from the rewritten list.
        if (line.startsWith("[") || !QFileInfo(line).isFile() || !QFile(line).open(QIODevice::ReadOnly)) {
            continue;
        }
        // The first usable file is loaded and lands in the list through PutOnTop; if loading fails
        // the list is still empty and the next line is tried. That import already rewrites the
        // list file with one entry, which loses nothing because all lines were read beforehand.
        if (m_DropDown->count() == 0) {
            ImportRunfile(line);
        } else {
            m_DropDown->addItem(line);
        }
    }
    ExportRunfileList();
}

// Turns the flat parameter list into tabs, boxes and rows by comparing each level with the
// previous one. The stack holds the layouts around the current one: opening a tab or box pushes,
// stepping to a lower level pops.
void ModelControls::BuildParameterPanel(QTabWidget *tabs)
{
    AddMessage("Using parameter list to automatically generate widgets", 3);

    QList<QVBoxLayout *> stack{m_Layout};
    QVBoxLayout *current = m_Layout;
    TabWidgetLayouts.clear();
    int previous = -1;

    const QList<KRZParameter> parameters = m_ParameterManager->m_Parameters;
    for (int p = 0; p < parameters.size(); ++p) {
        const KRZParameter &par = parameters.at(p);
        // A negative level draws nothing and ends the current tab: after level 2 two layouts are
        // popped. With previous back at -1, a following label of level 0 opens a new tab.
        if (par.m_level < 0) {
            for (; previous > 0; --previous) {
                if (!stack.isEmpty()) {
                    current = stack.takeLast();
                }
            }
            previous = -1;
            continue;
        }

        ParameterWidget record;
        record.m_ParameterName = par.m_Name;
        record.m_ParameterIndex = p;
        // Taken before the append, so it is the position this record will have. It falls behind p
        // once a negative level was skipped: with one such entry before it, parameter 5 gets id 4.
        const int id = m_ParameterWidgetList.size();
        const bool isLabel = par.m_Type == KRZ_PARAMETER_LABEL;

        if (par.m_level > previous) {
            // A tab page scrolls, and it goes to the tab widget rather than into the current
            // layout.
            if (isLabel && par.m_level == 0) {
                auto *scroll = new QScrollArea();
                scroll->setWidgetResizable(true);
                scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                auto *page = new QWidget();
                auto *pageLayout = new QVBoxLayout(page);
                scroll->setWidget(page);
                TabWidgetLayouts.append(pageLayout);
                tabs->addTab(scroll, par.m_Name);
                stack.append(current);
                current = pageLayout;
            } else if (isLabel) {
                auto *box = new QGroupBox(par.m_Name);
                box->setFont(PanelFont(15));
                auto *boxLayout = new QVBoxLayout(box);
                boxLayout->setMargin(0);
                boxLayout->setSpacing(0);
                current->addWidget(box);
                stack.append(current);
                current = boxLayout;
            }
        } else if (par.m_level < previous) {
            // One layout is popped per level: after a tab and a box of level 1 in it, an entry of
            // level 0 pops once and is back on the tab page, where it opens a new box.
            for (int step = previous; step > par.m_level && !stack.isEmpty(); --step) {
                current = stack.takeLast();
            }
            auto *box = new QGroupBox(par.m_Name);
            box->setFont(PanelFont(15));
            box->setToolTip(par.m_Description);
            auto *boxLayout = new QVBoxLayout(box);
            current->addWidget(box);
            stack.append(current);
            current = boxLayout;
        } else if (isLabel) {
            auto *label = new QLabel(par.m_Name);
            label->setFont(PanelFont(10));
            current->addWidget(label);
        }

        QWidget *row = nullptr;
        QSignalMapper *browseMapper = nullptr;
        switch (par.m_Type) {
        case KRZ_PARAMETER_DIR: {
            QHBoxLayout *l = NewRow(&row, 0);
            record.m_LineEdit = ValueField(par.m_Value);
            l->addWidget(record.m_LineEdit);
            browseMapper = m_SignalMapper_Dir;
            break;
        }
        case KRZ_PARAMETER_FILE:
        case KRZ_PARAMETER_MAP: {
            const bool map = par.m_Type == KRZ_PARAMETER_MAP;
            QHBoxLayout *l = NewRow(&row, map ? 1 : 0);
            QLabel *label = NameLabel(par);
            label->setFixedSize(120, 22);
            label->setToolTip(par.m_Description);
            l->addWidget(label);
            record.m_LineEdit = ValueField(par.m_Value);
            l->addWidget(record.m_LineEdit);
            // The record then holds two widgets, the text for the value and the spin box for the
            // multiplier. UpdateInterface and UpdateParameters rely on this pairing.
            if (par.m_hasmult) {
                record.m_DSpinBox = new GeneralDoubleSpinBox();
                record.m_DSpinBox->setFont(PanelFont(10));
                record.m_DSpinBox->setValue(par.m_mult);
                l->addWidget(record.m_DSpinBox);
            }
            browseMapper = map ? m_SignalMapper_Map : m_SignalMapper_File;
            break;
        }
        case KRZ_PARAMETER_FLOAT:
        case KRZ_PARAMETER_INT: {
            QHBoxLayout *l = NewRow(&row, 0);
            l->addWidget(NameLabel(par));
            QWidget *field = nullptr;
            // Equal limits, such as 0 and 0, mean that no range applies, so the value is edited as
            // free text.
            if (par.m_minrange == par.m_maxrange) {
                record.m_LineEdit = ValueField(par.m_Value);
                field = record.m_LineEdit;
            } else if (par.m_Type == KRZ_PARAMETER_FLOAT) {
                record.m_DSpinBox = new GeneralDoubleSpinBox();
                record.m_DSpinBox->setValue(par.m_Value.toFloat());
                field = record.m_DSpinBox;
            } else {
                record.m_SpinBox = new FullRangeSpinBox();
                // Read as a float first, so a text such as "3.7" gives 3; toInt would reject it
                // and give 0.
                record.m_SpinBox->setValue(int(par.m_Value.toFloat()));
                field = record.m_SpinBox;
            }
            field->setFont(PanelFont(10));
            field->setToolTip(par.m_Description);
            l->addWidget(field);
            break;
        }
        case KRZ_PARAMETER_BOOL: {
            QHBoxLayout *l = NewRow(&row, 0);
            record.m_CheckBox = new QCheckBox(par.m_Name);
            record.m_CheckBox->setFont(PanelFont(10));
            record.m_CheckBox->setToolTip(par.m_Description);
            l->addWidget(record.m_CheckBox);
            break;
        }
        case KRZ_PARAMETER_MULTICHECK:
            NewRow(&row, 0);
            break;
        case KRZ_PARAMETER_LABEL:
            break;
        }
        // The types that set a mapper also create a row, so row is not null in here.
        if (browseMapper != nullptr) {
            auto *browse = new QToolButton(m_Self);
            browse->setIcon(QIcon(m_Dir + "/assets/" + "fileopen.png"));
            browse->setIconSize(QSize(22, 22));
            browse->resize(22, 22);
            if (par.m_Type == KRZ_PARAMETER_MAP) {
                browse->setFixedSize(22, 22);
            }
            browse->setEnabled(true);
            QObject::connect(browse, SIGNAL(pressed()), browseMapper, SLOT(map()));
            // The mapper sends the position of the record, not of the parameter, because the slots
            // look up the field in m_ParameterWidgetList.
            browseMapper->setMapping(browse, id);
            row->layout()->addWidget(browse);
        }
        if (row != nullptr) {
            current->addWidget(row);
        }
        previous = par.m_level;
        // Labels are recorded too, with no widgets set. Leaving them out would shift the ids after
        // them.
        m_ParameterWidgetList.append(record);
    }

    // The stretch must follow all rows to push them to the top of the page.
    for (QVBoxLayout *l : TabWidgetLayouts) {
        l->addStretch();
    }
}

// Copies the table to the fields. The order of the tests decides what a double spin box means:
// alone it shows the value, next to a line edit it shows the multiplier.
void ModelControls::UpdateInterface()
{
    const QList<KRZParameter> &table = m_ParameterManager->m_Parameters;
    for (const ParameterWidget &w : m_ParameterWidgetList) {
        // A record whose index lies outside the table shows an empty text and zeros.
        const bool inside = w.m_ParameterIndex >= 0 && w.m_ParameterIndex < table.size();
        const QString value = inside ? table.at(w.m_ParameterIndex).m_Value : QString();
        const double mult = inside ? table.at(w.m_ParameterIndex).m_mult : 0.0;
        if (w.m_SpinBox != nullptr) {
            w.m_SpinBox->setValue(value.toInt());
        } else if (w.m_LineEdit != nullptr) {
            w.m_LineEdit->setText(value);
        } else if (w.m_CheckBox != nullptr) {
            // A value of 1 alone checks the box: "2" or "true" leaves it unchecked.
            w.m_CheckBox->setChecked(value.toInt() == 1);
        } else if (w.m_DSpinBox != nullptr) {
            w.m_DSpinBox->setValue(value.toDouble());
            // Skips the multiplier step below, which would overwrite the value just shown.
            continue;
        }
        if (w.m_DSpinBox != nullptr) {
            w.m_DSpinBox->setValue(mult);
        }
    }
}

// The way back from the fields to the table, with the same order of tests as UpdateInterface. The
// two must be changed together, or a value is read from another widget than the one that shows it.
void ModelControls::UpdateParameters()
{
    QList<KRZParameter> &table = m_ParameterManager->m_Parameters;
    for (const ParameterWidget &w : m_ParameterWidgetList) {
        if (w.m_ParameterIndex < 0 || w.m_ParameterIndex >= table.size()) {
            continue;
        }
        KRZParameter p = table.at(w.m_ParameterIndex);
        if (w.m_SpinBox != nullptr) {
            p.m_Value = QString::number(w.m_SpinBox->value());
        } else if (w.m_LineEdit != nullptr || w.m_CheckBox != nullptr) {
            if (w.m_LineEdit != nullptr) {
                p.m_Value = w.m_LineEdit->text();
            } else {
                p.m_Value = w.m_CheckBox->isChecked() ? "1" : "0";
            }
            if (w.m_DSpinBox != nullptr) {
                p.m_mult = w.m_DSpinBox->value();
            }
        } else if (w.m_DSpinBox != nullptr) {
            // Six significant digits are kept, so 1234567 is stored as "1.23457e+06".
            p.m_Value = QString::number(w.m_DSpinBox->value(), 'g', 6);
        }
        table[w.m_ParameterIndex] = p;
    }
}

// Dialogs open beside the selected run file, or in m_Dir while the list is empty.
QString ModelControls::StartFolder() const
{
    if (m_DropDown->count() == 0) {
        return m_Dir + "/";
    }
    return QFileInfo(m_DropDown->currentText()).absolutePath();
}

void ModelControls::SignalFunction_Dir(int index)
{
    if (index < 0 || index >= m_ParameterWidgetList.size() || m_ParameterWidgetList.at(index).m_LineEdit == nullptr) {
        return;
    }
    const QString dir = QFileDialog::getExistingDirectory(m_Self, m_DirDialogTitle, StartFolder(),
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!dir.isEmpty()) {
        // cleanPath removes a trailing slash, so "/data/maps" and "/data/maps/" both end up as
        // "/data/maps/".
        m_ParameterWidgetList.at(index).m_LineEdit->setText(QDir::cleanPath(dir) + "/");
    }
}

void ModelControls::SignalFunction_File(int index)
{
    if (index < 0 || index >= m_ParameterWidgetList.size() || m_ParameterWidgetList.at(index).m_LineEdit == nullptr) {
        return;
    }
    const ParameterWidget &w = m_ParameterWidgetList.at(index);
    const QString file = QFileDialog::getOpenFileName(m_Self, QString("Select the map: %1;").arg(w.m_ParameterName),
                                                      StartFolder(), "*.*");
    if (!file.isEmpty()) {
        // The field takes the bare name: "/data/rain.txt" becomes "rain.txt".
        w.m_LineEdit->setText(QFileInfo(file).fileName());
    }
}

void ModelControls::SignalFunction_Map(int index)
{
    if (index < 0 || index >= m_ParameterWidgetList.size() || m_ParameterWidgetList.at(index).m_LineEdit == nullptr) {
        return;
    }
    const ParameterWidget &w = m_ParameterWidgetList.at(index);
    // This is the value in the table: a folder typed in the panel counts here after
    // UpdateParameters has run.
    QString start = m_ParameterManager->GetParameterValueString(QString("Map Directory"));
    if (start.isEmpty()) {
        start = StartFolder();
    }
    const QString file = QFileDialog::getOpenFileName(m_Self, QString("Select the map: %1;").arg(w.m_ParameterName),
                                                      start, "*.map *.tif *.csf;;*.*");
    if (file.isEmpty()) {
        return;
    }
    // The raster is tried before the field changes, so a refused file leaves the old name in
    // place.
    if (rasterCanBeOpenedForReading(file)) {
        w.m_LineEdit->setText(QFileInfo(file).fileName());
    } else {
        ShowCritical(QString("File \"%1\" is not a supported raster map.").arg(file));
    }
}

void ModelControls::ShowCritical(const QString &text)
{
    QMessageBox::critical(m_Self, "Kelvaroz", text, QMessageBox::Ok);
}

// Moves an entry to the top or adds it there: c in the list a, b, c gives c, a, b. The top entry
// thus stands for the run file in use.
void ModelControls::PutOnTop(const QString &entry)
{
    // A change of index could reach OnRunfileIndexChanged, which would import the file again and
    // come back here. The earlier blocking state is restored at the end, so calls can nest.
    const bool blocked = m_DropDown->blockSignals(true);
    for (int i = m_DropDown->count() - 1; i >= 0; --i) {
        if (m_DropDown->itemText(i) == entry) {
            m_DropDown->removeItem(i);
            break;
        }
    }
    m_DropDown->insertItem(0, entry);
    m_DropDown->setCurrentIndex(0);
    m_DropDown->blockSignals(blocked);
}

void ModelControls::newFile()
{
    m_ParameterManager->SetAllDefault();
    UpdateInterface();
    const bool blocked = m_DropDown->blockSignals(true);
    // The blank entry marks a run without a file: ExportRunfile then asks for a name, and
    // ReadRunFileList drops the blank line at the next read.
    m_DropDown->insertItem(0, QString());
    m_DropDown->setCurrentIndex(0);
    m_DropDown->blockSignals(blocked);
}

// An empty name asks the user for one. If the dialog is cancelled or the load fails, the fields
// and the list stay as they are.
void ModelControls::ImportRunfile(QString name)
{
    AddMessage("import runfile " + name, 2);
    if (name.isEmpty()) {
        name = QFileDialog::getOpenFileName(m_Self, "Select run file", StartFolder(), "*.run");
        if (name.isEmpty()) {
            return;
        }
    }
    if (m_ParameterManager->LoadFromRunFile(name) != 0) {
        ShowCritical(QString("Could not read the run file \"%1\".").arg(name));
        return;
    }
    UpdateInterface();
    PutOnTop(name);
    ExportRunfileList();
}

void ModelControls::ExportRunfile(bool saveas)
{
    QString target;
    // The selected entry is the target of a plain save. Save As, an empty list or a blank entry
    // leads to the dialog instead.
    if (!saveas && m_DropDown->count() > 0 && !m_DropDown->currentText().isEmpty()) {
        target = m_DropDown->currentText();
    } else {
        target = QFileDialog::getSaveFileName(m_Self, "Give a new runfile name", "krz.run",
                                              "Text Files (*.run);;All Files (*)");
    }
    if (!target.isEmpty()) {
        // Must come before the write, or the file would get the table's values without the latest
        // edits in the fields.
        UpdateParameters();
        if (m_ParameterManager->SaveToRunFile(target) != 0) {
            AddMessage("could not write to file: " + target, 0);
            ShowCritical(QString("Could not write the run file \"%1\".").arg(target));
        }
    }
    PutOnTop(target);
    ExportRunfileList();
}

void ModelControls::ExportRunfileList()
{
    // The old list is replaced at commit, so a failed write leaves it intact.
    QSaveFile file(m_Path_runfiles);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return;
    }
    QString text = RUNFILE_LIST_HEADER + "\n";
    for (int i = 0; i < m_DropDown->count(); ++i) {
        text += m_DropDown->itemText(i) + "\n";
    }
    file.write(text.toUtf8());
    file.commit();
}

void ModelControls::OnRunfileIndexChanged(int i)
{
    ImportRunfile(m_DropDown->itemText(i));
}

// Takes the top entry off the list, not the file off the disk, and loads the next one: a, b, c
// becomes b, c with b loaded.
void ModelControls::OnRunFileDeleteFromList()
{
    const bool blocked = m_DropDown->blockSignals(true);
    if (m_DropDown->count() > 0) {
        m_DropDown->removeItem(0);
    }
    if (m_DropDown->count() > 0) {
        m_DropDown->setCurrentIndex(0);
    }
    m_DropDown->blockSignals(blocked);
    // Rewritten at once, so the deleted entry stays gone whether or not the next one loads.
    ExportRunfileList();
    if (m_DropDown->count() > 0) {
        ImportRunfile(m_DropDown->itemText(0));
    }
}

void ModelControls::start()
{
    // The run receives the table, so edits in the fields have to be in it first.
    UpdateParameters();
    m_Model->RequestStart(m_ParameterManager->GetParameterList());
    // Removes the "Finished" or "Error" text of an earlier run. Minimum and maximum both at 0 then
    // show a busy bar until a refresh sets the real range.
    m_ProgressBar->resetFormat();
    m_ProgressBar->setMinimum(0);
    m_ProgressBar->setMaximum(0);
    m_ProgressBar->setValue(0);
}

void ModelControls::pause()
{
    // This is a request: the bar changes once OnModelPaused has queued ModelPaused.
    m_Model->RequestPause();
}

void ModelControls::stop()
{
    m_Model->RequestStop();
}

void ModelControls::OnModelPaused()
{
    // Queued to the thread of m_Self, as widgets may be touched there alone; the caller does not
    // wait.
    QTimer::singleShot(0, m_Self, SLOT(ModelPaused()));
}

void ModelControls::OnModelStopped(bool has_error)
{
    // A lambda carries the flag along. With m_Self as its context it is dropped if that widget is
    // destroyed first.
    QTimer::singleShot(0, m_Self, [this, has_error]() { ModelStopped(has_error); });
}

void ModelControls::ModelPaused()
{
    m_ProgressBar->setTextVisible(true);
    // The range is left alone, so the text shows how far the run came: step 50 of 200 gives 25%.
    m_ProgressBar->setFormat(" Paused at %p% ");
}

void ModelControls::ModelStopped(bool has_error)
{
    m_ProgressBar->setTextVisible(true);
    // A real range ends the busy display, which would go on if the run stopped before its first
    // refresh.
    m_ProgressBar->setRange(0, 1);
    m_ProgressBar->setValue(0);
    if (has_error) {
        // Set before the message box, which blocks, so the bar already shows the error while the
        // box is open.
        m_ProgressBar->setFormat(" Error %p% ");
        QMessageBox::critical(nullptr, "Error", QString("A critical error has occured! ") + "\n" + "See console for details.",
                              QMessageBox::Ok);
    } else {
        m_ProgressBar->setFormat(" Finished %p% ");
    }
}

// Exchanges data both ways under one lock: the map selection and value limits go from the
// interface to the model, the results of the step come back.
void ModelControls::CopyStepRecord()
{
    {
        QMutexLocker lock(&m_Model->m_ModelDataMutex);
        MODELTOINTERFACE &model = m_Model->m_InterfaceData;
        MODELTOINTERFACE &ui = *m_ModelData;
        // These go first because the same fields are copied back further down; the other way
        // round, the user's choice would be overwritten.
        model.m_CurrentUIMap = ui.m_CurrentUIMap;
        model.val_min = ui.val_min;
        model.val_max = ui.val_max;
        model.m_UIMapNames = m_Model->m_UIMapNames;

        ui.t = model.t;
        ui.h_avg = model.h_avg;
        ui.timesteps = model.timesteps;
        ui.step = model.step;
        ui.dt = model.dt;
        ui.area = model.area;
        ui.rain_total = model.rain_total;
        ui.infil_total = model.infil_total;
        ui.wh_total = model.wh_total;
        ui.surfstor_total = model.surfstor_total;
        ui.canstor_total = model.canstor_total;
        ui.chwh_total = model.chwh_total;
        ui.outflow_total = model.outflow_total;
        ui.failure_total = model.failure_total;
        ui.failures_total = model.failures_total;
        ui.sh_total = model.sh_total;
        ui.outflows_total = model.outflows_total;
        ui.rain = model.rain;
        ui.outlets = model.outlets;
        // Copies of their own: the model frees and rebuilds its series at a run's first report.
        FreeOutletSeries(&ui);
        ui.Q = CopySeries(model.Q);
        ui.H = CopySeries(model.H);
        ui.V = CopySeries(model.V);
        ui.m_UIMapNames = model.m_UIMapNames;
        ui.m_CurrentUIMap = model.m_CurrentUIMap;
        // A change not yet shown stays announced until a refresh has shown it.
        ui.m_mapnameschanged = ui.m_mapnameschanged || model.m_mapnameschanged;
        ui.val_min = model.val_min;
        ui.val_max = model.val_max;
        // Every outlet needs a series, even an empty one, so that an outlet's index is valid in
        // all three lists.
        PadSeries(&ui.H, ui.outlets.size());
        PadSeries(&ui.V, ui.outlets.size());
        PadSeries(&ui.Q, ui.outlets.size());
        // Cleared because the interface record has taken over the announcement; left set, it would
        // rebuild the combo after each step.
        model.m_mapnameschanged = false;
    }
    // The call that finds the flag unset queues the refresh. Steps that follow before it runs just
    // renew the data, so ten quick steps lead to one repaint, not ten.
    if (!m_RefreshQueued.exchange(true)) {
        QTimer::singleShot(0, m_Self, [this]() { UpdateInterfaceFromModelData(); });
    }
}

void ModelControls::UpdateInterfaceFromModelData()
{
    // Cleared before the data is read: a step that comes later then queues a refresh of its own.
    // Cleared at the end, it could swallow that step and leave old values on screen.
    m_RefreshQueued = false;
    // Held to the end, so the stat tool also reads a record that no step is changing.
    QMutexLocker lock(&m_Model->m_ModelDataMutex);
    MODELTOINTERFACE &d = *m_ModelData;
    QComboBox *combo = m_MapViewTool->m_map_combo;
    // Filling the combo changes its index, which must not pass for a choice by the user.
    const bool blocked = combo->blockSignals(true);
    if (d.m_mapnameschanged) {
        combo->clear();
        for (const QString &name : d.m_UIMapNames) {
            combo->addItem(name);
        }
        combo->setCurrentIndex(0);
        d.m_mapnameschanged = false;
        // The model layer shows what the combo names.
        d.m_CurrentUIMap = 0;
    }
    // Replaces the busy range set by start.
    m_ProgressBar->setRange(0, d.timesteps);
    m_ProgressBar->setValue(d.step);
    combo->blockSignals(blocked);
    m_ModelStatTool->OnModelDataUpdate();
}
