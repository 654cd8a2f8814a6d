/* SPDX-License-Identifier: MIT */
/* The demo daemon: each file shows one family of the library at work on the
 * simulated camera (or on plain values), printing what it asked and what it
 * got. */
#ifndef RIX_DEMO_H
#define RIX_DEMO_H

#include <stdio.h>

#define DEMO_SECTION(title) printf("\n== %s ==\n", title)

void demo_values(void);
void demo_formats(void);
void demo_faults(void);
void demo_services(void);
void demo_params(void);
void demo_storage(void);
void demo_mainloop(void);
void demo_probes(void);
void demo_events(void);
void demo_security(void);
void demo_io(void);

#endif
