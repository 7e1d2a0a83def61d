/*
 * Turns the parameter list of a layer editor into a page of Qt inputs and passes every edit back
 * as text. The constructor builds the menu bar and then walks the list once, handing each
 * parameter the layout that the one before it returned, so that a title can redirect what follows
 * into its own box. The inputs' handlers keep no state of their own; they call ChangeParameter on
 * the editor with the parameter's name. Saving goes through shared helpers that report failure,
 * and stop() relies on their result before it lets the page close.
 */
#include "interface/mapview/editorwidget.h"

#include "interface/colors/colorf.h"
#include "interface/widgets/colorwheel.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/layerinfowidget.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// A colour text "r|g|b" of fractions, clamped to 0-255 like ColorF::ToQColorClamped.
QColor WheelStart(const QString &description)
{
    // Fewer than three parts give an invalid colour, which the caller tests for. A part that is no
    // number counts as 0, because toFloat returns 0 on failure: "1|x|0" is read as 1, 0, 0. Parts
    // after the third are ignored.
    const QStringList parts = description.split("|");
    if (parts.size() < 3) {
        return QColor();
    }
    return ColorF(parts.at(0).toFloat(), parts.at(1).toFloat(), parts.at(2).toFloat(), 1.0f).ToQColorClamped();
}

} // namespace

EditorWidget::EditorWidget(UILayerEditor *l, QWidget *parent) : QWidget(parent), m_Editor(l)
{
    // Set before the menu bar and the inputs are built, since both form their icon paths from it.
    m_Dir = QCoreApplication::applicationDirPath();
    m_Layout = new QVBoxLayout();
    setLayout(m_Layout);
    CreateMenuBar();
    CreateWidgetFromLayerEditor(l);
}

EditorWidget::~EditorWidget()
{
    // The icons are plain heap objects without a Qt parent, so they must be deleted here. The
    // actions hold copies of them and are themselves children of this widget.
    delete icon_stop;
    delete icon_save;
    delete icon_saveas;
}

