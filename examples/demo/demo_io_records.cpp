// SPDX-License-Identifier: MIT
#include "demo_io_records.h"

#include <cstddef>

#include "rixsoapH.h"

// Nothing here runs: the file compares the C demo's records with the generated ones while it
// compiles. The demo casts pointers between the two, which no C compiler checks, so a changed
// binding would otherwise be read at wrong offsets. The macro takes two record and member pairs
// because the names differ on the two sides.
#define SAME_MEMBER(demo, member, record, field) (offsetof(demo, member) == offsetof(record, field))

// Offsets say nothing about what a pointer leads to. The demo walks enumeration arrays as int
// arrays; with one-byte enumerations its second item would be read at byte 4 instead of byte 1.
static_assert(sizeof(enum tt__DigitalIdleState) == sizeof(int) && sizeof(enum tt__RelayMode) == sizeof(int) &&
                  sizeof(enum tt__RelayIdleState) == sizeof(int),
              "the demo's enumerations are ints");
// The size matters as well as the offsets, since the demo indexes an array of these records and a
// different size would shift every record after the first.
static_assert(sizeof(DemoDigitalInput) == sizeof(tt__DigitalInput) &&
                  SAME_MEMBER(DemoDigitalInput, token, tt__DigitalInput, token) &&
                  SAME_MEMBER(DemoDigitalInput, n_any, tt__DigitalInput, __size) &&
                  SAME_MEMBER(DemoDigitalInput, any, tt__DigitalInput, __any) &&
                  SAME_MEMBER(DemoDigitalInput, idle_state, tt__DigitalInput, IdleState) &&
                  SAME_MEMBER(DemoDigitalInput, any_attribute, tt__DigitalInput, __anyAttribute),
              "DemoDigitalInput has the layout of tt__DigitalInput");
// The record holds two pairs of a count and a pointer. Swapping the pairs would leave the size
// unchanged; the comparison by member catches it.
static_assert(sizeof(DemoInputOptions) == sizeof(tmd__DigitalInputConfigurationOptions) &&
                  SAME_MEMBER(DemoInputOptions, n_idle_states, tmd__DigitalInputConfigurationOptions,
                              __sizeIdleState) &&
                  SAME_MEMBER(DemoInputOptions, idle_states, tmd__DigitalInputConfigurationOptions, IdleState) &&
                  SAME_MEMBER(DemoInputOptions, n_any, tmd__DigitalInputConfigurationOptions, __size) &&
                  SAME_MEMBER(DemoInputOptions, any, tmd__DigitalInputConfigurationOptions, __any) &&
                  SAME_MEMBER(DemoInputOptions, any_attribute, tmd__DigitalInputConfigurationOptions,
                              __anyAttribute),
              "DemoInputOptions has the layout of tmd__DigitalInputConfigurationOptions");
// The demo allocates this record itself and the library writes into it, so a smaller demo record
// would let that write run past its end.
static_assert(sizeof(DemoRelaySettings) == sizeof(tt__RelayOutputSettings) &&
                  SAME_MEMBER(DemoRelaySettings, mode, tt__RelayOutputSettings, Mode) &&
                  SAME_MEMBER(DemoRelaySettings, delay_time, tt__RelayOutputSettings, DelayTime) &&
                  SAME_MEMBER(DemoRelaySettings, idle_state, tt__RelayOutputSettings, IdleState),
              "DemoRelaySettings has the layout of tt__RelayOutputSettings");
// The token is the sixth member here but the first in the digital input record, so one record's
// order cannot be carried over to the other.
static_assert(sizeof(DemoRelayOptions) == sizeof(tmd__RelayOutputOptions) &&
                  SAME_MEMBER(DemoRelayOptions, n_modes, tmd__RelayOutputOptions, __sizeMode) &&
                  SAME_MEMBER(DemoRelayOptions, modes, tmd__RelayOutputOptions, Mode) &&
                  SAME_MEMBER(DemoRelayOptions, delay_times, tmd__RelayOutputOptions, DelayTimes) &&
                  SAME_MEMBER(DemoRelayOptions, discrete, tmd__RelayOutputOptions, Discrete) &&
                  SAME_MEMBER(DemoRelayOptions, extension, tmd__RelayOutputOptions, Extension) &&
                  SAME_MEMBER(DemoRelayOptions, token, tmd__RelayOutputOptions, token) &&
                  SAME_MEMBER(DemoRelayOptions, any_attribute, tmd__RelayOutputOptions, __anyAttribute),
              "DemoRelayOptions has the layout of tmd__RelayOutputOptions");
