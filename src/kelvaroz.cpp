#include "kelvaroz.h"

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>

#include "common/error/krzerror.h"
#include "interface/settings/generalsettingsmanager.h"

int Kelvaroz::execute(int argc, char **argv)
{
    // Once per process: the log first, so that everything after it is kept.
    InitMessages();
    InitMessagesS();

    AddMessage("============================", 2);
    AddMessage("=      Kelvaroz Model       ", 2);
    AddMessage("= Opening main structure    ", 2);
    AddMessage("=                           ", 2);
    AddMessage("============================", 2);
    AddMessage("", 2);
    AddMessage("Initiated Messages", 3);
    AddMessage("Updating console", 3);

    // The one application object of the process; every pass runs its event loop on it.
    m_App = new QApplication(argc, argv);

    QPixmap *splashPixmap =
        new QPixmap(QCoreApplication::applicationDirPath() + "/assets/" + "splash.png");
    QSplashScreen *splash = new QSplashScreen(*splashPixmap);
    splash->show();

    Dir = QCoreApplication::applicationDirPath();

    InitializeGeneralSettingsManager(Dir + "/settings.ini");

    // After the last pass.
    DestroyGeneralSettingsManager();
    delete splash;
    delete splashPixmap;

    // The application object refers to this call's argc, so it must not outlive it.
    delete m_App;
    m_App = nullptr;

    return 0;
}
