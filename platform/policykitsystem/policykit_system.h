/* SPDX-License-Identifier: MIT */
/* Stand-in of the camera's privileged system-operations client. Each call
 * returns non-zero on success and 0 on failure, and sets @error (may be
 * NULL) on failure. Here every request goes over the system bus to the
 * simulated camera's "com.zorv.Sim.SystemOperations" service, which records it
 * and answers with the result a test has set; a request the bus cannot
 * deliver fails. The calls block for the round trip; any thread. */
#ifndef POLICYKIT_SYSTEM_H
#define POLICYKIT_SYSTEM_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the clock to @microseconds since the epoch. */
int policykit_system_set_time(gint64 microseconds, GError **error);
int policykit_system_reboot(GError **error);
/* Reloads / restarts the system service @service (e.g. "httpd"). */
int policykit_system_reload_service(const char *service, GError **error);
int policykit_system_restart_service(const char *service, GError **error);
/* Replaces the contents of the release file with @release. */
int policykit_system_update_release_file(const char *release, GError **error);
/* Reads the log file @log_name: on success *@contents is set to its text
 * (free with g_free); on failure *@contents is left as it was. */
int policykit_system_read_log_file(const char *log_name, char **contents, GError **error);
/* The link speed in Mbit/s and the duplex mode (1 full, 0 half) of network
 * interface @interface_name, written through @speed and @duplex on success
 * only. */
int policykit_system_get_network_speed_duplex(const char *interface_name, int *speed,
                                              int *duplex, GError **error);

#ifdef __cplusplus
}
#endif

#endif /* POLICYKIT_SYSTEM_H */
