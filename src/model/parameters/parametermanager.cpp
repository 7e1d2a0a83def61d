#include "model/parameters/parametermanager.h"

// The built-in table has no entries yet.
void ParameterManager::InitParameters() {}

void ParameterManager::Destroy() { m_Parameters.clear(); }
