// SPDX-License-Identifier: MIT
#include "fault_armer.h"

#include <random>

#include <cert_set_control.h>
#include <param_file_control.h>
#include <ws_conf_control.h>

#include "audio_control.h"
#include "event_sink.h"
#include "io_ports.h"
#include "lens_selection.h"
#include "parameters.h"
#include "scenario.h"
#include "storage.h"

namespace soak {

namespace {

using rixsim::Fault;

// The methods whose answers the armer spoils, with the service that answers
// them (the properties' calls go to several), and the services it removes.
struct FaultyMethod {
    const char *interface;
    const char *method;
    // random_fault compares this pointer itself, not the text behind it, with kIOControlBusName,
    // so a row must use the named constant rather than a literal of its own.
    const char *bus_name;
};
// A row is drawn with equal chance, so a method listed twice is hit twice as often. The two Get
// rows share interface and method, which is all that arm_fault and clear_fault are given besides
// the fault; they differ only in the service that an absent fault names.
const FaultyMethod kFaultyMethods[] = {
    {rixsim::kParameterInterface, "GetParameter", rixsim::kParameterBusName},
    {rixsim::kParameterInterface, "GetParameters", rixsim::kParameterBusName},
    {rixsim::kParameterInterface, "SimSetParameter", rixsim::kParameterBusName},
    {rixsim::kStorageInterface, "GetStorageInfo", rixsim::kStorageBusName},
    {rixsim::kPropertiesInterface, "Get", rixsim::kLegacyIOBusName},
    {rixsim::kPropertiesInterface, "Get", rixsim::kAudioBusName},
    {rixsim::kPropertiesInterface, "Set", kPropertyBus},
    {rixsim::kIOControlInterface, "GetNbrPorts", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "GetPortProps", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "StartActionSequence", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "SetState", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "GetState", rixsim::kIOControlBusName},
};
const char *const kRemovableServices[] = {rixsim::kParameterBusName, rixsim::kStorageBusName, kPropertyBus,
                                          rixsim::kIOControlBusName, rixsim::kLegacyIOBusName,
                                          rixsim::kAudioBusName};
// The store's calls that the armer makes fail (the others cannot).
const CertSetCall kFailingStoreCalls[] = {CERT_SET_CALL_INIT,      CERT_SET_CALL_LOOKUP,      CERT_SET_CALL_COPY_SET,
                                          CERT_SET_CALL_IS_CERT,   CERT_SET_CALL_IS_CA,       CERT_SET_CALL_INSERT_CERT,
                                          CERT_SET_CALL_INSERT_CA, CERT_SET_CALL_WRITE,       CERT_SET_CALL_GET_CERT,
                                          CERT_SET_CALL_GET_CA};
const WsConfCall kWsConfCalls[] = {WS_CONF_CALL_FIND_GRP_BY_TOKEN, WS_CONF_CALL_GET_INT_VALUE,
                                   WS_CONF_CALL_GET_GROUP_SIZE, WS_CONF_CALL_GET_ALL_TOKENS,
                                   WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN};
const ParamFileCall kParamFileCalls[] = {PARAM_FILE_CALL_GET_ALL_GROUPS, PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS};

// Each of the five kinds comes up about one time in five. Nothing is armed here: arm_faults passes
// the result on for the same target's interface and method.
Fault random_fault(std::mt19937 &random, const FaultyMethod &target)
{
    switch (random() % 5) {
    case 0:
        return Fault::error("com.zorv.Error.Failed", "failed");
    case 1:
        return Fault::error(target.bus_name == rixsim::kIOControlBusName ? rixsim::kIOControlBusy
                                                                         : "com.zorv.Error.Busy",
                            "busy");
    case 2:
        // A well-formed tuple of an int32 and a uint32: the caller has to notice the type, since
        // the reply itself is valid.
        return Fault::wrong_type(g_variant_new("(iu)", 7, 8u));
    case 3:
        return Fault::absent(target.bus_name);
    default:
        // The remainder is 0 to 199, so the argument runs from 50 to 249.
        return Fault::slow(50 + random() % 200);
    }
}

// Takes a service off the bus for a while; the lens selection service, which
// the bus starts, stops being activatable meanwhile.
void withdraw_service(rixsim::Simulator &sim, std::mt19937 &random)
{
    // One value more than the array has entries: with six services pick is 0 to 6, and 6 stands
    // for the lens selection service, which needs other calls to go and come back.
    const size_t pick = random() % (G_N_ELEMENTS(kRemovableServices) + 1);
    // In microseconds: from 20 ms to just under 100 ms.
    const gulong absence = 20000 + random() % 80000;
    if (pick == G_N_ELEMENTS(kRemovableServices)) {
        sim.set_activatable(rixsim::kLensSelectionBusName, false);
        g_usleep(absence);
        // The same call and value as in set_scenario, so the service comes back as the scenario
        // had it.
        rixsim::install_lens_selection(sim, "false");
        return;
    }
    // The armer's only thread sleeps through the absence and restores the service before
    // returning, so two withdrawals never overlap.
    sim.set_service_present(kRemovableServices[pick], false);
    g_usleep(absence);
    sim.set_service_present(kRemovableServices[pick], true);
}

// Makes one call of a platform stand-in fail (the configuration store and
// the file reader after a few more successes), or lets the stand-in work
// again.
void fail_platform_call(std::mt19937 &random)
{
    const bool fail = random() % 2;
    switch (random() % 3) {
    case 0: {
        CertSetCall call = kFailingStoreCalls[random() % G_N_ELEMENTS(kFailingStoreCalls)];
        // A count of 0 lets the call work again, hence the 1 + that keeps an armed count within 1
        // to 5. Only the drawn call is named; the other store calls keep their setting.
        cert_set_control_fail(call, fail ? 1 + static_cast<int>(random() % 5) : 0);
        break;
    }
    case 1:
        // The count of 0 to 2 may be 0, so the failure can come without a success before it. The
        // reset names no call, unlike the certificate store's case above.
        if (fail)
            ws_conf_control_fail(kWsConfCalls[random() % G_N_ELEMENTS(kWsConfCalls)], random() % 3);
        else
            ws_conf_control_reset();
        break;
    default:
        if (fail)
            param_file_control_fail(kParamFileCalls[random() % G_N_ELEMENTS(kParamFileCalls)], random() % 3);
        else
            param_file_control_reset();
    }
}

} // namespace

void arm_faults(rixsim::Simulator &sim, const std::atomic<bool> &running)
{
    // A fixed seed repeats the order of draws from run to run; how they fall among the callers'
    // threads still varies.
    std::mt19937 random(20240611);
    // The flag is read once a round, so after it drops the armer may still sleep through one
    // absence and one pause, just under 150 ms together. main joins this thread before it sets the
    // scenario again.
    while (running) {
        // One round in five withdraws a service. Of the other four fifths a third goes to the
        // platform calls, 4/15 of all rounds, which leaves 8/15 for the method faults.
        if (random() % 5 == 0) {
            withdraw_service(sim, random);
        } else if (random() % 3 == 0) {
            fail_platform_call(random);
        } else {
            const FaultyMethod &target = kFaultyMethods[random() % G_N_ELEMENTS(kFaultyMethods)];
            if (random() % 2)
                sim.arm_fault(target.interface, target.method, random_fault(random, target));
            else
                sim.clear_fault(target.interface, target.method);
        }
        g_usleep(10000 + random() % 40000);
        // The logs would grow for the whole run, and be taken for a leak.
        sim.clear_calls();
        rixsim::clear_published_events(sim);
        cert_set_control_take_calls(nullptr, 0);
    }
    sim.clear_faults();
    cert_set_control_reset();
    ws_conf_control_reset();
    param_file_control_reset();
    // The lens selection service is not in this array; withdraw_service has already reinstalled it
    // by the time the loop can end.
    for (const char *service : kRemovableServices)
        sim.set_service_present(service, true);
}

} // namespace soak
