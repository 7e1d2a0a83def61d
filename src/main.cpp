#include "kelvaroz.h"

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    // The render thread swaps buffers while the GUI thread polls the same display.
    XInitThreads();

    Kelvaroz app;
    return app.execute(argc, argv);
}
