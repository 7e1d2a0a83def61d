#pragma once

#include <QList>

class KRZParameter;

// The model's parameter table.
class ParameterManager
{
public:
    ParameterManager() = default;

    // Fills the built-in table; may throw inside the start-up's guarded part.
    void InitParameters();
    void Destroy();

    QList<KRZParameter *> m_Parameters;
};
