// The program's own start-up, driven from inside as a new user would work the
// "Map View" tab: its real actions, buttons and dialogs (answered by the
// modal-dialog helpers), the console's command line, screenshots of the GLFW
// window (import) and of the tab (grab). KRZ_DRIVER_DIR holds the test's files
// and receives the outputs; KRZ_DRIVER_SHOTS the screenshots. KRZ_DRIVER_MODE
// "build" adds the files, captures, saves a scene and closes; "reload" loads
// the scene, uses the view-layer functions from the console, paints the
// raster and edits the polygon in the layer editor with X input into the
// GLFW window, saves the polygon and closes.
// What it sees goes to standard output as "DRIVER ..." lines.

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "interface/console/consoletool.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/editors/uirasterlayereditor.h"
#include "interface/layer/editors/uivectorlayereditor.h"
#include "interface/mapview/editorwidget.h"
#include "interface/mapview/layerwidget.h"
#include "interface/mapview/listwidgete.h"
#include "interface/mapview/mapviewtool.h"
#include "interface/qtinterfacewindow.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/switchbutton.h"
#include "kelvaroz.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geometry/polygon.h"
#include "support/framecounter.h"
#include "support/modaldialog.h"
#include "support/tabledialog.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

// GLFW's native access, declared here: its header would bring X11's and GL's
// names in before Qt's and glad's.
extern "C" Window glfwGetX11Window(GLFWwindow *window);

