/* SPDX-License-Identifier: MIT */
/**
 * @file rixutil.h
 * The public header of librixutil, the shared utility library of the rix
 * ONVIF web-services daemon.
 *
 * @mainpage librixutil
 *
 * One header, one section per family of functions; each family is a page of
 * this reference (see Modules). The header compiles as C and as C++; the
 * gSOAP and ONVIF records of the daemon's bindings are only forward-declared
 * here, their definitions come from the bindings' own headers.
 *
 * @section families The families, in the order of this header
 *
 * - @ref mainloop
 * - @ref quittimer
 * - @ref params
 * - @ref dbusproperties
 * - @ref integertext
 * - @ref soapalloc
 * - @ref userdata
 * - @ref servicepaths
 * - @ref faults
 * - @ref security
 * - @ref services
 * - @ref io
 * - @ref probes
 * - @ref storage
 * - @ref xsd
 * - @ref names
 * - @ref events
 *
 * @section contract How each contract reads
 *
 * Every function states, after what it does:
 * - **Returns**: the result, as each function states: most int results are
 *   0 on success and negative on failure, those of the security material
 *   0 and 1; gboolean results are TRUE on success.
 * - **Ownership**: who frees what. "transfer full: free with g_free" means
 *   the result is the caller's, freed with the function named; "transfer
 *   none" means it stays the library's (or gSOAP's); "context memory" is
 *   allocated in the given gSOAP context and lives until the context's
 *   memory is ended: never free it piece by piece.
 * - **Threads**: from which threads, and how many at once, it may be called.
 * - **Failure**: what the caller gets when it fails, and what is logged.
 *   Messages go to GLib's logger with no log domain, at
 *   G_LOG_LEVEL_WARNING, G_LOG_LEVEL_INFO or #RIX_LOG_LEVEL_ERROR. A
 *   "precondition" is a caller error reported as g_return_val_if_fail
 *   reports it: a critical message naming the function and the failed
 *   expression, then the result stated.
 *
 * @section bus The system bus
 *
 * The D-Bus calls of this library use GLib's shared system bus connection.
 * GLib keeps that connection only while somebody holds a reference to it, so
 * the daemon should hold one (`g_bus_get_sync (G_BUS_TYPE_SYSTEM, ...)`) for
 * its whole life; otherwise every call connects to the bus anew. A call whose
 * message would exceed the bus's default maximum message size (32 MiB) is not
 * sent, since the bus daemon would drop the shared connection: it fails as the
 * function's other failures do, with G_DBUS_ERROR_LIMITS_EXCEEDED where a
 * GError is handed back.
 *
 * @section exceptions C and C++
 *
 * Seen from C++ every function is `noexcept`: no exception ever unwinds out
 * of the library into its caller.
 */
#ifndef RIXUTIL_H
#define RIXUTIL_H

#include <stddef.h>
#include <stdint.h>
#include <glib.h>
#include <gio/gio.h>

/** Marks the exported declarations (the library is built with hidden
 * visibility). */
#if defined(RIXUTIL_BUILDING) && defined(__GNUC__)
#define RIXUTIL_API __attribute__((visibility("default")))
#else
#define RIXUTIL_API
#endif

/** Seen from C++, no function of this library lets an exception out. */
#ifdef __cplusplus
#define RIX_NOEXCEPT noexcept
#else
#define RIX_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The library's error level: the first user-defined GLib log level
 * (`1 << G_LOG_LEVEL_USER_SHIFT`, 256), for failures of resources and of the
 * platform. */
#define RIX_LOG_LEVEL_ERROR (1 << G_LOG_LEVEL_USER_SHIFT)

/// @cond FORWARD_DECLARATIONS
struct soap;
struct soap_dom_element;
struct soap_dom_attribute;
struct SOAP_ENV__Fault;
struct tt__DigitalInput;
struct tt__RelayOutputSettings;
struct tmd__RelayOutputOptions;
struct tmd__DigitalInputConfigurationOptions;
typedef struct XsoapStringList XsoapStringList;
typedef struct XsoapCertificateSet XsoapCertificateSet;
/// @endcond

/* ===== Main-loop bridge and privileged operations ======================== */

/**
 * @defgroup mainloop Main-loop bridge and privileged operations
 * Work run on the daemon's main-loop thread, the thread that runs GLib's
 * default main context, through the process's one command source; and the
 * privileged operations that must run there.
 *
 * The privileged operations each run one call of the camera's privileged
 * clients (system operations, parameters, user manager) on the main-loop
 * thread through rix_util_main_loop_execute(), and block until it has run:
 * never call them while the main loop cannot run (see there). None of them
 * logs, keeps or frees its arguments, or checks its pointers: they reach the
 * client unchanged. An operation that could not be run on the main-loop
 * thread at all (the command source refused it, which is logged at
 * #RIX_LOG_LEVEL_ERROR) reports the failure result given for a failed client
 * call.
 * @{
 */

/**
 * The daemon's main loop, as handed over by rix_util_set_rix_main_loop();
 * NULL until then. Read it with g_atomic_pointer_get when another thread may
 * set it.
 * @ownership transfer none: the library takes no reference on it.
 */
RIXUTIL_API extern GMainLoop *rix_main_loop;

/**
 * Guards the quit timer (rix_util_reset_rix_quit_timer()). Statically
 * initialised; the daemon may take it too.
 * @threads never hold it while waiting for the main-loop thread.
 */
RIXUTIL_API extern GMutex rix_mutex;

/** A function run on the main-loop thread by rix_util_main_loop_execute(),
 * given the caller's @p data. */
typedef void (*RixMainLoopFunc)(gpointer data);

/**
 * Runs @p function (required) with @p data (passed unchanged, NULL allowed)
 * on the main-loop thread and returns once it has run there: whatever
 * @p function wrote through @p data is then visible to the caller.
 *
 * Called on the main-loop thread itself (from a source or from another such
 * function), @p function runs at once, on that thread. Otherwise the caller
 * blocks for as long as no thread runs the default main context: functions
 * queued before the main loop starts run once it runs, and functions still
 * waiting when the loop quits run when the context is next iterated.
 *
 * @ownership transfer none: @p data stays the caller's.
 * @threads any thread, several at once; their functions run one at a time,
 * in the order they were queued. Never call this from the thread that runs
 * the main loop while it is not running it (before the loop starts or after
 * it has returned): that thread would wait for itself.
 * @failure a NULL @p function is a precondition (nothing is run). When the
 * command source refuses the command (it could not be made, or cannot queue
 * it), @p function is not run and the call returns at once, after the error
 * `Main-loop command not run: the command source refused it` at
 * #RIX_LOG_LEVEL_ERROR: the caller sees its @p data as it left it, so a
 * caller that needs to tell presets a result there. Nothing else is dropped.
 */
RIXUTIL_API void rix_util_main_loop_execute(RixMainLoopFunc function, gpointer data) RIX_NOEXCEPT;

/**
 * Stores @p main_loop (NULL allowed) in #rix_main_loop, replacing any
 * earlier value. The quit timer needs it.
 * @ownership transfer none: no reference is taken.
 * @threads any thread; the store is atomic.
 * @failure none: never fails.
 */
RIXUTIL_API void rix_util_set_rix_main_loop(GMainLoop *main_loop) RIX_NOEXCEPT;

/** A time of day: whole seconds and microseconds since the epoch. */
typedef struct RixTimeValue {
    gint64 seconds;      /**< whole seconds since the epoch */
    gint64 microseconds; /**< microseconds, neither limited nor normalised */
} RixTimeValue;

/**
 * Sets the clock to @p time (required, not NULL): the client gets
 * seconds * 1000000 + microseconds as a 64-bit count (two's complement, so a
 * time beyond any clock wraps rather than overflowing).
 * @return 0 on success, -1 on failure.
 * @ownership transfer none: @p time stays the caller's.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure -1, nothing logged.
 */
RIXUTIL_API int rix_set_time_of_day(const RixTimeValue *time) RIX_NOEXCEPT;

/**
 * Asks for a reboot.
 * @return 0 if the request was accepted, -1 if not.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure -1, nothing logged.
 */
RIXUTIL_API int rix_util_system_reboot(void) RIX_NOEXCEPT;

/**
 * Reloads / restarts the HTTP server ("httpd").
 * @return 0 on success, -1 on failure.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure -1, nothing logged.
 * @{
 */
RIXUTIL_API int rix_util_reload_httpd(void) RIX_NOEXCEPT;
RIXUTIL_API int rix_util_restart_httpd(void) RIX_NOEXCEPT;
/** @} */

/**
 * Writes @p release, the new contents of the release file, through the
 * client.
 * @return 0 on success, -1 on failure.
 * @ownership transfer none: @p release stays the caller's.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure -1, nothing logged.
 */
RIXUTIL_API int rix_update_release_file(const char *release) RIX_NOEXCEPT;

/**
 * Reads the log file @p log_name through the client.
 * @return its contents.
 * @ownership transfer full: free with g_free.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure NULL when the client fails, nothing logged.
 */
RIXUTIL_API char *rix_read_log_file(const char *log_name) RIX_NOEXCEPT;

/**
 * Asks the client for the link speed (Mbit/s) and duplex mode (1 full, 0
 * half) of network interface @p interface_name; the client writes them
 * through @p speed and @p duplex.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure no result: when the query fails the client writes nothing, so
 * preset both to a value you can recognise. Nothing logged.
 */
RIXUTIL_API void rix_get_network_speed_duplex(const char *interface_name, int *speed, int *duplex) RIX_NOEXCEPT;

/**
 * Writes device parameter @p name with @p value through the privileged
 * parameter client.
 * @return 0 when the parameter was written.
 * @ownership transfer none: both texts stay the caller's.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure the client's non-zero failure value (-1 when the write could not
 * be run), nothing logged.
 */
