#include "scripting/scriptmanager.h"
