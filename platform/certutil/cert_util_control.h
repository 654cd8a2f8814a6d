/* SPDX-License-Identifier: MIT */
/* Test control of the certificate utility stand-in: what was called. Not part
 * of the platform's own interface. */
#ifndef CERT_UTIL_CONTROL_H
#define CERT_UTIL_CONTROL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The number of arrays that cert_util_ptr_array_destroy has destroyed, and of
 * the texts in them (NULL slots not counted), since the last take; both
 * counts start again from 0. */
void cert_util_control_take_destroyed(size_t *arrays, size_t *texts);

#ifdef __cplusplus
}
#endif

#endif /* CERT_UTIL_CONTROL_H */