namespace {

using krztest::FrameCounter;

void Out(const QString &line)
{
    const QByteArray text = "DRIVER " + line.toUtf8() + "\n";
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

// Input as a user gives it to the GLFW window, through the X server: the
// pointer warped over a window pixel, keys and buttons sent to the window
// with the modifier state that held keys give.
class XInput
{
public:
    explicit XInput(Window w) : m_Display(XOpenDisplay(nullptr)), m_Window(w) {}
    ~XInput()
    {
        if (m_Display != nullptr) {
            XCloseDisplay(m_Display);
        }
    }
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool Ok() const { return m_Display != nullptr; }
    void Warp(int x, int y)
    {
        m_X = x;
        m_Y = y;
        XWarpPointer(m_Display, None, m_Window, 0, 0, 0, 0, x, y);
        XSync(m_Display, False);
    }
    void Key(KeySym sym, bool press, unsigned int state)
    {
        XEvent ev = Event(press ? KeyPress : KeyRelease);
        ev.xkey.keycode = XKeysymToKeycode(m_Display, sym);
        ev.xkey.state = state;
        XSendEvent(m_Display, m_Window, True, press ? KeyPressMask : KeyReleaseMask, &ev);
        XSync(m_Display, False);
    }
    // X buttons: 1 left, 3 right.
    void Button(unsigned int button, bool press, unsigned int state)
    {
        XEvent ev = Event(press ? ButtonPress : ButtonRelease);
        ev.xbutton.button = button;
        ev.xbutton.state = state;
        XSendEvent(m_Display, m_Window, True, press ? ButtonPressMask : ButtonReleaseMask, &ev);
        XSync(m_Display, False);
    }

private:
    Display *m_Display;
    Window m_Window;
    int m_X = 0;
    int m_Y = 0;

    // Key and button events share their leading fields.
    XEvent Event(int type) const
    {
        XEvent ev;
        std::memset(&ev, 0, sizeof(ev));
        ev.xkey.type = type;
        ev.xkey.display = m_Display;
        ev.xkey.window = m_Window;
        ev.xkey.root = DefaultRootWindow(m_Display);
        ev.xkey.subwindow = None;
        ev.xkey.time = CurrentTime;
        ev.xkey.x = m_X;
        ev.xkey.y = m_Y;
        ev.xkey.same_screen = True;
        return ev;
    }
};

QString Dir() { return qEnvironmentVariable("KRZ_DRIVER_DIR"); }

// One step of the run: done when it returns true; asked again each tick until then.
using Step = std::function<bool()>;

struct Driver
{
    QPointer<QTInterfaceWindow> window;
    MapViewTool *tool = nullptr;
    OpenGLCLManager *manager = nullptr;
    FrameCounter frames;
    QList<Step> steps;
    bool busy = false;
    int waitUntilFrame = 0;
    std::unique_ptr<XInput> input;
    QPoint mainAt;
    std::shared_ptr<bool> dialogSeen;
    // A connection of the driver's own, to ask the X server where windows are.
    std::unique_ptr<Display, int (*)(Display *)> xserver{XOpenDisplay(nullptr), XCloseDisplay};

    QAction *Action(const QString &text, const QString &tipStart = QString())
    {
        for (QAction *a : tool->findChildren<QAction *>()) {
            if (a->text() == text && a->statusTip().startsWith(tipStart)) {
                return a;
            }
        }
        Out("no action " + text);
        return nullptr;
    }
    QStringList Rows()
    {
        QStringList names;
        for (LayerWidget *row : tool->Rows()) {
            names << (row != nullptr ? row->m_Name->text() : QString("<none>"));
        }
        return names;
    }
    // Frames to pass before the next step.
    Step Frames(int n)
    {
        return [this, n]() {
            if (waitUntilFrame == 0) {
                waitUntilFrame = frames.count + n;
            }
            if (frames.count < waitUntilFrame) {
                return false;
            }
            waitUntilFrame = 0;
            return true;
        };
    }
    // Where the X server has put the main window's top-left corner.
    QPoint MainWindowOnScreen()
    {
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(xserver.get(), static_cast<Window>(window->winId()), DefaultRootWindow(xserver.get()),
                              0, 0, &x, &y, &child);
        return QPoint(x, y);
    }
    Step Shot(const QString &name)
    {
        struct State
        {
            bool moved = false;
            bool uncovered = false;
            QPoint at;
            int frame = 0;
        };
        auto state = std::make_shared<State>();
        return [this, name, state]() {
            // Without a window manager both windows start at the screen's corner:
            // the main window goes below the GLFW window for the shot.
            const QPoint below(0, 820);
            if (!state->moved) {
                state->moved = true;
                state->at = window->pos();
                window->move(below);
                return false;
            }
            if (!state->uncovered) {
                if (MainWindowOnScreen() != below) {
                    return false;
                }
                state->uncovered = true;
                state->frame = frames.count;
            }
            // What the main window covered keeps its old pixels until a frame drawn after the move
            // is swapped: the next frame counted is, once the one after it is counted. A loaded
            // machine can draw a 3D frame slower than any fixed wait.
            if (frames.count < state->frame + 2) {
                return false;
            }
            const unsigned long id = glfwGetX11Window(manager->window);
            const QString path = qEnvironmentVariable("KRZ_DRIVER_SHOTS") + "/" + name;
            const int code = QProcess::execute("import", {"-window", QString::number(id), path});
            Out(QString("shot %1 %2").arg(name).arg(code));
            window->move(state->at);
            *state = State();
            return true;
        };
    }
    Step Console(const QString &command)
    {
        return [this, command]() {
            auto *line = window->m_ConsoleTool->findChild<QLineEdit *>();
            line->setText(command);
            emit line->returnPressed();
            Out("console " + command);
            return true;
        };
    }
    Step RowsAre(int n)
    {
        return [this, n]() {
            if (tool->Rows().size() != n) {
                return false;
            }
            Out("rows " + Rows().join("|"));
            return true;
        };
    }

    void Build()
    {
        const QString dir = Dir();
        steps << [this, dir]() {
            krztest::AnswerFilesDialog({dir + "/raster.tif"});
            Action("Add", "Add a raster")->trigger();
            return true;
        };
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/poly.shp");
            Action("Add", "Add a vector")->trigger();
            return true;
        };
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/points.las");
            Action("Add", "Add a vector")->trigger();
            return true;
        };
        steps << RowsAre(3) << Frames(10) << Shot("mapview_2d.png");
        steps << [this]() {
            QTest::mouseClick(tool->m_3DButton, Qt::LeftButton);
            return true;
        };
        steps << Frames(20) << Shot("mapview_3d.png");
        steps << [this]() {
            QTest::mouseClick(tool->m_3DButton, Qt::LeftButton);
            return true;
        };
        steps << Frames(10);
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/scene.gsc");
            Action("Save")->trigger();
            Out(QString("scene saved %1").arg(QFile::exists(dir + "/scene.gsc") ? "yes" : "no"));
            return true;
        };
        steps << [this, dir]() {
            tool->m_WidthImBox->setValue(320);
            tool->m_HeightImBox->setValue(240);
            tool->m_RecordImFile->setText(dir + "/image.png");
            tool->m_RecordImButton->click();
            tool->m_WidthBox->setValue(320);
            tool->m_HeightBox->setValue(240);
            tool->m_FPSBox->setValue(0.1);
            tool->m_RecordFile->setText(dir + "/video.mp4");
            tool->m_RecordButton->click();
            return true;
        };
        steps << [this]() {
            static QElapsedTimer recording;
            if (!recording.isValid()) {
                recording.start();
            }
            if (recording.elapsed() < 1000) {
                return false;
            }
            tool->m_StopButton->click();
            return true;
        };
        steps << [this]() {
            const QString path = qEnvironmentVariable("KRZ_DRIVER_SHOTS") + "/mapview_tab.png";
            Out(QString("tab grabbed %1").arg(tool->grab().save(path) ? "yes" : "no"));
            Out("build done");
            window->close();
            return true;
        };
    }

    // f's result, read between two frames.
    template <typename F>
    auto BetweenFrames(F f)
    {
        manager->TakeGLLocks();
        auto result = f();
        manager->ReleaseGLLocks();
        return result;
    }
    // The GLFW window pixel over the point (x, y) of the 2D view.
    QPoint PixelOf(double x, double y)
    {
        return BetweenFrames([this, x, y]() {
            const GeoWindowState &s = window->m_WorldWindow->m_CurrentWindowState;
            return QPoint(static_cast<int>((x - s.tlx) / (s.brx - s.tlx) * s.scr_width),
                          static_cast<int>((y - s.bry) / (s.tly - s.bry) * s.scr_height));
        });
    }
    LayerWidget *Row(const QString &name)
    {
        for (LayerWidget *row : tool->Rows()) {
            if (row != nullptr && row->m_Name->text() == name) {
                return row;
            }
        }
        Out("no row " + name);
        return nullptr;
    }
    // The editor panel's input of the parameter name: the labelled row's first W.
    template <typename W>
    W *Input(const QString &name)
    {
        for (QLabeledWidget *labelled : tool->Edits()->Panel()->findChildren<QLabeledWidget *>()) {
            auto *label = labelled->findChild<QLabel *>();
            if (label != nullptr && label->text() == name) {
                return labelled->findChild<W *>();
            }
        }
        Out("no input " + name);
        return nullptr;
    }
    Step ChooseOption(const QString &parameter, const QString &option)
    {
        return [this, parameter, option]() {
            QRadioButton *chosen = nullptr;
            for (QLabeledWidget *labelled : tool->Edits()->Panel()->findChildren<QLabeledWidget *>()) {
                auto *label = labelled->findChild<QLabel *>();
                for (QRadioButton *radio : labelled->findChildren<QRadioButton *>()) {
                    if (label != nullptr && label->text() == parameter && radio->text() == option) {
                        chosen = radio;
                    }
                }
            }
            if (chosen == nullptr) {
                Out("no option " + parameter + " " + option);
            } else {
                chosen->click();
            }
            return true;
        };
    }
    Step EditorTab()
    {
        return [this]() {
            QTabWidget *tabs = tool->m_ParentTabWidget;
            Out("current tab " + tabs->tabText(tabs->currentIndex()));
            return true;
        };
    }
    // Shift held by a key press, as the world window routes input to the editor only then.
    Step Shift(bool down)
    {
        return [this, down]() {
            input->Key(XK_Shift_L, down, down ? 0 : ShiftMask);
            return true;
        };
    }
    // A left click of the held Shift at the pointer; press and release go out together, for one frame.
    Step ShiftClick()
    {
        return [this]() {
            input->Button(Button1, true, ShiftMask);
            input->Button(Button1, false, ShiftMask | Button1Mask);
            return true;
        };
    }
    Step ShiftCtrlZ()
    {
        return [this]() {
            input->Key(XK_z, true, ShiftMask | ControlMask);
            input->Key(XK_z, false, ShiftMask | ControlMask);
            return true;
        };
    }
    // Stop from the editor panel; the question, when asked, is answered with `answer`.
    Step StopEditing(QMessageBox::StandardButton answer)
    {
        return [this, answer]() {
            auto text = std::make_shared<QString>();
            const auto seen = krztest::AnswerMessageBox(answer, text);
            tool->Edits()->Panel()->stopAct->trigger();
            Out(QString("stop asked %1").arg(*seen ? *text : QString("nothing")));
            return true;
        };
    }

    // Paints the raster row's map through the layer editor: the editor tab,
    // Paint with value 100, a Shift+click under the pointer, as many
    // Shift+Ctrl+Z as applications were made, Stop.
    void EditRaster()
    {
        // The ramp's cell (row 22, column 27), value 27, midway between four of the points.
        const double x = 500275.0;
        const double y = 5000275.0;
        const auto cell = [this]() {
            auto *editor = dynamic_cast<UIRasterLayerEditor *>(tool->Edits()->Editor());
            return editor == nullptr ? std::make_pair(-1.0f, -1.0f)
                                     : std::make_pair(editor->m_Map->data.cell(22, 27), editor->m_Map->data.cell(22, 47));
        };
        const auto report = [this, cell](const QString &when) {
            return [this, cell, when]() {
                const auto cells = BetweenFrames(cell);
                Out(QString("raster %1 %2 %3").arg(when).arg(cells.first).arg(cells.second));
                return true;
            };
        };
        steps << [this]() {
            Row("raster.tif")->cEditAct->trigger();
            return true;
        };
        steps << EditorTab() << ChooseOption("Type", "Paint");
        steps << [this]() {
            Input<QDoubleSpinBox>("Value")->setValue(100.0);
            return true;
        };
        steps << [this, x, y]() {
            const QPoint at = PixelOf(x, y);
            input->Warp(at.x(), at.y());
            // A pixel of the painted cells clear of the cursor and of the cross a click leaves, and
            // one 200 m east of it.
            const QPoint shown = PixelOf(x + 15.0, y - 15.0);
            const QPoint beside = PixelOf(x + 215.0, y - 15.0);
            Out(QString("brush at %1 %2 beside %3 %4").arg(shown.x()).arg(shown.y()).arg(beside.x()).arg(beside.y()));
            return true;
        };
        steps << Frames(10) << Shot("editor_brush.png") << report("before");
        steps << Shift(true) << Frames(2) << ShiftClick() << Frames(5) << Shift(false) << Frames(5);
        steps << report("painted") << Shot("editor_painted.png");
        steps << [this]() {
            const int n = BetweenFrames([this]() {
                auto *editor = dynamic_cast<UIRasterLayerEditor *>(tool->Edits()->Editor());
                return editor == nullptr ? 0 : editor->m_Edits.size();
            });
            Out(QString("raster applications %1").arg(n));
            QList<Step> undo;
            undo << Shift(true) << Frames(2);
            for (int i = 0; i < n; i++) {
                undo << ShiftCtrlZ() << Frames(3);
            }
            undo << Shift(false) << Frames(5);
            for (int i = undo.size() - 1; i >= 0; i--) {
                steps.insert(1, undo.at(i));
            }
            return true;
        };
        steps << report("undone") << Shot("editor_undone.png");
        steps << [this]() {
            const QString path = qEnvironmentVariable("KRZ_DRIVER_SHOTS") + "/editor_tab.png";
            Out(QString("editor tab grabbed %1").arg(tool->m_ParentTabWidget->grab().save(path) ? "yes" : "no"));
            return true;
        };
        steps << StopEditing(QMessageBox::Close) << Frames(5) << EditorTab();
    }

    // The geometry of the polygon row's first feature under edit, as "count x0 y0 x1 y1 ..." of the
    // vertices of its outer ring, after the number of features.
    QString Polygon()
    {
        return BetweenFrames([this]() {
            auto *editor = dynamic_cast<UIVectorLayerEditor *>(tool->Edits()->Editor());
            if (editor == nullptr || editor->m_Shapes == nullptr || editor->m_Shapes->GetLayerCount() == 0) {
                return QString("none");
            }
            const ShapeLayer *layer = editor->m_Shapes->GetLayer(0);
            QString text = QString::number(layer->GetFeatureCount());
            const KRZShape *shape = layer->GetFeature(0)->GetShape(0);
            if (shape->GetType() == SHAPE_POLYGON) {
                const Ring *ring = static_cast<const KRZPolygon *>(shape)->GetExtRing();
                for (int i = 0; i < ring->GetVertexCount(); i++) {
                    text += QString(" %1 %2").arg(ring->GetVertex(i).x, 0, 'f', 3).arg(ring->GetVertex(i).y, 0, 'f', 3);
                }
            }
            return text;
        });
    }
    Step ReportPolygon(const QString &when)
    {
        return [this, when]() {
            Out("polygon " + when + " " + Polygon());
            return true;
        };
    }
    // The pointer over the map point (x, y), found when the step runs.
    Step WarpTo(double x, double y, QPoint offset = QPoint())
    {
        return [this, x, y, offset]() {
            const QPoint at = PixelOf(x, y) + offset;
            input->Warp(at.x(), at.y());
            return true;
        };
    }
    Step Button(bool press)
    {
        return [this, press]() {
            input->Button(Button1, press, press ? ShiftMask : ShiftMask | Button1Mask);
            return true;
        };
    }
    // A left-button drag with Shift held from the map point (x, y) by `by` window pixels, in four moves.
    void ShiftDrag(double x, double y, QPoint by)
    {
        steps << WarpTo(x, y) << Frames(3) << Shift(true) << Frames(2) << Button(true) << Frames(3);
        for (int i = 1; i <= 4; i++) {
            steps << WarpTo(x, y, by * i / 4) << Frames(2);
        }
        steps << Button(false) << Frames(3) << Shift(false) << Frames(3);
    }
    void Undo() { steps << Shift(true) << Frames(2) << ShiftCtrlZ() << Frames(3) << Shift(false) << Frames(5); }
    // "name area" of feature i of the polygon row under edit.
    QString FeatureValues(int i)
    {
        return BetweenFrames([this, i]() {
            auto *editor = dynamic_cast<UIVectorLayerEditor *>(tool->Edits()->Editor());
            const ShapeLayer *layer = editor == nullptr ? nullptr : editor->m_Shapes->GetLayer(0);
            if (layer == nullptr || layer->GetFeatureCount() <= i || layer->GetNumberOfAttributes() < 2) {
                return QString("none");
            }
            return layer->GetAttributeList(0)->GetValueAsString(i) + " " +
                   layer->GetAttributeList(1)->GetValueAsString(i);
        });
    }

    // Edits the polygon row: its north-west vertex dragged 40 pixels east
    // and south and the drag undone; a second feature drawn, given its
    // values in the attribute dialog and undone; the vertex dragged again,
    // Save, Stop.
    void EditPolygon()
    {
        const double vx = 500500.0;
        const double vy = 5000500.0;
        const QPoint by(40, 40);
        steps << [this, vx, vy, by]() {
            Row("poly.shp")->cEditAct->trigger();
            // Where the drag takes the vertex, a window pixel in map units, and a pixel beside the west
            // edge that the moved edge leaves outside the polygon.
            const QPoint to = PixelOf(vx, vy) + by;
            const QPoint edge = PixelOf(vx + 10.0, 5000400.0);
            BetweenFrames([&]() {
                const GeoWindowState &s = window->m_WorldWindow->m_CurrentWindowState;
                const double x = s.tlx + (s.brx - s.tlx) * to.x() / s.scr_width;
                const double y = s.bry + (s.tly - s.bry) * to.y() / s.scr_height;
                Out(QString("vertex to %1 %2 pixel %3 edge %4 %5")
                        .arg(x, 0, 'f', 3)
                        .arg(y, 0, 'f', 3)
                        .arg((s.brx - s.tlx) / s.scr_width, 0, 'f', 4)
                        .arg(edge.x())
                        .arg(edge.y()));
                return true;
            });
            return true;
        };
        steps << EditorTab() << ChooseOption("Type", "Edit Shape") << ReportPolygon("before");
        steps << Shot("editor_vertex_before.png");
        ShiftDrag(vx, vy, by);
        steps << ReportPolygon("moved") << Shot("editor_vertex_moved.png");
        Undo();
        steps << ReportPolygon("undone") << Shot("editor_vertex_undone.png");

        steps << ChooseOption("Type", "Add/Remove Shape") << ChooseOption("Shape", "Polygon");
        for (const QPointF &corner :
             {QPointF(500100.0, 5000100.0), QPointF(500300.0, 5000100.0), QPointF(500200.0, 5000300.0)}) {
            steps << WarpTo(corner.x(), corner.y()) << Frames(3) << Shift(true) << Frames(2) << ShiftClick()
                  << Frames(3) << Shift(false) << Frames(2);
        }
        steps << WarpTo(500120.0, 5000350.0) << Frames(5) << Shot("editor_polygon.png");
        steps << Shift(true) << Frames(2);
        steps << [this]() {
            dialogSeen = krztest::AnswerTableDialog(2, 2, {"west", "12.5"}, true);
            input->Key(XK_Return, true, ShiftMask);
            input->Key(XK_Return, false, ShiftMask);
            return true;
        };
        steps << Frames(5) << Shift(false) << Frames(3);
        steps << [this]() {
            Out(QString("attribute dialog %1").arg(*dialogSeen ? "answered" : "not seen"));
            Out("features added " + Polygon().section(' ', 0, 0) + " " + FeatureValues(1));
            return true;
        };
        Undo();
        steps << [this]() {
            Out("features undone " + Polygon().section(' ', 0, 0));
            return true;
        };

        steps << ChooseOption("Type", "Edit Shape");
        ShiftDrag(vx, vy, by);
        steps << ReportPolygon("saved");
        steps << [this]() {
            auto text = std::make_shared<QString>();
            const auto failed = krztest::AnswerMessageBox(QMessageBox::Ok, text);
            tool->Edits()->Panel()->saveAct->trigger();
            Out(QString("save %1").arg(*failed ? "reported " + *text : QString("done")));
            return true;
        };
        steps << StopEditing(QMessageBox::Close) << Frames(5) << EditorTab();
    }

    void Reload()
    {
        const QString dir = Dir();
        steps << [this, dir]() {
            krztest::AnswerFileDialog(dir + "/scene.gsc");
            Action("Load")->trigger();
            return true;
        };
        steps << RowsAre(3) << Frames(10) << Shot("mapview_2d_reload.png");
        steps << Console("exec AddViewLayer(LoadMapAbsPath(\"" + dir + "/raster.tif\"), \"x\", true)");
        steps << [this]() {
            if (tool->Rows().size() != 4) {
                return false;
            }
            LayerWidget *row = tool->Rows().last();
            Out(QString("script row %1 removable=%2").arg(row->m_Name->text()).arg(row->DelButton->isEnabled()));
            return true;
        };
        steps << Console("exec GetViewLayerMapId(\"x\")") << Frames(10);
        steps << [this]() {
            const QString text = window->m_ConsoleTool->findChild<QPlainTextEdit *>()->toPlainText();
            Out(QString("console id %1 of %2").arg(text.trimmed().split('\n').last().trimmed()).arg(
                tool->GetLayerMapId("x")));
            return true;
        };
        steps << Console("exec RemoveViewLayer(GetViewLayerMapId(\"x\"))") << RowsAre(3);
        // The GLFW window gets the pointer only where the main window does not cover it.
        steps << [this]() {
            mainAt = window->pos();
            window->move(0, 820);
            input = std::make_unique<XInput>(glfwGetX11Window(manager->window));
            return true;
        };
        EditRaster();
        EditPolygon();
        steps << [this]() {
            window->move(mainAt);
            return true;
        };
        steps << [this]() {
            Out("reload done");
            window->close();
            return true;
        };
    }

    void Tick()
    {
        if (busy) {
            return;
        }
        if (window.isNull()) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *w = qobject_cast<QTInterfaceWindow *>(top);
                if (w != nullptr && w->isVisible() && w->m_MapViewTool != nullptr) {
                    window = w;
                    tool = w->m_MapViewTool;
                    manager = w->m_WorldWindow->m_OpenGLCLManager;
                    QMutexLocker ui(&manager->m_GLOutputUIMutex);
                    QMutexLocker gl(&manager->m_GLMutex);
                    manager->SetCallBackFrame(&FrameCounter::OnFrame, &frames);
                    if (qEnvironmentVariable("KRZ_DRIVER_MODE") == "reload") {
                        Reload();
                    } else {
                        Build();
                    }
                    break;
                }
            }
            return;
        }
        if (frames.count < 2 || steps.isEmpty()) {
            return;
        }
        // A step that opens a dialog runs the ticks of its loop meanwhile.
        busy = true;
        if (steps.first()()) {
            steps.removeFirst();
        }
        busy = false;
    }
};

Driver *g_driver = nullptr;

void StartDriver()
{
    g_driver = new Driver();
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, []() { g_driver->Tick(); });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int main(int argc, char **argv)
{
    XInitThreads();
    Kelvaroz app;
    const int result = app.execute(argc, argv);
    Out(QString("execute returned %1").arg(result));
    return result;
}
