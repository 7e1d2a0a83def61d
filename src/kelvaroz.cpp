#include "kelvaroz.h"

int Kelvaroz::execute(int, char **) { return 0; }
