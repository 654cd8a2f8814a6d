// SPDX-License-Identifier: MIT
/* The privileged operations: each packs its inputs into a record on the
 * caller's stack, has its callback make the one client call on the main-loop
 * thread, and maps the client's result. The result slots start out as the
 * client's failure, so an operation that never ran reads as failed. */
#include <policykit_korvel.h>
#include <policykit_system.h>
#include <user_manager.h>

#include "rixutil.h"

#include <cstddef>
#include <type_traits>

namespace {

// C callers build the record themselves: two 64-bit counts in this order.
static_assert(std::is_standard_layout_v<RixTimeValue> && offsetof(RixTimeValue, seconds) == 0 &&
                  offsetof(RixTimeValue, microseconds) == sizeof(gint64) &&
                  sizeof(RixTimeValue) == 2 * sizeof(gint64),
              "RixTimeValue is the seconds, then the microseconds, both gint64");

// Non-zero is success for the system-operations client.
int zero_or_minus_one(int client_result)
{
    return client_result != 0 ? 0 : -1;
}

template <typename Record, void (*Callback)(Record *)>
void invoke(gpointer record)
{
    Callback(static_cast<Record *>(record));
}

// Runs Callback(record) on the main-loop thread and waits for it.
template <auto Callback, typename Record>
void run_on_main_loop(Record *record)
{
    rix_util_main_loop_execute(invoke<Record, Callback>, record);
}

struct TimeRecord {
    gint64 microseconds;
    int result;
};

void set_time(TimeRecord *r) { r->result = policykit_system_set_time(r->microseconds, nullptr); }

struct PlainRecord {
    int result;
};

void reboot(PlainRecord *r) { r->result = policykit_system_reboot(nullptr); }

struct ServiceRecord {
    const char *service;
    int result;
};

void reload_service(ServiceRecord *r)
{
    r->result = policykit_system_reload_service(r->service, nullptr);
}

void restart_service(ServiceRecord *r)
{
    r->result = policykit_system_restart_service(r->service, nullptr);
}

struct ReleaseRecord {
    const char *release;
    int result;
};

void update_release_file(ReleaseRecord *r)
{
    r->result = policykit_system_update_release_file(r->release, nullptr);
}

struct LogRecord {
    const char *log_name;
    char *contents;
    int result;
};

void read_log_file(LogRecord *r)
{
    r->result = policykit_system_read_log_file(r->log_name, &r->contents, nullptr);
}

struct SpeedDuplexRecord {
    const char *interface_name;
    int *speed;
    int *duplex;
};

// The operation has no result: the client's is not looked at.
void get_speed_duplex(SpeedDuplexRecord *r)
{
    policykit_system_get_network_speed_duplex(r->interface_name, r->speed, r->duplex, nullptr);
}

struct ParameterRecord {
    const char *name;
    const char *value;
    int result;
};

void set_parameter(ParameterRecord *r) { r->result = policykit_korvel_set_param(r->name, r->value, nullptr); }

void sync_parameters(PlainRecord *r) { r->result = policykit_korvel_sync_parameters(nullptr); }

struct DigestRecord {
    gpointer request;
    int result;
};

void digest(DigestRecord *r) { r->result = user_manager_quorb_digest(r->request, nullptr); }

} // namespace

extern "C" {

int rix_set_time_of_day(const RixTimeValue *time) noexcept
{
    // Two's-complement arithmetic: the same count for every time a clock can
    // hold, and a wrapped one rather than undefined behaviour beyond that.
    guint64 microseconds = static_cast<guint64>(time->seconds) * 1000000u +
                           static_cast<guint64>(time->microseconds);
    TimeRecord record = {static_cast<gint64>(microseconds), 0};
    run_on_main_loop<set_time>(&record);
    return zero_or_minus_one(record.result);
}

int rix_util_system_reboot(void) noexcept
{
    PlainRecord record = {0};
    run_on_main_loop<reboot>(&record);
    return zero_or_minus_one(record.result);
}

int rix_util_reload_httpd(void) noexcept
{
    ServiceRecord record = {"httpd", 0};
    run_on_main_loop<reload_service>(&record);
    return zero_or_minus_one(record.result);
}

int rix_util_restart_httpd(void) noexcept
{
    ServiceRecord record = {"httpd", 0};
    run_on_main_loop<restart_service>(&record);
    return zero_or_minus_one(record.result);
}

int rix_update_release_file(const char *release) noexcept
{
    ReleaseRecord record = {release, 0};
    run_on_main_loop<update_release_file>(&record);
    return zero_or_minus_one(record.result);
}

char *rix_read_log_file(const char *log_name) noexcept
{
    LogRecord record = {log_name, nullptr, 0};
    run_on_main_loop<read_log_file>(&record);
    return record.result != 0 ? record.contents : nullptr;
}

void rix_get_network_speed_duplex(const char *interface_name, int *speed, int *duplex) noexcept
{
    SpeedDuplexRecord record = {interface_name, speed, duplex};
    run_on_main_loop<get_speed_duplex>(&record);
}

int rix_util_set_parameter(const char *name, const char *value) noexcept
{
    ParameterRecord record = {name, value, -1};
    run_on_main_loop<set_parameter>(&record);
    return record.result;
}

int rix_util_sync_parameters(void) noexcept
{
    PlainRecord record = {-1};
    run_on_main_loop<sync_parameters>(&record);
    return record.result;
}

int rix_digest(gpointer request) noexcept
{
    DigestRecord record = {request, -1};
    run_on_main_loop<digest>(&record);
    return record.result;
}

} // extern "C"
