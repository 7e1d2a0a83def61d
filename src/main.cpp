#include "kelvaroz.h"

int main(int argc, char **argv)
{
    Kelvaroz app;
    app.execute(argc, argv);
    return 0;
}
