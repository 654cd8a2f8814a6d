/* librixutil: the shared utility library of the rix ONVIF web-services daemon.
 *
 * One header, one section per family of functions. It compiles as C and as
 * C++; the gSOAP and ONVIF records of the daemon's bindings are only
 * forward-declared here, their definitions come from the bindings' own
 * headers.
 *
 * Conventions that hold for every function unless its comment says otherwise:
 * - int results are 0 on success and negative on failure; gboolean results
 *   are TRUE on success;
 * - "transfer full" results are the caller's: free them as stated;
 * - "context memory" is allocated in the given gSOAP context and lives until
 *   the context's memory is ended; never free it piece by piece;
 * - messages go to GLib's logger with no log domain, at G_LOG_LEVEL_WARNING,
 *   G_LOG_LEVEL_INFO, or RIX_LOG_LEVEL_ERROR (the first user-defined level);
 * - functions may be called from any thread at the same time.
 *
 * The D-Bus calls of this library use GLib's shared system bus connection.
 * GLib keeps that connection only while somebody holds a reference to it, so
 * the daemon should hold one (g_bus_get_sync (G_BUS_TYPE_SYSTEM, ...)) for its
 * whole life; otherwise every call connects to the bus anew.
 */
#ifndef RIXUTIL_H
#define RIXUTIL_H

#include <stddef.h>
#include <stdint.h>
#include <glib.h>
#include <gio/gio.h>

#if defined(RIXUTIL_BUILDING) && defined(__GNUC__)
#define RIXUTIL_API __attribute__((visibility("default")))
#else
#define RIXUTIL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's error level: the first user-defined GLib log level (256). */
#define RIX_LOG_LEVEL_ERROR (1 << G_LOG_LEVEL_USER_SHIFT)

struct soap;
struct soap_dom_element;
struct soap_dom_attribute;
struct SOAP_ENV__Fault;
struct tt__DigitalInput;
struct tt__RelayOutputSettings;
struct tmd__RelayOutputOptions;
struct tmd__DigitalInputConfigurationInputOptions;
typedef struct XsoapStringList XsoapStringList;
typedef struct XsoapCertificateSet XsoapCertificateSet;

/* ===== Main-loop bridge and privileged operations ======================== */

/* ----- end of main-loop bridge ----- */

/* ===== Quit timer and delayed reboot ====================================== */

/* ----- end of quit timer ----- */

/* ===== Parameter reads ==================================================== */

/* ----- end of parameter reads ----- */

/* ===== D-Bus properties =================================================== */

/* ----- end of D-Bus properties ----- */

/* ===== Integer text conversion ============================================ */

/* Converts the decimal number at the start of @text (leading ASCII blanks and
 * one sign allowed, trailing text ignored, any locale) to a 32-bit integer:
 * the low 32 bits of the 64-bit value, no range test against gint.
 * @error (required) is set to FALSE on success and to TRUE when @text is NULL,
 * holds no digits, or its number does not fit in 64 bits; the result is then
 * 0. Test @error, not the result. errno is left as the conversion left it. */
RIXUTIL_API gint string_to_gint(const char *text, gboolean *error);

/* As string_to_gint for unsigned numbers; a leading "-" negates modulo 2^64
 * before the low 32 bits are taken ("-1" gives 4294967295). */
RIXUTIL_API guint string_to_guint(const char *text, gboolean *error);

/* ----- end of integer text conversion ----- */

/* ===== SOAP allocation and DOM ============================================ */

/* A new gSOAP context (soap_new, default modes), or NULL (logged at
 * RIX_LOG_LEVEL_ERROR). Transfer full: end and free it with gSOAP's
 * soap_destroy, soap_end and soap_free. */
RIXUTIL_API struct soap *xsoap_new(void);

/* @size bytes of context memory in @soap, content undefined, or NULL when
 * gSOAP cannot allocate them (logged at RIX_LOG_LEVEL_ERROR with gSOAP's
 * fault text). Never free the block: it lives as long as the context's
 * memory. */
RIXUTIL_API void *xsoap_malloc(struct soap *soap, size_t size);

/* As xsoap_malloc, zero-filled. A @size of 0 is logged as an invalid size but
 * still passed to the allocator, whose result is returned. */
RIXUTIL_API void *xsoap_malloc0(struct soap *soap, size_t size);

/* A copy of @text (may be NULL) in context memory; NULL for a NULL @text or
 * when the allocation fails. */
RIXUTIL_API char *xsoap_strdup(struct soap *soap, const char *text);

/* One zero-filled DOM element record in context memory, or NULL. */
RIXUTIL_API struct soap_dom_element *xsoap_create_element(struct soap *soap);

/* One zero-filled DOM attribute record in context memory, or NULL. */
RIXUTIL_API struct soap_dom_attribute *xsoap_create_attribute(struct soap *soap);

/* A new zero-filled element linked as the first child of @parent (its "next"
 * is the previous first child; its "prnt" stays NULL), or NULL when out of
 * context memory (@parent is then untouched). Lists grow at the head: add
 * children in reverse document order. A NULL @parent is a caller error: a
 * critical message, NULL. */
RIXUTIL_API struct soap_dom_element *xsoap_link_new_child_element(struct soap *soap,
                                                                  struct soap_dom_element *parent);

/* A new attribute linked as the first attribute of @element, its name and
 * value copies of @name and @value (each may be NULL and then stays NULL; a
 * copy that gSOAP cannot allocate also stays NULL, silently). NULL when out
 * of context memory (@element untouched). A NULL @element is a caller error:
 * a critical message, NULL. */
RIXUTIL_API struct soap_dom_attribute *xsoap_link_new_attribute(struct soap *soap,
                                                                struct soap_dom_element *element,
                                                                const char *name, const char *value);

/* ----- end of SOAP allocation and DOM ----- */

/* ===== Per-request user data ============================================== */

/* ----- end of per-request user data ----- */

/* ===== Service paths, URLs and namespace prefixes ========================= */

/* ----- end of service paths ----- */

/* ===== Fault builders ===================================================== */

/* ----- end of fault builders ----- */

/* ===== Certificate sets, cipher lists and PEM conversion ================== */

/* ----- end of security material ----- */

/* ===== Service registry and capability serialisation ====================== */

/* ----- end of service registry ----- */

/* ===== I/O ports ========================================================== */

/* ----- end of I/O ports ----- */

/* ===== Capability probes ================================================== */

/* ----- end of capability probes ----- */

/* ===== Storage paths ====================================================== */

/* ----- end of storage paths ----- */

/* ===== XSD values ========================================================= */

/* ----- end of XSD values ----- */

/* ===== Names, addresses and MTU =========================================== */

/* ----- end of names, addresses and MTU ----- */

/* ===== Media events ======================================================= */

/* ----- end of media events ----- */

#ifdef __cplusplus
}
#endif

#endif /* RIXUTIL_H */