RIXUTIL_API int rix_util_set_parameter(const char *name, const char *value) RIX_NOEXCEPT;

/**
 * Makes the parameter client store the parameters it has written.
 * @return the client's result unchanged: 0 on success.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure the client's failure value (-1 when it could not be run),
 * nothing logged.
 */
RIXUTIL_API int rix_util_sync_parameters(void) RIX_NOEXCEPT;

/**
 * Runs the user manager's digest operation on @p request, the user
 * manager's own request record.
 * @return the user manager's result unchanged.
 * @ownership transfer none: @p request stays the caller's.
 * @threads any thread but the main-loop thread; blocks until run there.
 * @failure the user manager's failure value (-1 when it could not be run),
 * nothing logged.
 */
RIXUTIL_API int rix_digest(gpointer request) RIX_NOEXCEPT;

/** @} */

/* ----- end of main-loop bridge ----- */

/* ===== Quit timer and delayed reboot ====================================== */

/**
 * @defgroup quittimer Quit timer and delayed reboot
 * The daemon's idle-quit timer, which ends its main loop when it has not
 * been restarted for 180 seconds, and reboots requested for later.
 * @{
 */

/**
 * Restarts the daemon's quit timer: the running timer, if any, is removed
 * and a new one added on the default main context, so that the main loop in
 * #rix_main_loop is told to quit (exit_rix_callback()) 180 seconds after the
 * last restart.
 * @threads any thread; takes #rix_mutex.
 * @failure no result. Logs the warning "Failed to remove rix timer_id" when
 * the previous timer had already fired or been removed. While
 * #rix_main_loop is NULL no timer is added (an information message says so).
 */
RIXUTIL_API void rix_util_reset_rix_quit_timer(void) RIX_NOEXCEPT;

/**
 * The quit timer's callback: quits @p main_loop (a GMainLoop).
 * @return FALSE, so that the timer ends.
 * @threads the main-loop thread, as a timeout source's callback; takes no
 * lock.
 * @failure none: never fails.
 */
RIXUTIL_API gboolean exit_rix_callback(gpointer main_loop) RIX_NOEXCEPT;

/**
 * Requests a reboot @p delay microseconds from now and returns at once: a
 * thread named "reboot_thread" sleeps for @p delay, then calls
 * rix_util_system_reboot(), which needs the main loop running at that time.
 * Nothing cancels it.
 * @return 0 if the thread was started.
 * @threads any thread.
 * @failure -1 and a warning when the thread could not be started.
 */
RIXUTIL_API int rix_util_delay_reboot(guint delay) RIX_NOEXCEPT;

/** @} */

/* ----- end of quit timer ----- */

/* ===== Parameter reads ==================================================== */

/**
 * @defgroup params Parameter reads
 * Device parameters ("root.…" names with text values) read from the
 * camera's parameter service, "com.zorv.PolicyKitKorvel" on the system bus,
 * with one synchronous call from the calling thread (at most 10 seconds).
 * Nothing is cached. Each read takes and drops a reference to the shared
 * system bus connection: hold one for the daemon's life (see the main page),
 * or every read connects anew. Failures of the bus or of the service are
 * logged at #RIX_LOG_LEVEL_ERROR.
 * @{
 */

/**
 * Reads @p parameter (required). @p not_available (may be NULL) is set to
 * TRUE only when the service answered that the parameter does not exist
 * ("Param Not Available", which is not logged), to FALSE in every other case.
 * @return the value (an empty value is an empty text).
 * @ownership transfer full: free with g_free.
 * @threads any thread, several at once.
 * @failure NULL when it cannot be read (logged at #RIX_LOG_LEVEL_ERROR
 * unless not available). A NULL @p parameter is a precondition: NULL,
 * @p not_available untouched.
 */
RIXUTIL_API char *rix_util_get_parameter_or_na(const char *parameter, gboolean *not_available) RIX_NOEXCEPT;

/**
 * rix_util_get_parameter_or_na() without the flag.
 * @return the value.
 * @ownership transfer full: free with g_free.
 * @threads any thread, several at once.
 * @failure as rix_util_get_parameter_or_na().
 */
RIXUTIL_API char *rix_util_get_parameter(const char *parameter) RIX_NOEXCEPT;

/**
 * Reads the parameters named in @p parameters (NULL-terminated, required) in
 * one call. The service's reply is handed on unchanged, so a parameter that
 * does not exist comes back with the service's own answer in place of its
 * value, the text "Param Not Available": compare each value with it, as
 * rix_util_get_parameter_or_na() does for one parameter.
 * @return the first member of the service's reply, whatever its type (test
 * it before use).
 * @ownership transfer full: release with g_variant_unref. @p parameters
 * stays the caller's.
 * @threads any thread, several at once.
 * @failure NULL when the call fails (logged at #RIX_LOG_LEVEL_ERROR). An
 * empty list gives NULL without any call; a NULL list is a precondition
 * (NULL).
 */
RIXUTIL_API GVariant *rix_util_get_parameters(gchar **parameters) RIX_NOEXCEPT;

/**
 * Reads @p parameter as rix_util_get_parameter() does and checks it against
 * the allowed values that follow, a list of texts ended by NULL.
 * @return a copy of the first allowed value that equals the value but for
 * ASCII letter case (in the letter case of the list), or a copy of the value
 * itself when the list is empty.
 * @ownership transfer full: free with g_free.
 * @threads any thread, several at once.
 * @failure NULL when the read fails (logged as for
 * rix_util_get_parameter()) or nothing matches (not logged).
 */
RIXUTIL_API char *rix_prm_read_validate(const char *parameter, ...) RIX_NOEXCEPT G_GNUC_NULL_TERMINATED;

/** @} */

/* ----- end of parameter reads ----- */

/* ===== D-Bus properties =================================================== */

/**
 * @defgroup dbusproperties D-Bus properties
 * Properties of any service on the system bus, read and written through
 * "org.freedesktop.DBus.Properties" with one synchronous call from the
 * calling thread and the bus library's default timeout. Each call takes and
 * drops a reference to the shared system bus connection (hold one for the
 * daemon's life).
 * @{
 */

/**
 * Reads property @p property_name of interface @p interface_name on object
 * @p object_path of service @p bus_name.
 * @return the value itself, not wrapped in a variant, of whatever type the
 * service sends (test its type before use).
 * @ownership transfer full: release with g_variant_unref; on failure
 * @p error is the caller's, free it with g_error_free.
 * @threads any thread, several at once.
 * @failure NULL with @p error set (@p error must hold NULL on entry).
 * Nothing logged.
 */
RIXUTIL_API GVariant *rix_util_get_dbus_parameter0(const char *bus_name, const char *object_path,
                                                   const char *interface_name, const char *property_name,
                                                   GError **error) RIX_NOEXCEPT;

/**
 * As rix_util_get_dbus_parameter0(), the failure logged instead of handed
 * back.
 * @return the value.
 * @ownership transfer full: release with g_variant_unref.
 * @threads any thread, several at once.
 * @failure NULL after the warning
 * `rixutil dbus get: <object path> <property> error: <reason>`.
 */
RIXUTIL_API GVariant *rix_util_get_dbus_parameter(const char *bus_name, const char *object_path,
                                                  const char *interface_name, const char *property_name) RIX_NOEXCEPT;

/**
 * Writes a property of object @p object_path of service @p bus_name:
 * @p parameters is the whole argument tuple of "Set", type "(ssv)"
 * (interface, property, new value), for instance
 * `g_variant_new ("(ssv)", ...)`.
 * @return TRUE when the service accepted the write.
 * @ownership a floating @p parameters is consumed, whatever the outcome.
 * @threads any thread, several at once.
 * @failure FALSE after the warning
 * `rixutil dbus set: <bus name> <object path> error: <reason>`.
 */
RIXUTIL_API gboolean rix_util_set_dbus_parameter(const char *bus_name, const char *object_path,
                                                 GVariant *parameters) RIX_NOEXCEPT;

/** @} */

/* ----- end of D-Bus properties ----- */

/* ===== Integer text conversion ============================================ */

/**
 * @defgroup integertext Integer text conversion
 * Decimal texts to 32-bit integers, with a failure flag apart from the
 * result.
 * @{
 */

/**
 * Converts the decimal number at the start of @p text (leading ASCII blanks
 * and one sign allowed, trailing text ignored, any locale) to a 32-bit
 * integer: the low 32 bits of the 64-bit value, no range test against gint.
 * errno is left as the conversion left it.
 * @return the number; test @p error, not the result.
 * @threads any thread.
 * @failure @p error (required) is set to TRUE, and the result is 0, when
 * @p text is NULL, holds no digits, or its number does not fit in 64 bits;
 * to FALSE on success. Nothing logged.
 */
RIXUTIL_API gint string_to_gint(const char *text, gboolean *error) RIX_NOEXCEPT;

/**
 * As string_to_gint() for unsigned numbers; a leading "-" negates modulo
 * 2^64 before the low 32 bits are taken ("-1" gives 4294967295).
 * @return the number; test @p error, not the result.
 * @threads any thread.
 * @failure as string_to_gint().
 */
RIXUTIL_API guint string_to_guint(const char *text, gboolean *error) RIX_NOEXCEPT;

/** @} */

/* ----- end of integer text conversion ----- */

/* ===== SOAP allocation and DOM ============================================ */

/**
 * @defgroup soapalloc SOAP allocation and DOM
 * Memory in a gSOAP context, and the DOM element and attribute records that
 * gSOAP serialises as literal XML.
 * @{
 */

/**
 * A new gSOAP context (soap_new, default modes).
 * @return the context.
 * @ownership transfer full: end and free it with gSOAP's soap_destroy,
 * soap_end and soap_free.
 * @threads any thread.
 * @failure NULL, logged at #RIX_LOG_LEVEL_ERROR.
 */
