/*
 * Gives the settings pointer declared in the header its one definition.
 */
#include "interface/settings/generalsettingsmanager.h"

GeneralSettingsManager *CGSManager = nullptr;
