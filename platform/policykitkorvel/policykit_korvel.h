/* SPDX-License-Identifier: MIT */
/* Stand-in of the camera's privileged parameter client. Here it writes
 * through the simulated camera's parameter service "com.zorv.PolicyKitKorvel"
 * on the system bus, so that a parameter written here is what the next
 * GetParameter returns. The calls block for the round trip; any thread. */
#ifndef POLICYKIT_KORVEL_H
#define POLICYKIT_KORVEL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes parameter @name with @value. Returns 0 when written; otherwise -1
 * and @error (may be NULL) set. */
int policykit_korvel_set_param(const char *name, const char *value, GError **error);
/* Stores the written parameters. Returns 0 on success; otherwise -1 and
 * @error set. */
int policykit_korvel_sync_parameters(GError **error);

#ifdef __cplusplus
}
#endif

#endif /* POLICYKIT_KORVEL_H */
