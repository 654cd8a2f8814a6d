/* rix-demo: a small daemon that links librixutil as the rix daemon does and
 * shows it at work. tools/demo builds it and runs it on the simulated camera.
 * It is written in C, as a check that the public header is C-clean. */
#include <gio/gio.h>
#include <glib.h>

#include "demo.h"
#include "rixutil.h"

int main(void)
{
    printf("librixutil demo\n");
    demo_values();
    demo_faults();
    return 0;
}
