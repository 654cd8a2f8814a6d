/* SPDX-License-Identifier: MIT */
/* Certificate-set store (stand-in): the device's certificates, and the named
 * sets of them that each TLS user of the device works with.
 *
 * The store is opened with cert_set_init and closed with cert_set_release;
 * the two nest, and every other call needs the store open. The calls that
 * return an int give 0 on success or one of the error codes of cert_util.h,
 * whose messages cert_util_error_msg gives. All calls may be made from any
 * thread. */
#ifndef CERT_SET_H
#define CERT_SET_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CertSet CertSet;

/* Opens the store. */
int cert_set_init(void);

/* Closes what cert_set_init opened. When the last opening is closed, the set
 * handles of cert_set_lookup are released. */
void cert_set_release(void);

/* The set named @name, as it is stored now, or NULL when the store has no
 * such set. The handle stays the store's: valid until the store is closed,
 * never freed by the caller. */
CertSet *cert_set_lookup(const char *name);

/* A copy of @set's current state, or NULL; free it with cert_set_free_set. */
CertSet *cert_set_copy_set(CertSet *set);
void cert_set_free_set(CertSet *copy);

/* Non-zero when the store holds a client/server certificate, or a CA
 * certificate, with the ID @id. A certificate may be both. */
int cert_set_is_cert(const char *id);
int cert_set_is_ca(const char *id);

/* Replace @set's client/server certificates, or its CA certificates, with
 * the NULL-terminated @ids (each known to the store as that kind), in the
 * set's memory only. @ids stays the caller's. */
int cert_set_insert_cert(CertSet *set, char **ids);
int cert_set_insert_ca(CertSet *set, char **ids);

/* Makes @set permanent. @before is the copy taken before @set was changed:
 * when the stored set no longer matches it, another writer came first and
 * nothing is written. On success *@status is set to 0. */
int cert_set_write(CertSet *before, CertSet *set, int *status);

/* The IDs of @set's client/server certificates, or of its CA certificates,
 * as a NULL-terminated array (transfer full: free with g_strfreev), or NULL. */
char **cert_set_get_cert(CertSet *set);
char **cert_set_get_ca(CertSet *set);

#ifdef __cplusplus
}
#endif

#endif /* CERT_SET_H */