void EditorWidget::CreateMenuBar()
{
    const QString assets = m_Dir + "/assets/";
    icon_save = new QIcon(assets + "filesave.png");
    icon_saveas = new QIcon(assets + "filesaveas.png");
    icon_stop = new QIcon(assets + "stop1.png");
    // A null icon gives a text-only action, as for Attributes. The action gets this widget as
    // parent and is deleted with it.
    const auto action = [this](QIcon *icon, const char *text, const char *tip, void (EditorWidget::*slot)()) {
        auto *a = icon != nullptr ? new QAction(*icon, tr(text), this) : new QAction(tr(text), this);
        a->setStatusTip(tr(tip));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    saveAct = action(icon_save, "&Save", "Save the document to disk", &EditorWidget::save);
    saveasAct = action(icon_saveas, "&Save As", "Save the document to disk", &EditorWidget::saveas);
    stopAct = action(icon_stop, "&Stop", "Stop editing", &EditorWidget::stop);
    AttrAct = action(nullptr, "&Attributes", "Edit Attributes", &EditorWidget::attr);
    auto *bar = new QMenuBar();
    bar->addAction(saveAct);
    bar->addAction(saveasAct);
    bar->addSeparator();
    bar->addAction(AttrAct);
    bar->addSeparator();
    bar->addAction(stopAct);
    // The menu bar is held apart from the layout's items, so the inputs added later all come below
    // it.
    m_Layout->setMenuBar(bar);
}

void EditorWidget::CreateWidgetFromLayerEditor(UILayerEditor *l)
{
    m_ParameterList = l->GetParameters();
    // Starts at the page layout. A title's inner layout stays current until the next title, whose
    // box is then added inside it: for title A, input x, title B, input y, box A holds x and box
    // B, and y lands in B.
    QLayout *current = m_Layout;
    for (const UIParameter &p : m_ParameterList) {
        current = AddInput(p, current);
    }
}

QLayout *EditorWidget::AddInput(const UIParameter &p, QLayout *layout)
{
    const QString name = p.Name;
    // The handlers outlive this call, so they hold copies of the name and of this function. The
    // helpers that capture by reference run only while AddInput does.
    const auto send = [this, name](const QString &v) { m_Editor->ChangeParameter(name, v); };
    const auto labelled = [&layout, &name](QWidget *w) { layout->addWidget(new QLabeledWidget(name, w)); };
    const auto pathRow = [&](bool folder) {
        auto *edit = new QLineEdit(p.Value);
        auto *browse = new QToolButton();
        browse->setIcon(QIcon(m_Dir + "/assets/fileopen.png"));
        browse->setIconSize(QSize(22, 22));
        browse->resize(22, 22);
        browse->setEnabled(true);
        browse->setStyleSheet("QPushButton{border:none;background-color:rgba(255, 255, 255,100);}");
        connect(browse, &QToolButton::pressed, this, [this, edit, name, folder]() {
            const QString chosen =
                folder ? QFileDialog::getExistingDirectory(this, "Select a directory for " + name, edit->text(),
                                                           QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks)
                       : QFileDialog::getOpenFileName(this, "Select a File for " + name, edit->text(), "*.*");
            // An empty result means the dialog was cancelled, and the old path stays. Otherwise
            // setText fires textChanged, which sends the path, so browsing and typing share one
            // route to the editor.
            if (!chosen.isEmpty()) {
                edit->setText(chosen);
            }
        });
        connect(edit, &QLineEdit::textChanged, this, send);
        labelled(new QWidgetHDuo(edit, browse));
    };
    const auto number = [&](int decimals) {
        auto *box = new QDoubleSpinBox();
        // Equal bounds, such as 0 and 0, count as no range given and leave the box its default
        // one.
        if (p.min != p.max) {
            box->setRange(p.min, p.max);
        }
        // The decimals come before the value because setValue rounds to the current number of
        // them: with Qt's default of two, 0.123456 would become 0.12.
        box->setDecimals(decimals);
        box->setValue(p.Value.toDouble());
        // Connected after the value is set, so that building the page sends nothing to the editor.
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [send](double v) { send(QString::number(v, 'g', 6)); });
        labelled(box);
    };

    switch (p.Type) {
    case -1: {
        auto *group = new QGroupBox(name);
        // The Maximum policy keeps the box from growing taller than its content asks for when the
        // page has height to spare.
        group->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
        auto *inner = new QVBoxLayout();
        group->setLayout(inner);
        layout->addWidget(group);
        return inner;
    }
    case 0:
        layout->addWidget(new QLabel(name));
        break;
    case 1:
        number(6);
        break;
    case 2:
        number(12);
        break;
    case 3: {
        auto *box = new QCheckBox(name);
        // Only the exact text "1" starts checked; "true" or "01" does not. The handler sends back
        // the same form, "1" or "0".
        box->setChecked(p.Value == "1");
        connect(box, &QCheckBox::toggled, this, [send](bool on) { send(on ? "1" : "0"); });
        layout->addWidget(box);
        break;
    }
    case 4:
        pathRow(false);
        break;
    case 5: {
        auto *edit = new QLineEdit(p.Value);
        connect(edit, &QLineEdit::textChanged, this, send);
        labelled(edit);
        break;
    }
    case 6:
        pathRow(true);
        break;
    case 7: {
        auto *options = new QWidget();
        auto *row = new QHBoxLayout();
        options->setLayout(row);
        auto *group = new QButtonGroup(options);
        // The options are the parts of the description: "a|b|c" makes three buttons, and the one
        // equal to the value starts checked. If none matches, none is checked.
        for (const QString &option : p.Description.split("|")) {
            auto *radio = new QRadioButton(option);
            radio->setChecked(option == p.Value);
            group->addButton(radio);
            row->addWidget(radio);
            // Picking another option toggles two buttons, the old one off and the new one on. Only
            // the one turning on sends, so the editor gets a single change.
            connect(radio, &QRadioButton::toggled, this, [send, option](bool on) {
                if (on) {
                    send(option);
                }
            });
        }
        labelled(options);
        break;
    }
    case 8: {
        auto *wheel = new ColorWheel();
        wheel->setMaximumSize(150, 150);
        const QColor start = WheelStart(p.Description);
        // Without a valid start colour the wheel keeps its own.
        if (start.isValid()) {
            wheel->setColor(start);
        }
        connect(wheel, &ColorWheel::colorChange, this, [send](const QColor &c) {
            send(QString::number(c.redF(), 'g', 6) + "|" + QString::number(c.greenF(), 'g', 6) + "|" +
                 QString::number(c.blueF(), 'g', 6));
        });
        labelled(wheel);
        break;
    }
    case 9: {
        auto *button = new QToolButton();
        button->setText(name);
        // A button has no value to report, so a press sends a single space under its name as the
        // notice.
        connect(button, &QToolButton::pressed, this, [send]() { send(" "); });
        layout->addWidget(button);
        break;
    }
    default:
        break;
    }
    return layout;
}

bool EditorWidget::Saved(bool ok, const QString &path)
{
    if (!ok) {
        QMessageBox::critical(this, "Kelvaroz", "Could not save " + path);
    }
    return ok;
}

bool EditorWidget::SaveAsAsked()
{
    const QString path =
        QFileDialog::getSaveFileName(this, "Select a save file", m_Editor->GetCurrentFilePath(), "*.*");
    if (path.isEmpty()) {
        return false;
    }
    return Saved(m_Editor->OnSaveAs(path), path);
}

void EditorWidget::save()
{
    // Without a path there is no file to write to yet, so Save then asks for one, just as Save As
    // does.
    const QString path = m_Editor->GetCurrentFilePath();
    if (!path.isEmpty()) {
        Saved(m_Editor->OnSave(), path);
        return;
    }
    SaveAsAsked();
}

void EditorWidget::saveas() { SaveAsAsked(); }

void EditorWidget::stop()
{
    // Unchanged data ends the edit at once. Otherwise Close goes on and drops the changes, while
    // Cancel, which Escape also yields, keeps the page open.
    if (m_Editor->IsChanged()) {
        QMessageBox box(QMessageBox::Question, "Close and lose changes?", "Close?",
                        QMessageBox::Save | QMessageBox::Close | QMessageBox::Cancel, this);
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel) {
            return;
        }
        // A cancelled file dialog or a failed write returns false here, and the page stays open
        // with its changes.
        if (answer == QMessageBox::Save && !SaveAsAsked()) {
            return;
        }
    }
    // The edit session listens to this signal; it takes the page out of its tab and marks the
    // editor for removal.
    emit stopped();
}

void EditorWidget::attr()
{
    if (m_Editor == nullptr) {
        return;
    }
    MatrixTable *table = m_Editor->GetAttributes();
    if (table != nullptr) {
        auto *dialog = new LayerInfoWidget(table, false, false, false, false, false, false, true, true);
        dialog->show();
    }
}
