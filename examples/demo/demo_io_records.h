/* SPDX-License-Identifier: MIT */
/* The ONVIF I/O records of the bindings (tt:DigitalInput,
 * tt:RelayOutputSettings, tmd:RelayOutputOptions and the digital input
 * options), as C code reads and fills them: demo_io_records.cpp checks that
 * the layouts match. Enumerations are ints: idle states 0 closed, 1 open;
 * relay modes 0 monostable, 1 bistable. */
#ifndef RIX_DEMO_IO_RECORDS_H
#define RIX_DEMO_IO_RECORDS_H

typedef struct DemoDigitalInput {
    char *token;
    int n_any;
    char **any;
    int *idle_state;
    char *any_attribute;
} DemoDigitalInput;

typedef struct DemoInputOptions {
    int n_idle_states;
    int *idle_states;
    int n_any;
    char **any;
    char *any_attribute;
} DemoInputOptions;

typedef struct DemoRelaySettings {
    int mode;
    char *delay_time;
    int idle_state;
} DemoRelaySettings;

typedef struct DemoRelayOptions {
    int n_modes;
    int *modes;
    char *delay_times;
    int *discrete;
    void *extension;
    char *token;
    char *any_attribute;
} DemoRelayOptions;

#endif
