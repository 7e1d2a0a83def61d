#include "interface/console/consoletool.h"
