#include "common/error/krzerror.h"
