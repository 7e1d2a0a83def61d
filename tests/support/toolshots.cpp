// Screenshots of the tool browser and of the tool dialog of LoadMapAbsPath
// (path typed, Save on), as a user sees them; run by hand under Xvfb:
//   krz_toolshots <output folder>
#include "interface/tools/toolbrowser.h"
#include "interface/tools/tooldialog.h"
#include "interface/tools/toolparameterwidget.h"
#include "interface/widgets/switchbutton.h"
#include "scripting/scriptengine.h"
#include "support/scripttools.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

// Exits with 2 when no output folder is given, 1 when either picture cannot be saved, else 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: krz_toolshots <output folder>" << std::endl;
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    krztest::LinkProgramFolder();
    GDALAllRegister();
    // Declared before the browser and the dialog, so it is destroyed after them: both are given a
    // pointer to its manager.
    krztest::ScriptRuntime runtime;
    QTemporaryDir dir;
    krztest::WriteGeoTiff(dir.path() + "/dem.tif");

    ToolBrowser browser(&runtime.manager, nullptr, nullptr, nullptr);
    browser.resize(520, 760);
    browser.show();
    QTest::qWaitForWindowExposed(&browser);
    // Exposure only means the window is on screen; the extra wait keeps events running so that
    // late updates reach the picture.
    QTest::qWait(200);
    bool ok = browser.grab().save(out + "/toolbrowser.png");

    ScriptFunctionInfo loadMap;
    // There is no break, so of several functions with this name the last one listed is used.
    for (const ScriptFunctionInfo &info : runtime.manager.m_Engine->GetGlobalFunctionList()) {
        if (QString::fromUtf8(info.Function->GetName()) == "LoadMapAbsPath") {
            loadMap = info;
        }
    }
    ToolDialog dialog(&runtime.manager, nullptr, loadMap);
    dialog.resize(520, 820);
    dialog.show();
    QTest::qWaitForWindowExposed(&dialog);
    // The quotes are part of the typed text, so the field holds a quoted string; the save path
    // below goes in without them.
    dialog.ParameterWidgets().value(0)->findChild<QLineEdit *>()->setText("\"" + dir.path() + "/dem.tif\"");
    QTest::mouseClick(dialog.SaveSwitch(), Qt::LeftButton);
    dialog.SaveFile()->setText(dir.path() + "/out.map");
    QTest::qWait(400);
    // The save stands before ok, so this picture is written even when the first one failed.
    ok = dialog.grab().save(out + "/tooldialog.png") && ok;
    return ok ? 0 : 1;
}
