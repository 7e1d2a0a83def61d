#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "interface/layer/uilayereditor.h"

class QAction;
class QIcon;
class QLayout;
class QVBoxLayout;

// The "Layer Editor" page: a menu bar (Save, Save As, Attributes, Stop) and
// one input per editor parameter; each change goes to the editor by name and
// value text. stopped() comes only when nothing is left unsaved: no changes,
// Close chosen, or a save that put the data in the file.
class EditorWidget : public QWidget
{
    Q_OBJECT
public:
    EditorWidget(UILayerEditor *l, QWidget *parent);
    ~EditorWidget() override;
    EditorWidget(const EditorWidget &) = delete;
    EditorWidget &operator=(const EditorWidget &) = delete;

    void CreateMenuBar();
    void CreateWidgetFromLayerEditor(UILayerEditor *l);

    UILayerEditor *m_Editor = nullptr;
    QVBoxLayout *m_Layout = nullptr;
    QList<UIParameter> m_ParameterList;
    QList<QList<QWidget *>> m_WidgetList;
    QString m_Dir;
    QIcon *icon_stop = nullptr;
    QIcon *icon_save = nullptr;
    QIcon *icon_saveas = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveasAct = nullptr;
    QAction *stopAct = nullptr;
    QAction *AttrAct = nullptr;

signals:
    void stopped();

public slots:
    void save();
    void saveas();
    void stop();
    void attr();

private:
    // The input of one parameter in layout; a title returns the layout of its group.
    QLayout *AddInput(const UIParameter &p, QLayout *layout);
    // Asks for a file name to save under; false when cancelled or the save failed (then reported).
    bool SaveAsAsked();
    // Reports a failed save of path; returns ok.
    bool Saved(bool ok, const QString &path);
};