RIXUTIL_API struct soap *xsoap_new(void) RIX_NOEXCEPT;

/**
 * @p size bytes of context memory in @p soap, content undefined.
 * @return the block.
 * @ownership context memory: never free the block, it lives as long as the
 * context's memory.
 * @threads the thread that uses @p soap.
 * @failure NULL when gSOAP cannot allocate them, logged at
 * #RIX_LOG_LEVEL_ERROR with gSOAP's fault text.
 */
RIXUTIL_API void *xsoap_malloc(struct soap *soap, size_t size) RIX_NOEXCEPT;

/**
 * As xsoap_malloc(), zero-filled.
 * @return the block.
 * @ownership context memory.
 * @threads the thread that uses @p soap.
 * @failure as xsoap_malloc(). A @p size of 0 is logged as an invalid size
 * but still passed to the allocator, whose result is returned.
 */
RIXUTIL_API void *xsoap_malloc0(struct soap *soap, size_t size) RIX_NOEXCEPT;

/**
 * A copy of @p text (may be NULL) in context memory.
 * @return the copy; NULL for a NULL @p text.
 * @ownership context memory.
 * @threads the thread that uses @p soap.
 * @failure NULL when the allocation fails (logged as for xsoap_malloc()).
 */
RIXUTIL_API char *xsoap_strdup(struct soap *soap, const char *text) RIX_NOEXCEPT;

/**
 * One zero-filled DOM element / attribute record in context memory.
 * @return the record.
 * @ownership context memory.
 * @threads the thread that uses @p soap.
 * @failure NULL when the allocation fails (logged as for xsoap_malloc()).
 * @{
 */
