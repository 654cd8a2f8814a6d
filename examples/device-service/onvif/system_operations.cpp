// SPDX-License-Identifier: MIT
// Device management's system operations, each run by librixutil on the main
// loop through the camera's privileged system operations: setting the clock,
// a reboot a moment after the answer has gone, and reading the system log.
#include <cstring>
#include <mutex>
#include <string>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

// Time for the answer to reach the client before the camera goes down.
constexpr guint kRebootDelaySeconds = 2;

// When the reboot asked for last is due (monotonic time): a request before
// then is answered with it rather than starting another reboot thread.
std::mutex g_reboot_lock;
gint64 g_reboot_due = 0;

// The most of a log that one answer carries: its newest part.
constexpr std::size_t kMaxLogBytes = 1024 * 1024;

// The one time zone the camera keeps (GetSystemDateAndTime reports "UTC0"),
// in the POSIX forms that name it.
bool is_utc(const char *tz)
{
    for (const char *name : {"UTC", "UTC0", "GMT", "GMT0", "UTC+0", "UTC-0", "GMT+0", "GMT-0"})
        if (g_str_equal(tz, name))
            return true;
    return false;
}

// @date_time as an XSD dateTime in UTC, checked by the library: FALSE for
// a date or time that does not exist.
bool utc_seconds(const struct tt__DateTime *date_time, gint64 *seconds)
{
    if (!date_time || !date_time->Date || !date_time->Time)
        return false;
    const struct tt__Date *date = date_time->Date;
    const struct tt__Time *time = date_time->Time;
    // The fields are ints from the wire: a negative or oversized one would
    // print as something else than the field.
    if (date->Year < 1 || date->Year > 9999 || date->Month < 0 || date->Month > 99 || date->Day < 0 ||
        date->Day > 99 || time->Hour < 0 || time->Hour > 99 || time->Minute < 0 || time->Minute > 99 ||
        time->Second < 0 || time->Second > 99)
        return false;
    gchar *text = g_strdup_printf("%04d-%02d-%02dT%02d:%02d:%02dZ", date->Year, date->Month, date->Day,
                                  time->Hour, time->Minute, time->Second);
    bool ok = rix_parse_xsd_date_time(text, seconds) == 0;
    g_free(text);
    return ok;
}

// The last kMaxLogBytes of @log, from the first line that begins within
// them (cut inside a line only when one line is longer than that).
const char *newest_part(const char *log)
{
    std::size_t length = std::strlen(log);
    if (length <= kMaxLogBytes)
        return log;
    const char *start = log + length - kMaxLogBytes;
    if (start[-1] != '\n') {
        const char *line = std::strchr(start, '\n');
        if (line && line[1])
            start = line + 1;
    }
    return start;
}

// XML 1.0 takes neither invalid UTF-8 nor the control characters but tab,
// line feed and carriage return: a log may hold both.
gchar *xml_text(const char *log)
{
    gchar *valid = g_utf8_make_valid(log, -1);
    GString *text = g_string_sized_new(strlen(valid));
    for (const gchar *c = valid; *c; c = g_utf8_next_char(c)) {
        gunichar u = g_utf8_get_char(c);
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            g_string_append_unichar(text, 0xFFFD);
        else
            g_string_append_len(text, c, g_utf8_next_char(c) - c);
    }
    g_free(valid);
    return g_string_free(text, FALSE);
}

} // namespace

// Manual time in UTC only: the camera has no NTP client and no other time
// zone.
SOAP_FMAC5 int SOAP_FMAC6 __tds__SetSystemDateAndTime(struct soap *soap, struct _tds__SetSystemDateAndTime *request,
                                                      struct _tds__SetSystemDateAndTimeResponse *)
{
    if (authorize(soap, Access::WriteSystem) != SOAP_OK)
        return SOAP_FAULT;
    if (request->DateTimeType != tt__SetDateTimeType__Manual) {
        soap_fault_generic(soap, kNotSupportedRow, "The camera has no NTP client");
        return SOAP_FAULT;
    }
    if (request->TimeZone && request->TimeZone->TZ && !is_utc(request->TimeZone->TZ)) {
        soap_fault_device_management(soap, kInvalidTimeZoneIndex, nullptr);
        return SOAP_FAULT;
    }
    gint64 seconds = 0;
    if (!utc_seconds(request->UTCDateTime, &seconds)) {
        soap_fault_device_management(soap, kInvalidDateTimeIndex, nullptr);
        return SOAP_FAULT;
    }
    RixTimeValue time = {seconds, 0};
    if (rix_set_time_of_day(&time) != 0) {
        soap_fault_generic(soap, kActionFailedRow, "The clock could not be set");
        return SOAP_FAULT;
    }
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SystemReboot(struct soap *soap, struct _tds__SystemReboot *,
                                              struct _tds__SystemRebootResponse *response)
{
    if (authorize(soap, Access::Unrecoverable) != SOAP_OK)
        return SOAP_FAULT;
    gint64 left = 0;
    {
        std::lock_guard<std::mutex> lock(g_reboot_lock);
        gint64 now = g_get_monotonic_time();
        if (now >= g_reboot_due) {
            if (rix_util_delay_reboot(kRebootDelaySeconds * G_USEC_PER_SEC) != 0) {
                soap_fault_generic(soap, kActionFailedRow, "The reboot could not be started");
                return SOAP_FAULT;
            }
            g_reboot_due = now + kRebootDelaySeconds * G_USEC_PER_SEC;
        }
        left = (g_reboot_due - now + G_USEC_PER_SEC - 1) / G_USEC_PER_SEC;
    }
    gchar *message = g_strdup_printf("Rebooting in %d second%s", static_cast<int>(left), left == 1 ? "" : "s");
    response->Message = xsoap_strdup(soap, message);
    g_free(message);
    return response->Message ? SOAP_OK : SOAP_EOM;
}

// The system log is the camera's "messages" log, the access log its
// "access" log.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetSystemLog(struct soap *soap, struct _tds__GetSystemLog *request,
                                              struct _tds__GetSystemLogResponse *response)
{
    if (authorize(soap, Access::ReadSystemSecret) != SOAP_OK)
        return SOAP_FAULT;
    bool access = request->LogType == tt__SystemLogType__Access;
    char *log = rix_read_log_file(access ? "access" : "messages");
    if (!log) {
        soap_fault_device_management(soap, access ? kAccessLogUnavailableIndex : kSystemLogUnavailableIndex,
                                     nullptr);
        return SOAP_FAULT;
    }
    gchar *text = xml_text(newest_part(log));
    g_free(log);
    response->SystemLog = new_record<struct tt__SystemLog>(soap);
    if (response->SystemLog)
        response->SystemLog->String = xsoap_strdup(soap, text);
    g_free(text);
    return response->SystemLog && response->SystemLog->String ? SOAP_OK : SOAP_EOM;
}
