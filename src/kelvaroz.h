#pragma once

#include <QObject>

class Kelvaroz : public QObject
{
    Q_OBJECT
public:
    Kelvaroz() = default;
    int execute(int argc, char **argv);
};