RIXUTIL_API struct soap_dom_element *xsoap_create_element(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API struct soap_dom_attribute *xsoap_create_attribute(struct soap *soap) RIX_NOEXCEPT;
/** @} */

/**
 * A new zero-filled element linked as the first child of @p parent (its
 * "next" is the previous first child; its "prnt" stays NULL). Lists grow at
 * the head: add children in reverse document order.
 * @return the new element.
 * @ownership context memory.
 * @threads the thread that uses @p soap.
 * @failure NULL when out of context memory (@p parent is then untouched). A
 * NULL @p parent is a precondition (NULL).
 */
RIXUTIL_API struct soap_dom_element *xsoap_link_new_child_element(struct soap *soap,
                                                                  struct soap_dom_element *parent) RIX_NOEXCEPT;

/**
 * A new attribute linked as the first attribute of @p element, its name and
 * value copies of @p name and @p value (each may be NULL and then stays
 * NULL).
 * @return the new attribute.
 * @ownership context memory; the texts are copied.
 * @threads the thread that uses @p soap.
 * @failure NULL when out of context memory (@p element untouched); a copy
 * that gSOAP cannot allocate stays NULL, silently. A NULL @p element is a
 * precondition (NULL).
 */
RIXUTIL_API struct soap_dom_attribute *xsoap_link_new_attribute(struct soap *soap,
                                                                struct soap_dom_element *element,
                                                                const char *name, const char *value) RIX_NOEXCEPT;

/** @} */

/* ----- end of SOAP allocation and DOM ----- */

/* ===== Per-request user data ============================================== */

/**
 * @defgroup userdata Per-request user data
 * The request-wide data that the daemon's modules share beside a gSOAP
 * context, hung on the context's "user" member by
 * rix_create_soap_userdata().
 *
 * For every function of this family: a context and its record are used by
 * one thread at a time, and a NULL @p soap is a precondition (a critical
 * message, then NULL or nothing).
 * @{
 */

/**
 * The record of one request. It owns tev, wssecurity, wsservice and
 * wsscheme_addr, which must therefore come from the GLib allocator: it
 * releases them with g_free. It never releases api. Treat the layout as the
 * library's: use the accessors.
 */
typedef struct RixSoapUserdata {
    void *tev;           /**< event-service data */
    void *wssecurity;    /**< WS-Security data */
    void *wsservice;     /**< data of the web service handling the request */
    void *wsscheme_addr; /**< text the request's URLs begin with ("http://host") */
    void *api;           /**< the daemon's API layer; not owned */
} RixSoapUserdata;

/**
 * The record of @p soap: the one already stored in soap->user, unchanged, or
 * a new one with all slots NULL, stored there.
 * @return the record.
 * @ownership owned by the context: release it with rix_free_soap_userdata().
 * @threads the thread that uses @p soap.
 * @failure none but the precondition.
 */
RIXUTIL_API RixSoapUserdata *rix_create_soap_userdata(struct soap *soap) RIX_NOEXCEPT;

/**
 * Releases the owned slots (g_free) and the record, and sets soap->user to
 * NULL. The api value is left to its setter. Without a record: nothing.
 * @threads the thread that uses @p soap.
 * @failure none but the precondition.
 */
RIXUTIL_API void rix_free_soap_userdata(struct soap *soap) RIX_NOEXCEPT;

/**
 * The setters store a value in their slot of the record, which must exist
 * (rix_create_soap_userdata()). The slot's previous value is overwritten,
 * not released.
 * @ownership transfer full for an owned slot (the value must come from
 * g_malloc); transfer none for api (the record never releases it).
 * @threads the thread that uses @p soap.
 * @failure without a record the call is a precondition: nothing is stored
 * and the value stays the caller's.
 * @{
 */
RIXUTIL_API void rix_set_tev_userdata(struct soap *soap, void *tev) RIX_NOEXCEPT;
RIXUTIL_API void rix_set_wssecurity_userdata(struct soap *soap, void *wssecurity) RIX_NOEXCEPT;
RIXUTIL_API void rix_set_wsservice_userdata(struct soap *soap, void *wsservice) RIX_NOEXCEPT;
RIXUTIL_API void rix_set_wsscheme_addr_userdata(struct soap *soap, char *wsscheme_addr) RIX_NOEXCEPT;
RIXUTIL_API void rix_set_api_userdata(struct soap *soap, void *api) RIX_NOEXCEPT;
/** @} */

/**
 * The getters return their slot's value.
 * @return the value, or NULL when the slot is empty.
 * @ownership transfer none: the record keeps it.
 * @threads the thread that uses @p soap.
 * @failure NULL when @p soap has no record.
 * @{
 */
RIXUTIL_API void *rix_get_tev_userdata(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API void *rix_get_wssecurity_userdata(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API void *rix_get_wsservice_userdata(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API char *rix_get_wsscheme_addr_userdata(struct soap *soap) RIX_NOEXCEPT;
/** @} */

/**
 * The removers empty their slot and hand its value back.
 * @return the value, or NULL when the slot was empty.
 * @ownership transfer full for tev and wssecurity: free with g_free;
 * transfer none for api.
 * @threads the thread that uses @p soap.
 * @failure NULL when @p soap has no record.
 * @{
 */
RIXUTIL_API void *rix_remove_tev_userdata(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API void *rix_remove_wssecurity_userdata(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API void *rix_remove_api_userdata(struct soap *soap) RIX_NOEXCEPT;
/** @} */

/**
 * Release their slot's value with g_free and empty the slot.
 * @threads the thread that uses @p soap.
 * @failure without a record: nothing.
 * @{
 */
RIXUTIL_API void rix_free_tev_userdata(struct soap *soap) RIX_NOEXCEPT;
RIXUTIL_API void rix_free_wssecurity_userdata(struct soap *soap) RIX_NOEXCEPT;
/** @} */

/** @} */

/* ----- end of per-request user data ----- */

/* ===== Service paths, URLs and namespace prefixes ========================= */

/**
 * @defgroup servicepaths Service paths, URLs and namespace prefixes
 * The address paths of the services, the URLs of a request, and the
 * prefixes bound to a namespace.
 * @{
 */

/**
 * The address paths of the services: "/onvif/device_service" for device
 * management, "/onvif/services" for every other service.
 * @return the path.
 * @ownership transfer none: static texts, never free them.
 * @threads any thread.
 * @failure none: never fails.
 * @{
 */
RIXUTIL_API const char *rix_util_device_xaddr_path(void) RIX_NOEXCEPT;
RIXUTIL_API const char *rix_util_media_xaddr_path(void) RIX_NOEXCEPT;
RIXUTIL_API const char *rix_util_event_xaddr_path(void) RIX_NOEXCEPT;
RIXUTIL_API const char *rix_util_imaging_xaddr_path(void) RIX_NOEXCEPT;
RIXUTIL_API const char *rix_util_ptz_xaddr_path(void) RIX_NOEXCEPT;
RIXUTIL_API const char *rix_util_analytics_xaddr_path(void) RIX_NOEXCEPT;
/** @} */

/**
 * The URL of @p path for the request of @p soap: its scheme-and-address
 * text (rix_set_wsscheme_addr_userdata(); empty when @p soap has no record
 * or the slot is empty) followed directly by @p path, with no separator
 * added or removed.
 * @return the URL.
 * @ownership transfer full: free with g_free.
 * @threads the thread that uses @p soap.
 * @failure a NULL @p path is a precondition and gives the
 * scheme-and-address text alone; a NULL @p soap is a precondition (NULL).
 */
RIXUTIL_API char *rix_util_build_http_url(struct soap *soap, const char *path) RIX_NOEXCEPT;

/**
 * The prefix that a declaration "xmlns:prefix" binds to @p namespace_uri
 * (compared byte for byte) among the attributes that gSOAP holds for the
 * element it is reading (soap->attributes), the first in gSOAP's order; the
 * default namespace ("xmlns") never matches. gSOAP keeps the records of
 * earlier elements in that list too, so a declaration read before (on an
 * enclosing element, say) is found as well.
 * @return the prefix.
 * @ownership transfer none: the text lives in gSOAP's record, valid while
 * gSOAP keeps it.
 * @threads the thread that uses @p soap.
 * @failure NULL when nothing matches. NULL arguments are preconditions
 * (NULL).
 */
RIXUTIL_API const char *rix_util_lookup_ns_prefix(struct soap *soap, const char *namespace_uri) RIX_NOEXCEPT;

/**
 * As rix_util_lookup_ns_prefix(), in the DOM tree of @p dom: its own
 * declarations first, then those of each ancestor through "prnt" (which
 * xsoap_link_new_child_element() leaves NULL), nearest first.
 * @return the prefix.
 * @ownership transfer none: the text lives in the attribute's name.
 * @threads the thread that uses the tree.
 * @failure as rix_util_lookup_ns_prefix().
 */
RIXUTIL_API const char *rix_util_lookup_ns_prefix_dom(struct soap_dom_element *dom,
                                                      const char *namespace_uri) RIX_NOEXCEPT;

/** @} */

/* ----- end of service paths ----- */

/* ===== Fault builders ===================================================== */

/**
 * @defgroup faults Fault builders
 * ONVIF faults from the one catalogue of fault texts, from a caller's
 * texts, or from a gSOAP engine error.
 *
 * Every builder leaves an ONVIF fault in @p soap's fault member, replacing
 * any earlier fault of the context; the handler then returns SOAP_FAULT and
 * gSOAP sends it. The fault's pieces live in context memory until the
 * request ends, except the catalogue's constant parts (a row's wrapped
 * default detail, its second-level subcode record), prepared once and
 * shared by every fault: read a built fault, do not change it in place.
 *
 * The fault's detail is one text, wrapped as `<SOAP-ENV:Text>` text
 * `</SOAP-ENV:Text>` and sent as literal XML. The text is @p text when it is
 * not NULL, else the row's default detail; an empty text means no detail at
 * all. It is escaped (ampersands, angle brackets and both kinds of quote
 * become entities), so client input in it can neither break the answer nor
 * add markup to it. In every text that a builder puts into a fault (details,
 * the element names and ids of engine errors, the caller's texts of
 * soap_fault_full()), each invalid UTF-8 sequence and each character that
 * XML 1.0 forbids (control characters other than tab, line feed and carriage
 * return; U+FFFE, U+FFFF) becomes U+FFFD, so that the answer stays
 * well-formed XML; valid text is unchanged.
 *
 * Rows and indexes are not checked: pass one that the catalogue holds. The
 * classes Sender and Receiver are built through gSOAP's
 * soap_sender_fault_subcode / soap_receiver_fault_subcode, which set the
 * context's error to SOAP_FAULT; the classes VersionMismatch,
 * MustUnderstand and DataEncodingUnknown are assembled here as SOAP 1.2
 * records with the code values "env:VersionMismatch", "env:MustUnderstand"
 * and "env:DataEncodingUnknown", and leave the error as it was. Clients
 * resolve that prefix: the daemon's namespace table must bind "env" to the
 * SOAP 1.2 envelope namespace, as the bindings' table does.
 *
 * A SOAP 1.1 context has no SOAP 1.2 code records: gSOAP puts the subcode in
 * its faultcode, and the second-level subcode is dropped.
 *
 * For every builder: the ownership is context memory (all texts copied);
 * threads: any thread, each with a context of its own (the catalogue is
 * constant); failure: a NULL @p soap is a precondition (nothing is built),
 * and when context memory runs out part-way (the allocator logs it), the
 * fault keeps what was built: without its second level, or, for the classes
 * built here, without the records that could not be made.
 * @{
 */

/**
 * The fault of row @p row of the whole catalogue (0 to 142): its class, its
 * first-level subcode (never the second level), its reason and detail.
 * @ownership context memory.
 * @threads any thread, each with a context of its own.
 * @failure see the family.
 */
RIXUTIL_API void soap_fault_generic(struct soap *soap, int row, const char *text) RIX_NOEXCEPT;

/**
 * The fault of row @p index of one service's section of the catalogue, with
 * its first-level subcode and, nested in it, its second-level subcode.
 * @ownership context memory.
 * @threads any thread, each with a context of its own.
 * @failure see the family.
 * @{
 */
RIXUTIL_API void soap_fault_device_management(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_media_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_imaging_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_analytics_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_ptz_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_rec_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_replay_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
RIXUTIL_API void soap_fault_rec_search_service(struct soap *soap, int index, const char *text) RIX_NOEXCEPT;
/** @} */

/**
 * A fault from the caller's texts, nested as a service's fault is. @p code
 * is matched exactly against "env:Sender", "env:Receiver",
 * "env:VersionMismatch", "env:MustUnderstand" and "env:DataEncodingUnknown";
 * any other text, NULL included, gives Receiver. The three classes without
 * a gSOAP builder get @p subcode and @p sub_subcode nested below their code
 * value all the same. A NULL @p sub_subcode gives a fault with its first
 * level only; a NULL @p subcode a fault without subcodes. @p detail (may be
 * NULL or empty: no detail) is the detail text. @p reason should not be
 * NULL: SOAP 1.2 wants a reason, and a NULL one is sent as an empty Reason
 * Text.
 * @ownership context memory; all texts are copied.
 * @threads any thread, each with a context of its own.
 * @failure see the family.
 */
RIXUTIL_API void soap_fault_full(struct soap *soap, const char *code, const char *subcode,
                                 const char *sub_subcode, const char *reason, const char *detail) RIX_NOEXCEPT;

/**
 * Replaces the engine error in @p soap's error member by the matching fault
 * of the general section, built as SOAP 1.2 (the context's version becomes
 * 2). Validation errors get the detail "Validation constraint violation:
 * ..." naming the violation, for id errors the context's id, and the element
 * being read (its tag), cut to 255 bytes at a character boundary;
 * SOAP_MUSTUNDERSTAND names the element in the same way. The error then is
 * SOAP_FAULT, or stays the engine's for the rows of VersionMismatch,
 * MustUnderstand and DataEncodingUnknown; gSOAP sends the fault either way.
 * Does nothing when the error is SOAP_FAULT: the fault is built already.
 * @ownership context memory.
 * @threads any thread, each with a context of its own.
 * @failure see the family.
 */
RIXUTIL_API void soap_fault_gsoap_to_onvif(struct soap *soap) RIX_NOEXCEPT;

/**
 * Copies the texts of @p soap's SOAP 1.2 fault out: its code value to
 * @p code, its first- and second-level subcode values to @p subcode and
 * @p sub_subcode, its reason text to @p reason. All four pointers are
 * required.
 * @ownership transfer full: free each text with g_free.
 * @threads the thread that uses @p soap.
 * @failure an output for which the fault has no text is left as it was, so
 * set them to NULL first; when the context has no fault or its code has no
 * value, none is touched. NULL pointers are preconditions (nothing copied).
 */
RIXUTIL_API void xsoap_get_soap_fault_message(struct soap *soap, char **code, char **subcode,
                                              char **sub_subcode, char **reason) RIX_NOEXCEPT;

/** @} */

/* ----- end of fault builders ----- */

/* ===== Certificate sets, cipher lists and PEM conversion ================== */

/**
 * @defgroup security Certificate sets, cipher lists and PEM conversion
 * Certificate sets and TLS cipher lists to and from their XML form, and PEM
 * certificates to DER Base64.
 *
 * These functions return 0 on success and 1 on failure. A list item that
 * is NULL (a nil text) is an unknown certificate ID or an invalid cipher
 * name.
 * @{
 */

/** @name Status values of xsoap_certificate_from_xml()
 * @{ */
#define RIX_CERTIFICATE_SET_UNKNOWN_ID 2  /**< an ID the store does not know */
#define RIX_CERTIFICATE_SET_WRONG_KIND 3  /**< an ID in the list of another kind */
#define RIX_CERTIFICATE_SET_NOT_WRITTEN 4 /**< no such set, or the store failed */
/** @} */

/**
 * Makes the IDs of @p record (required; an absent list or a size below 1 is
 * an empty list) the new contents of the certificate set @p set_name in the
 * certificate-set store: record->certificates its client/server
 * certificates, record->ca_certificates its CA certificates;
 * record->trusted_certificates must be absent or empty. The three pointers
 * after @p set_name are the daemon's and are not read. The IDs are checked
 * in order and the first offending one ends the check; the store is then
 * not changed. The store is opened and closed around the call.
 * @return 0 when the set was written, else 1.
 * @ownership transfer none: @p record stays the caller's.
 * @threads any thread.
 * @failure 1. When the store cannot be opened (logged at
 * #RIX_LOG_LEVEL_ERROR), @p status (required) is left untouched; otherwise it
 * is first set to #RIX_CERTIFICATE_SET_NOT_WRITTEN; an ID that the store does not know sets
 * #RIX_CERTIFICATE_SET_UNKNOWN_ID; an ID known only as the other kind, or
 * any known ID among the trusted ones, sets #RIX_CERTIFICATE_SET_WRONG_KIND
 * with a warning. A failure of the store is logged at #RIX_LOG_LEVEL_ERROR
 * with its message; an unknown set name gives 1 without a message. On
 * success the status is what the store's write stored there.
 */
RIXUTIL_API int xsoap_certificate_from_xml(const XsoapCertificateSet *record, const char *set_name,
                                           void *reserved1, void *reserved2, void *reserved3,
                                           int *status) RIX_NOEXCEPT;

/**
 * As xsoap_certificate_from_xml(), for a caller that holds the store open
 * (cert_set_init ... cert_set_release) around the call.
 * @return 0 when the set was written, else 1.
 * @ownership transfer none: @p record stays the caller's.
 * @threads the thread that holds the store open.
 * @failure as xsoap_certificate_from_xml().
 */
RIXUTIL_API int xsoap_certificate_from_xml_unsafe(const XsoapCertificateSet *record,
                                                  const char *set_name, void *reserved1,
                                                  void *reserved2, void *reserved3, int *status) RIX_NOEXCEPT;

/**
 * Reads the certificate set @p set_name from the certificate-set store into
 * a new record in context memory of @p soap (required), stored in *@p out
 * (required) before anything else is tried: its certificates and
 * ca_certificates lists hold the set's IDs in the store's order,
 * trusted_certificates is empty.
 * @return 0 when the set was read.
 * @ownership context memory.
 * @threads the thread that uses @p soap.
 * @failure 1 when it was not: no such set (not logged), or the store failed
 * (logged at #RIX_LOG_LEVEL_ERROR). *@p out then holds three empty lists,
 * also when context memory ran out while they were filled; it is NULL when
 * the record itself could not be allocated.
 */
RIXUTIL_API int xsoap_certificate_to_xml(XsoapCertificateSet **out, struct soap *soap,
                                         const char *set_name) RIX_NOEXCEPT;

/**
 * Joins the cipher names of @p list (may be NULL) with ":" into one cipher
 * text for OpenSSL, in order and with duplicates kept, and stores it in
 * *@p out (required). Every name must be, letter case included, the name of
 * a cipher suite that the local OpenSSL supports for a TLS server with its
 * default settings, looked up anew on each call.
 * @return 0 on success.
 * @ownership transfer full: free *@p out with g_free.
 * @threads any thread.
 * @failure 1 with *@p out untouched: for an absent or empty list (warning
 * "At least one cipher is required"), at the first invalid name (warning
 * "Cipher NAME is invalid"), or when OpenSSL fails (#RIX_LOG_LEVEL_ERROR).
 */
RIXUTIL_API int xsoap_cipher_from_xml(char **out, const XsoapStringList *list) RIX_NOEXCEPT;

/**
 * Splits the cipher text @p ciphers (required) at every ":" into a new list
 * in context memory of @p soap (required), stored in *@p out (required):
 * adjacent separators, or one at either end, give empty items; an empty
 * text gives a list of size 0. Names are not checked.
 * @ownership context memory.
 * @threads the thread that uses @p soap.
 * @failure *@p out is NULL when the list record cannot be allocated, and an
 * empty list when its items cannot; the empty item allocation of an empty
 * text is logged as an invalid size.
 */
RIXUTIL_API void xsoap_cipher_to_xml(XsoapStringList **out, struct soap *soap, const char *ciphers) RIX_NOEXCEPT;

/**
 * The Base64 text of a certificate's DER, cut from the PEM text @p pem
 * (required, writable): the block is found by the first "CERT" anywhere in
 * the text (in a header line or not), and its body is the lines after the
 * line that holds it, up to the footer; with its line
 * breaks left out, in one line; carriage returns are kept; nothing is
 * decoded. On success *@p out (required) receives it and @p pem is cut at
 * the end of the body's last line: the footer and all after it are lost.
 * @return 0 on success.
 * @ownership transfer full: free *@p out with g_free; @p pem stays the
 * caller's.
 * @threads any thread.
 * @failure 1 with a warning and @p pem and *@p out untouched: "Invalid PEM
 * format" (no "CERT"), "Failed to find PEM body" or "Failed to find PEM
 * footer".
 */
RIXUTIL_API int rix_pem_to_der_base64(char **out, char *pem) RIX_NOEXCEPT;

/** @} */

/* ----- end of security material ----- */

/* ===== Service registry and capability serialisation ====================== */

/**
 * @defgroup services Service registry and capability serialisation
 * The registry of the daemon's web services and the XML of their
 * capabilities.
 *
 * The registry is a directory of key files, "/var/run/rix/services/" (below
 * RIXUTIL_ROOT when that is set), shared by every process of the daemon, and
 * in each process a table from a service namespace to its capability
 * producer. File names are the registrants' choice; only names that end in
 * ".conf" are listed, and a name is refused when the path it makes,
 * "/var/run/rix/services/" and the name, would exceed 255 characters (233
 * characters of name). None of the registry functions reports to the
 * caller: every failure is logged as a warning.
 * @{
 */

/** Returns a service's capabilities as a new XML text (transfer full: the
 * caller frees it with g_free), or NULL. */
typedef char *(*RixCapabilityProducer)(void);

/** A start-up function of a service module. */
typedef void (*RixServiceInitFunc)(void);

/** One web service of the daemon. The first member is "namespace" in C;
 * C++, where that is a keyword, sees the same member as "namespace_uri". */
typedef struct RixServiceInfo {
#ifdef __cplusplus
    char *namespace_uri;
#else
    char *namespace;    /**< the service's namespace */
#endif
    char *quorb_xaddr;  /**< the address under the device's quorb interface */
    char *onvif_xaddr;  /**< the ONVIF address (XAddr) */
    /** Given to rix_services_register_service(): the RixCapabilityProducer
     * of the service, cast to a pointer, or NULL. Returned by
     * rix_services_get_services(): the capability text (char *) or NULL. */
    gpointer capabilities;
    int ver_major;      /**< major version of the service */
    int ver_minor;      /**< minor version of the service */
} RixServiceInfo;

/**
 * Appends @p init to the start-up list. A function registered after
 * rix_services_call_init() has run waits for the next
 * rix_services_call_init().
 * @threads any thread, one at a time (the list has no lock); the daemon
 * registers during start-up.
 * @failure a NULL @p init is a precondition (nothing appended).
 */
RIXUTIL_API void rix_services_register_init(RixServiceInitFunc init) RIX_NOEXCEPT;

/**
 * Calls the start-up functions in the order registered, including those
 * that a running start-up function registers, then empties the list. With
 * no function registered: nothing.
 * @threads any thread, one at a time.
 * @failure none: never fails.
 */
RIXUTIL_API void rix_services_call_init(void) RIX_NOEXCEPT;

/**
 * Writes the registry file @p file_name for @p info (group "SERVICE", keys
 * NAMESPACE, QUORB_XADDR, ONVIF_XADDR, VER_MAJOR, VER_MINOR), creating the
 * directory (mode 0755) as needed and replacing any earlier file of that
 * name as a whole, so that readers never see half a file. If
 * info->capabilities is not NULL it becomes the producer of the namespace in
 * this process, replacing an earlier one; it stays so even if the file
 * cannot be written.
 * @ownership transfer none: @p info stays the caller's; its texts are copied
 * into the file.
 * @threads any thread, one at a time (the producer table has no lock).
 * @failure no result; failures are logged as warnings. Does nothing when
 * @p file_name or any of the three texts is NULL; stores nothing for a
 * refused (too long) @p file_name.
 */
RIXUTIL_API void rix_services_register_service(const RixServiceInfo *info, const char *file_name) RIX_NOEXCEPT;

/**
 * Appends to @p services (a GArray of RixServiceInfo pointers, required) one
 * new record per readable registry file, in directory order. A record's
 * capabilities are the text of this process's producer of its namespace,
 * with a leading XML declaration removed, when @p with_capabilities is TRUE
 * and there is such a producer; otherwise NULL.
 * @ownership transfer full: free each text and record with g_free.
 * @threads any thread; not while another thread changes the producer table.
 * @failure files that cannot be read or lack a key are skipped (logged as
 * warnings). A NULL @p services is a precondition (nothing appended).
 */
RIXUTIL_API void rix_services_get_services(GArray *services, gboolean with_capabilities) RIX_NOEXCEPT;

/**
 * Drops this process's producer of the namespace named in registry file
 * @p file_name (if the file can be read) and deletes the file. NULL:
 * nothing.
 * @threads any thread, one at a time.
 * @failure a file that cannot be deleted, or does not exist, is logged as a
 * warning.
 */
RIXUTIL_API void rix_services_unregister_service(const char *file_name) RIX_NOEXCEPT;

/** gSOAP's generated serialiser (soap_serialize_T) of the object's type,
 * with the object as a const void pointer: wrap the generated function in a
 * function of exactly this type. */
typedef void (*RixSerializeFunc)(struct soap *soap, const void *object);
/** gSOAP's generated writer (soap_put_T) of the object's type, wrapped as
 * RixSerializeFunc is. */
typedef int (*RixPutFunc)(struct soap *soap, const void *object, const char *tag, const char *type);

/**
 * Writes @p object as XML text: a private gSOAP context with the one
 * namespace binding @p prefix = @p namespace_uri writes it under element
 * @p tag, NULL pointers written as nil elements (SOAP_XML_NIL). The context
 * is the call's alone while it runs (each thread keeps one for its calls,
 * reset before each and freed when the thread ends): @p serialize and
 * @p put must not keep it beyond the call.
 * @return everything gSOAP wrote (an XML declaration may come first; "" if
 * it wrote nothing), whole even where gSOAP stopped at an error of its own.
 * @ownership transfer full: free with g_free.
 * @threads any thread, any number at once.
 * @failure NULL only when no gSOAP context could be made. @p object,
 * @p serialize and @p put are required (preconditions: NULL).
 */
RIXUTIL_API char *rix_serialize_capabilities(const char *prefix, const char *namespace_uri,
                                             const void *object, const char *tag,
                                             RixSerializeFunc serialize, RixPutFunc put) RIX_NOEXCEPT;

/** @} */

/* ----- end of service registry ----- */

/* ===== I/O ports ========================================================== */

/**
 * @defgroup io I/O ports
 * The camera's numbered I/O ports: counting them, listing and configuring
 * digital inputs, switching and configuring relay outputs.
 *
 * A port is named by its token, its index in decimal as `%%d` writes a
 * non-negative int ("0", "1", "12": no sign, blank or leading zero); any
 * other text names no port. A port's direction is the device parameter
 * `root.IOPort.I<token>.Direction`: a value ending in "nput" makes it a
 * digital input, one ending in "utput" a relay output. The I/O control
 * service "com.zorv.IOControl.State" counts the ports, describes them and
 * switches the relays; the legacy I/O configuration service
 * "com.zorv.Configuration.Legacy.IOControl1.IOPort" keeps each input's
 * trigger state (property "Trig", "closed" or "open", the opposite of its
 * idle state). Every call asks the services and the parameters again:
 * nothing is cached. Each call blocks on synchronous D-Bus calls made on the
 * shared system bus connection (hold it, see the main page). No function
 * here raises a fault except rix_set_relay_output_settings().
 *
 * A relay's settings are the device parameters `root.IOPort.I<token>.Output`
 * followed by ".Mode" ("monostable" or "bistable"), ".DelayTime" (whole
 * seconds, read as C's strtoul in base 0 reads them, taken as a 32-bit int)
 * and ".Active" ("open" or "closed", the opposite of the idle state). A
 * monostable relay made active goes inactive again after its delay time. A
 * busy I/O control service (an error naming "IOControl.Error.Busy") counts
 * as having taken a change.
 * @{
 */

/**
 * The number of ports: inputs plus outputs (32-bit unsigned addition), as
 * the I/O control service reports them ("GetNbrPorts").
 * @return the number.
 * @threads any thread, several at once.
 * @failure 0 when the service cannot be asked or answers another type than
 * (uu), after the warning `GetNbrPorts error: <reason>`.
 */
RIXUTIL_API int rix_get_number_of_ioports(void) RIX_NOEXCEPT;

/**
 * The number of digital inputs, as the I/O control service reports it
 * ("GetNbrPorts").
 * @return the number.
 * @threads any thread, several at once.
 * @failure as rix_get_number_of_ioports().
 */
RIXUTIL_API int rix_get_number_of_digital_inputs(void) RIX_NOEXCEPT;

/**
 * The number of relay outputs, as the I/O control service reports it
 * ("GetNbrPorts").
 * @return the number.
 * @threads any thread, several at once.
 * @failure as rix_get_number_of_ioports().
 */
RIXUTIL_API int rix_get_number_of_relay_outputs(void) RIX_NOEXCEPT;

/**
 * Lists the digital inputs: for each input port, in increasing port index
 * (so tokens need not be consecutive), one record with its token and its
 * IdleState (1 open, 0 closed, -1 when its "Trig" could not be read or is
 * not a string, after a warning); other members zero. Stops after as many
 * records as the service reports inputs. The number of records is stored
 * through @p count (required). @p soap is required.
 * @return the array.
 * @ownership context memory.
 * @threads any thread, several at once, each with a context of its own.
 * @failure NULL and 0 when the service reports no input; an array with a
 * count of 0 when it reports no port.
 */
RIXUTIL_API struct tt__DigitalInput *rix_get_digital_inputs(struct soap *soap, int *count) RIX_NOEXCEPT;

/**
 * The idle states that input @p token may be given: a NULL @p token gets
 * both (open, closed); an input gets both, or, when the I/O control service
 * marks it read-only, closed alone or open alone as its port entry says.
 * @p soap is not used.
 * @return the options record.
 * @ownership transfer none: the record is static and shared, never change
 * or free it; the same three pointers are returned on every call.
 * @threads any thread, several at once.
 * @failure NULL for anything that is not an input.
 */
RIXUTIL_API struct tmd__DigitalInputConfigurationOptions *rix_get_digital_input_options(struct soap *soap,
                                                                                        const char *token) RIX_NOEXCEPT;

/**
 * Gives input input->token the idle state *input->IdleState (0 closed, any
 * other value open) by writing its "Trig" as a byte string ("open" or
 * "closed").
 * @return TRUE when the service took it.
 * @ownership transfer none: @p input stays the caller's.
 * @threads any thread, several at once.
 * @failure FALSE, with nothing sent, for a NULL record, token or IdleState
 * or a token that names no port; FALSE after the warning of
 * rix_util_set_dbus_parameter() when the service refuses it (a port that is
 * no input does).
 */
RIXUTIL_API gboolean rix_set_digital_input_options(const struct tt__DigitalInput *input) RIX_NOEXCEPT;

/**
 * Makes output @p token active (@p active non-zero) or inactive: a bistable
 * relay made active stays so, a monostable one for its delay time. No fault
 * is raised.
 * @return TRUE when the service took the change.
 * @threads any thread, several at once.
 * @failure FALSE for a token that names no output, a missing mode (or, for
 * a monostable relay, delay time) parameter, or a refused change (after the
 * warning `StartActionSequence error: <reason>`, or without one when no
 * proxy of the service can be made). A monostable relay is held active for
 * any stored delay time whose milliseconds fit a 32-bit step (1 to
 * 2147483 s, longer than the 1 to 10000 s its options offer a client);
 * with any other, nothing is sent and FALSE comes after the warning
 * `rix_set_relay_output: delay time "<stored>" of relay <token> is not from
 * 1 to 2147483 s`. It can always be made inactive.
 */
RIXUTIL_API gboolean rix_set_relay_output(const char *token, int active) RIX_NOEXCEPT;

/**
 * Changes the settings of relay @p token to @p settings (required, read
 * only): its Mode (0 monostable, else bistable), its DelayTime (an XSD
 * duration of 1 to 10000 whole seconds, fractions dropped, written as
 * seconds for both modes) and its IdleState (0 closed, else open); then
 * applies the relay's present state again under the new settings, so that
 * an active monostable relay restarts with its new delay. The writes run on
 * the main-loop thread (rix_util_set_parameter()) while the caller waits.
 * @return TRUE on success.
 * @ownership transfer none: @p settings stays the caller's; the fault is in
 * context memory of @p soap (required).
 * @threads any thread but the main-loop thread. Two changes of one relay at
 * once may interleave their writes.
 * @failure one fault in @p soap and FALSE. The request is checked before
 * anything is written; then the steps run in order (write the active state,
 * the delay time, the mode; read the relay's present state; drive it) and
 * the first that fails ends the call, leaving what was written before it
 * (nothing is written back; a write whose call timed out may still land
 * later):
 * - no port token, or no (or an empty) active state parameter, which is
 *   also what a parameter service that cannot be asked gives:
 *   device-management fault 32, ter:RelayToken, nothing written;
 * - a DelayTime that is NULL, not a duration, with years or months, or out
 *   of range: device-management fault 30, ter:ModeError, nothing written;
 * - a write of the active state, delay time or mode refused: generic fault
 *   15, ter:Action;
 * - the present state not read: the warning
 *   `get_from_iocontrol: <port> error: <reason>` and generic fault 15,
 *   after the three writes;
 * - the relay not driven: generic fault 15, after the three writes.
 */
RIXUTIL_API gboolean rix_set_relay_output_settings(struct soap *soap, const char *token,
                                                   const struct tt__RelayOutputSettings *settings) RIX_NOEXCEPT;

/**
 * Fills @p settings (required) from the parameters of output @p token:
 * IdleState (open when the active state ends in "losed"), DelayTime
 * (`PT<seconds>S` in context memory of @p soap, required), Mode (monostable
 * only for exactly "monostable"). No fault is raised.
 * @return TRUE when all three were read.
 * @ownership the DelayTime text is context memory.
 * @threads any thread, several at once.
 * @failure FALSE for a token that names no output (@p settings untouched)
 * or a missing parameter (members already filled stay filled).
 */
RIXUTIL_API gboolean rix_get_relay_output(struct soap *soap, const char *token,
                                          struct tt__RelayOutputSettings *settings) RIX_NOEXCEPT;

/**
 * The options of relay @p token, or of every relay in increasing port index
 * when @p token is NULL: for each, its token, the modes Monostable and
 * Bistable, and the DelayTimes range "1 10000" (seconds); other members
 * zero. The number of records is stored through @p count (required).
 * @return the array.
 * @ownership context memory of @p soap (required).
 * @threads any thread, several at once, each with a context of its own.
 * @failure NULL and 0 when there is no relay to describe (a token that
 * names no output included).
 */
RIXUTIL_API struct tmd__RelayOutputOptions *rix_get_relay_output_options(struct soap *soap, const char *token,
                                                                         int *count) RIX_NOEXCEPT;

/** @} */

/* ----- end of I/O ports ----- */

/* ===== Capability probes ================================================== */

/**
 * @defgroup probes Capability probes
 * Which services the hardware offers (audio, PTZ and its absolute moves,
 * sensor rotation), video source and PTZ node validation, and the media
 * profiles' names and use counts.
 *
 * The probes read device parameters (see @ref params) and D-Bus properties
 * synchronously from the calling thread, and the library's configuration
 * file "/etc/sysconfig/librixutil.conf" (below RIXUTIL_ROOT when that is
 * set) afresh at every call. That key file holds the switches
 * `[Ptz] StaticDigitalDriver=true|false`,
 * `[Imaging] VirtualImageSourceSupport=true|false` and
 * `[Imaging] NumberOfVirtualImageSources=<integer>`, a missing file, group
 * or key counting as false (0); a file that cannot be loaded is logged as
 * the warning `Failed to get <group> <key>`. A parameter test below ("is
 * yes") means: the parameter exists and equals the text but for ASCII
 * letter case. None of them raises a SOAP fault.
 *
 * The web-services configuration store (`struct WsConf`) is an opaque
 * handle of the platform's store, owned by the caller, who serialises its
 * use when the store needs that.
 * @{
 */

/**
 * Whether the audio service is to be switched off: it is offered when
 * "root.Properties.Audio.Audio" is "yes" and input 0 of at least one of the
 * "NbrOfSources" audio sources of "com.zorv.AudioControl" (property
 * "AudioSupport" of `/com/zorv/AudioControl/Device/<i>/Input/0`, interface
 * "com.zorv.Configuration.Legacy") is true.
 * @return 1 when the audio service is to be switched off, 0 when it is
 * offered.
 * @threads any thread, several at once.
 * @failure 1 when it cannot be told; a number of sources that cannot be
 * read, or is not an int32, is logged as a warning, a source whose support
 * is not a boolean too.
 */
RIXUTIL_API int rix_util_audio_service_disabled(void) RIX_NOEXCEPT;

/**
 * The number of PTZ cameras, "root.PTZ.NbrOfCameras" as a decimal number.
 * Read by the first call and kept for the life of the process, whatever
 * happens to the parameter later.
 * @return the number.
 * @threads any thread, several at once; the first calls agree on one value.
 * @failure 0 when it cannot be had: not available (not logged), unreadable,
 * not a number or beyond the range of an int (the warning "Failed to get
 * number of cameras").
 */
RIXUTIL_API int rix_util_ptz_nbr_of_cameras(void) RIX_NOEXCEPT;

/**
 * Whether the PTZ service is switched off for video channel @p channel
 * (from 0). A channel c is usable when its gate is open and
 * `root.PTZ.PTZDriverStatuses.Driver<c + 1>Status` is "3". The gate is
 * `root.PTZ.ImageSource.I<c>.PTZEnabled` being "true", unless
 * [Ptz] StaticDigitalDriver is true: then the service is off for every
 * channel when "root.PTZ.ImageSource.I0.PTZEnabled" is "false", and the
 * gate is `root.PTZ.Various.V<c + 1>.Locked` being "false" unless
 * "root.Properties.PTZ.DigitalPTZ" is "no".
 * @return 1 when switched off, 0 when usable there, and 0 for a channel at
 * or beyond the number of PTZ cameras (nothing else is read then).
 * @threads any thread, several at once.
 * @failure a parameter that cannot be read counts as not matching.
 */
RIXUTIL_API int rix_util_ptz_service_disabled_channel(int channel) RIX_NOEXCEPT;

/**
 * Whether the PTZ service is switched off for every channel. The channels
 * are tested in order, as rix_util_ptz_service_disabled_channel() tests
 * one, up to the number of PTZ cameras but never beyond channel 98 (camera
 * 99, the last one the absolute move probes can name): the kept count may
 * be anything up to INT_MAX, and each channel costs two reads.
 * rix_util_ptz_service_disabled_channel() reads only the channel it is
 * asked for and so tests any channel below the count, 99 and beyond too.
 * @return 0 when one of those channels is usable, 1 otherwise.
 * @threads any thread, several at once.
 * @failure as rix_util_ptz_service_disabled_channel().
 */
RIXUTIL_API int rix_util_ptz_service_disabled(void) RIX_NOEXCEPT;

/**
 * Whether absolute pan and tilt (respectively absolute zoom) moves are
 * supported: the PTZ service is usable and some PTZ camera k (from 1) has
 * `root.PTZ.Support.S<k>.AbsolutePan` and then ".AbsoluteTilt" "true"
 * (respectively ".AbsoluteZoom" "true"). These two read
 * "root.PTZ.NbrOfCameras" afresh, as C reads a number ("0x2" is 2, "010" is
 * 8), and look at cameras 1 to 99 at most: the support parameters of higher
 * numbers have no names here.
 * @return 1 when supported, else 0.
 * @threads any thread, several at once.
 * @failure 0; a parameter that cannot be read counts as not "true".
 * @{
 */
RIXUTIL_API int rix_util_ptz_absolutemove_pantilt_supported(void) RIX_NOEXCEPT;
RIXUTIL_API int rix_util_ptz_absolutemove_zoom_supported(void) RIX_NOEXCEPT;
/** @} */

/**
 * Whether the sensor can be rotated: the bus lists the lens selection
 * service "com.zorv.M12LensSelectionFov" among its activatable names (asked
 * with a time-out of 5 seconds) and its object
 * "/com/zorv/M12LensSelectionFov/1" has the property "SensorRotation",
 * whatever its value. Making the proxy starts the service when it is not
 * running, and waits for its properties for the bus library's default
 * time-out.
 * @return 1 when supported, else 0.
 * @threads any thread, several at once.
 * @failure 0; a proxy or list call that fails is logged at
 * #RIX_LOG_LEVEL_ERROR.
 */
RIXUTIL_API int rix_util_sensor_rotation_supported(void) RIX_NOEXCEPT;

/// @cond FORWARD_DECLARATIONS
struct WsConf;
/// @endcond

/**
 * Whether the PTZ configuration of token @p ptz_token (its group of kind
 * "WS.ONVIF.Media.PTZ", integer "NodeToken") drives the node of the video
 * source of token @p source_token (kind "WS.ONVIF.Media.VideoSource"): node
 * n belongs to source number n - 1. The source number is the group's
 * integer "SourceToken", or its own integer "Token" when [Imaging]
 * VirtualImageSourceSupport is true and NumberOfVirtualImageSources is not
 * negative.
 * @return TRUE when it does.
 * @ownership transfer none: @p conf stays the caller's.
 * @threads any thread, with the caller serialising its use of @p conf.
 * @failure FALSE for a NULL argument, a token without a group, a missing
 * key or a mismatch alike (nothing logged but an unloadable configuration
 * file).
 */
RIXUTIL_API gboolean rix_util_validate_source_and_ptz(struct WsConf *conf, const char *source_token,
                                                      const char *ptz_token) RIX_NOEXCEPT;

/**
 * The tokens of the media profiles of "/etc/ws/onvif/media/media.conf"
 * (below RIXUTIL_ROOT when that is set), read through the parameter-file
 * reader: the key "Token" of every group whose name begins with
 * "WS.ONVIF.Media.Profile.", in file order, stored through @p names
 * (NULL-terminated, empty when there are no profiles).
 * @return TRUE on success.
 * @ownership transfer full: free *@p names with g_strfreev; a set @p error
 * with g_error_free.
 * @threads any thread, several at once.
 * @failure FALSE with the reader's error in @p error (may be NULL) and
 * @p names untouched: a missing or malformed file, a profile without a
 * token. Nothing is logged. A NULL @p names is a precondition (FALSE).
 */
RIXUTIL_API gboolean rix_util_get_onvif_media_profiles_names_strv(char ***names, GError **error) RIX_NOEXCEPT;

/**
 * As rix_util_get_onvif_media_profiles_names_strv(), the tokens joined by
 * one blank into one text ("" for none).
 * @return TRUE on success.
 * @ownership transfer full: free *@p names with g_free.
 * @threads any thread, several at once.
 * @failure as rix_util_get_onvif_media_profiles_names_strv().
 */
RIXUTIL_API gboolean rix_util_get_onvif_media_profiles_names(char **names, GError **error) RIX_NOEXCEPT;

/**
 * The number of media profiles of the store (groups of kind
 * "WS.ONVIF.Media.Profile") whose text under @p key equals @p value; a NULL
 * @p value counts the profiles without @p key. Only the profiles whose
 * tokens the store hands out are looked at.
 * @return the count.
 * @ownership transfer none: @p conf stays the caller's.
 * @threads any thread, with the caller serialising its use of @p conf.
 * @failure no failure is reported: 0 for a NULL @p conf or @p key, and when
 * there are no profiles.
 */
RIXUTIL_API int rix_util_get_usecount(struct WsConf *conf, const char *value, const char *key) RIX_NOEXCEPT;

/** @} */

/* ----- end of capability probes ----- */

/* ===== Storage paths ====================================================== */

/**
 * @defgroup storage Storage paths
 * Where the recording configuration files are: the default storage is named
 * by the device parameter "root.Recording.DefaultDiskId", its mount
 * directory is told by the storage service "com.zorv.Storage", and the files
 * are "recordings.conf", "recording_jobs.conf" and "tracks.conf" in
 * `<mount directory>/ws/onvif/recording`.
 *
 * For every function of this family: a default storage that cannot be read
 * is an error in the domain of the quark "RIX_utils_storage", code 0; the
 * errors of the bus and of the storage service are handed on unchanged; a
 * storage identifier that D-Bus cannot carry is G_DBUS_ERROR_INVALID_ARGS,
 * and a reply without a string as its third member G_IO_ERROR_INVALID_DATA.
 * Nothing is logged here (the parameter read logs its own failures). On
 * FALSE the out argument is untouched; a NULL out argument is a
 * precondition (FALSE). @p error may be NULL; a set one is the caller's,
 * free it with g_error_free.
 * @{
 */

/**
 * Stores the default storage identifier through @p storage_id.
 * @return TRUE on success.
 * @ownership transfer full: free with g_free.
 * @threads any thread, several at once.
 * @failure FALSE with @p error set to "Failed to get the default storage id"
 * when the parameter cannot be read.
 */
RIXUTIL_API gboolean rix_util_get_default_storage_id(char **storage_id, GError **error) RIX_NOEXCEPT;

/**
 * Asks the storage service for the mount directory of @p storage_id
 * (required) and stores it through @p mount_dir. No cache: one D-Bus call
 * each time.
 * @return TRUE on success.
 * @ownership transfer full: free with g_free.
 * @threads any thread, several at once.
 * @failure FALSE with @p error set to the error of the bus, the proxy or the
 * "GetStorageInfo" call. A NULL @p storage_id is a precondition (FALSE).
 */
RIXUTIL_API gboolean rix_util_get_storage_mount_dir(const char *storage_id, char **mount_dir, GError **error) RIX_NOEXCEPT;

/**
 * Store the path of the recordings, recording jobs or tracks configuration
 * file of the default storage through @p path. Every call reads the default
 * storage identifier; the mount directory and the paths are cached until
 * the identifier changes, so the storage service is asked only when none is
 * cached.
 * @return TRUE on success.
 * @ownership transfer full: free with g_free.
 * @threads any thread, several at once (the cache has its locks, below).
 * @failure FALSE with "Failed to get the default storage id" when that read
 * fails, whatever is cached; FALSE with the storage service's error when the
 * mount directory cannot be had. A failed look-up caches nothing and is
 * tried again by the next call.
 * @{
 */
RIXUTIL_API gboolean rix_util_get_onvif_recordings_config_file_path(char **path, GError **error) RIX_NOEXCEPT;
RIXUTIL_API gboolean rix_util_get_onvif_recording_jobs_config_file_path(char **path, GError **error) RIX_NOEXCEPT;
RIXUTIL_API gboolean rix_util_get_onvif_recording_tracks_config_file_path(char **path, GError **error) RIX_NOEXCEPT;
/** @} */

/**
 * The locks of the cache, statically initialised, named as G_LOCK_DEFINE
 * names them (`G_LOCK (default_storage_id)` takes the first).
 * @threads lock order: g__default_storage_id_lock before any other of them;
 * a path's lock before g__main_dir_path_lock. A caller that takes them must
 * keep that order and must not hold them while calling the functions above.
 * @{
 */
RIXUTIL_API extern GMutex g__default_storage_id_lock;
RIXUTIL_API extern GMutex g__main_dir_path_lock;
RIXUTIL_API extern GMutex g__recordings_config_path_lock;
RIXUTIL_API extern GMutex g__recording_jobs_config_path_lock;
RIXUTIL_API extern GMutex g__tracks_config_path_lock;
/** @} */

/** @} */

/* ----- end of storage paths ----- */

/* ===== XSD values ========================================================= */

/**
 * @defgroup xsd XSD values
 * XSD durations and date-times, to and from their texts.
 * @{
 */

/**
 * Parses the XSD dateTime @p text with GLib's ISO 8601 parser into seconds
 * since 1970-01-01T00:00:00Z, the fraction of a second dropped. A text
 * without a zone ("Z" at its end, or a "+hh:mm"/"-hh:mm" offset after the
 * seconds) is taken as UTC.
 * @return 0, with *@p seconds written.
 * @threads any thread.
 * @failure -1 for a NULL or unparsable @p text (*@p seconds untouched;
 * nothing logged). A NULL @p seconds is a precondition (-1).
 */
RIXUTIL_API int rix_parse_xsd_date_time(const char *text, gint64 *seconds) RIX_NOEXCEPT;

/**
 * Writes @p seconds as an XSD duration: "-" for a negative count, then "P",
 * the days (`%%dD`) if there is a whole day, then "T" and the non-zero
 * hours, minutes and seconds (`%%dH`, `%%dM`, `%%dS`); zero is "PT0S". Years
 * and months are never written.
 * @return the text.
 * @ownership transfer full: free with g_free.
 * @threads any thread.
 * @failure none: never fails.
 */
RIXUTIL_API char *rix_convert_seconds_to_xsd_duration(int seconds) RIX_NOEXCEPT;

/**
 * Reads the XSD duration @p text ("P" or "-P", then days "D", and after "T"
 * hours "H", minutes "M" and seconds "S"; a day is 86400 seconds) into whole
 * seconds: a fraction of a second is dropped. Years and months are taken
 * only when zero. *@p seconds is written only on 0.
 * @return
 * - 0: read; *@p seconds holds the signed total;
 * - -1: malformed (NULL, too short, text outside the grammar, a component
 *   repeated or out of order, hours/minutes/seconds without "T", no day or
 *   time component, not valid UTF-8);
 * - -2: well formed but with a non-zero year or month count;
 * - -3: a count too large: the magnitude would exceed 2147483647 seconds.
 * @threads any thread.
 * @failure the negative codes above; nothing logged. A NULL @p seconds is a
 * precondition (-1).
 */
RIXUTIL_API int rix_parse_xsd_duration(const char *text, int *seconds) RIX_NOEXCEPT;

/**
 * As rix_parse_xsd_duration(), into real seconds: fractions are kept, the
 * magnitude bound is 2147483647.0, and a count that is out of the range of a
 * double (too large or too small) gives -3.
 * @return 0, -1, -2 or -3 as rix_parse_xsd_duration().
 * @threads any thread.
 * @failure as rix_parse_xsd_duration().
 */
RIXUTIL_API int rix_parse_xsd_durationd(const char *text, double *seconds) RIX_NOEXCEPT;

/** @} */

/* ----- end of XSD values ----- */

/* ===== Names, addresses and MTU =========================================== */

/**
 * @defgroup names Names, addresses and MTU
 * Checks of host names, DNS names and IPv4 addresses, and the MTU of a
 * network interface.
 * @{
 */

/**
 * Checks that @p address (dotted-decimal IPv4 text, as inet_pton reads it)
 * can be a host address in a network of @p prefix_length bits: prefix at
 * most 31, first octet 1 to 223 (no multicast, nothing from 240), and not
 * the subnet's broadcast address (the network's own address is accepted).
 * @return 0 if so.
 * @threads any thread.
 * @failure -1 otherwise (NULL included); nothing logged.
 */
RIXUTIL_API int rix_validate_ipv4_address(const char *address, unsigned int prefix_length) RIX_NOEXCEPT;

/**
 * Checks that @p hostname is one label of 1 to 63 ASCII letters, digits and
 * "-", beginning and ending with a letter or digit.
 * @return 0 if so.
 * @threads any thread.
 * @failure -1 otherwise (NULL included), with a warning naming the first
 * failed check.
 */
RIXUTIL_API int rix_validate_hostname(const char *hostname) RIX_NOEXCEPT;

/**
 * Checks that @p name is a DNS name of 1 to 255 characters whose
 * dot-separated labels each have 2 to 63 ASCII letters, digits and "-", do
 * not begin with "-" or a digit and do not end with "-" (so no empty label:
 * no leading, trailing or doubled dot).
 * @return 0 if so.
 * @threads any thread.
 * @failure -1 otherwise (NULL included); nothing logged.
 */
RIXUTIL_API int rix_validate_dns_name(const char *name) RIX_NOEXCEPT;

/**
 * Reads the MTU of the network interface @p device_name through the
 * network-device query library, which is opened and closed around the call.
 * @return the MTU (0 or more).
 * @threads any thread, as far as the network-device query library allows it.
 * @failure -1: a NULL name, the library not opened or the interface not
 * found (nothing logged), the MTU not read (warning "Failed to get MTU
 * value") or negative (warning "MTU value out of range").
 */
RIXUTIL_API int rix_util_get_mtu(const char *device_name) RIX_NOEXCEPT;

/** @} */

/* ----- end of names, addresses and MTU ----- */

/* ===== Media events ======================================================= */

/**
 * @defgroup events Media events
 * The media change events of ONVIF's media service, published through the
 * camera's event-producer library: tns1:Media/ProfileChanged (item "Token")
 * and tns1:Media/ConfigurationChanged (items "Token" and "Type"). The
 * library keeps one producer, "onvif_tr2_events", and one declaration of
 * each event. They are made when the library is loaded and withdrawn when
 * it is unloaded; whatever failed at load is made by the next send, and
 * tried again by every send after it. Failures are logged as warnings.
 * @{
 */

/** The producer and the declarations of the media events. */
typedef struct RixMediaEvents {
    gpointer producer;              /**< the event producer; NULL while there is none */
    guint profile_changed_id;       /**< the profile event's declaration; 0: not declared */
    guint configuration_changed_id; /**< the configuration event's; 0: not declared */
} RixMediaEvents;

/**
 * The media events' producer and declarations. Written only by the
 * functions below, under a lock of the library.
 * @ownership transfer none: the library's; never free or change them.
 * @threads read its members with g_atomic_pointer_get / g_atomic_int_get.
 */
RIXUTIL_API extern RixMediaEvents events;

/**
 * Sends tns1.Media.ProfileChanged with "Token" set to @p profile_token,
 * passed on unchanged (NULL, empty and any other text included: the event
 * library decides what it takes).
 * @return TRUE if the event was sent.
 * @ownership transfer none: the text is the caller's.
 * @threads any thread, several at once; not while
 * media_event_declarations_clean() may be running.
 * @failure FALSE after a warning naming the step that failed (declaring,
 * preparing, setting a value or sending the event).
 */
RIXUTIL_API gboolean rix_send_profile_changed_event(const char *profile_token) RIX_NOEXCEPT;

/**
 * Sends tns1.Media.ConfigurationChanged with "Token" set to
 * @p configuration_token and then "Type" to @p configuration_type, both
 * passed on unchanged.
 * @return TRUE if the event was sent.
 * @ownership transfer none: the texts are the caller's.
 * @threads as rix_send_profile_changed_event().
 * @failure as rix_send_profile_changed_event().
 */
RIXUTIL_API gboolean rix_send_configuration_changed_event(const char *configuration_token,
                                                          const char *configuration_type) RIX_NOEXCEPT;

/**
 * Creates the producer and declares both events, as the load-time
 * constructor does; nothing that is declared already is declared again.
 * Runs once until media_event_declarations_clean() has run. Whether it needs
 * a bus is the event-producer library's affair.
 * @threads any thread; concurrent calls of this and
 * media_event_declarations_clean() take turns.
 * @failure no result; what fails is logged as a warning and made by the
 * next send.
 */
RIXUTIL_API void media_event_declarations_init(void) RIX_NOEXCEPT;

/**
 * Withdraws the declarations and releases the producer, as the unload-time
 * destructor does. Runs once until media_event_declarations_init() has run
 * again, or a send has declared again what it withdrew.
 * @threads any thread, but not while a send may be running.
 * @failure none: never fails.
 */
RIXUTIL_API void media_event_declarations_clean(void) RIX_NOEXCEPT;

/** @} */

/* ----- end of media events ----- */

#ifdef __cplusplus
}
#endif

#endif /* RIXUTIL_H */
