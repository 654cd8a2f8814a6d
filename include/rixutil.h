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
 * whole life; otherwise every call connects to the bus anew. A call whose
 * message would exceed the bus's default maximum message size (32 MiB) is not
 * sent, since the bus daemon would drop the shared connection: it fails as the
 * function's other failures do, with G_DBUS_ERROR_LIMITS_EXCEEDED where a
 * GError is handed back.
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

/* The daemon's main loop, as handed over by rix_util_set_rix_main_loop; NULL
 * until then. The library takes no reference on it. Read it with
 * g_atomic_pointer_get when another thread may set it. */
RIXUTIL_API extern GMainLoop *rix_main_loop;

/* Guards the quit timer (rix_util_reset_rix_quit_timer). Statically
 * initialised; the daemon may take it too, but must not hold it while it
 * waits for the main-loop thread. */
RIXUTIL_API extern GMutex rix_mutex;

/* A function run on the main-loop thread by rix_util_main_loop_execute. */
typedef void (*RixMainLoopFunc)(gpointer data);

/* Runs @function (required) with @data (passed unchanged, NULL allowed) on the
 * main-loop thread, the thread that runs GLib's default main context, and
 * returns once it has run there: whatever @function wrote through @data is
 * then visible to the caller.
 * Threads: any thread, several at once; their functions run one at a time, in
 * the order they were queued. Called on the main-loop thread itself (from a
 * source or from another such function), @function runs at once, on that
 * thread. Otherwise the caller blocks for as long as no thread runs the
 * default main context: functions queued before the main loop starts run once
 * it runs, and functions still waiting when the loop quits run when the
 * context is next iterated; nothing is dropped. So never call this from the
 * thread that runs the main loop while it is not running it (before the loop
 * starts or after it has returned): that thread would wait for itself. */
RIXUTIL_API void rix_util_main_loop_execute(RixMainLoopFunc function, gpointer data);

/* Stores @main_loop (NULL allowed) in rix_main_loop, replacing any earlier
 * value; no reference is taken. The quit timer needs it. */
RIXUTIL_API void rix_util_set_rix_main_loop(GMainLoop *main_loop);

/* The privileged operations below each run one call of the camera's
 * privileged clients (system operations, parameters, user manager) on the
 * main-loop thread through rix_util_main_loop_execute, and block until it has
 * run: never call them while the main loop cannot run (see above). None of
 * them logs, keeps or frees its arguments, or checks its pointers: they reach
 * the client unchanged. Operations that could not be run on the main-loop
 * thread at all report the failure result given for a failed client call. */

/* A time of day: whole seconds and microseconds since the epoch. */
typedef struct RixTimeValue {
    gint64 seconds;
    gint64 microseconds;
} RixTimeValue;

/* Sets the clock to @time (required, not NULL): the client gets
 * seconds * 1000000 + microseconds as a 64-bit count (two's complement, so
 * a time beyond any clock wraps rather than overflowing); microseconds
 * are neither limited nor normalised. Returns 0 on success, -1 on failure. */
RIXUTIL_API int rix_set_time_of_day(const RixTimeValue *time);

/* Asks for a reboot. Returns 0 if the request was accepted, -1 if not. */
RIXUTIL_API int rix_util_system_reboot(void);

/* Reloads / restarts the HTTP server ("httpd"). Return 0 or -1. */
RIXUTIL_API int rix_util_reload_httpd(void);
RIXUTIL_API int rix_util_restart_httpd(void);

/* Writes @release, the new contents of the release file, through the
 * client. Returns 0 or -1. */
RIXUTIL_API int rix_update_release_file(const char *release);

/* Reads the log file @log_name through the client. Returns its contents
 * (transfer full: free with g_free), or NULL when the client fails. */
RIXUTIL_API char *rix_read_log_file(const char *log_name);

/* Asks the client for the link speed (Mbit/s) and duplex mode (1 full, 0
 * half) of network interface @interface_name; the client writes them through
 * @speed and @duplex. No result: when the query fails the client writes
 * nothing, so preset both to a value you can recognise. */
RIXUTIL_API void rix_get_network_speed_duplex(const char *interface_name, int *speed, int *duplex);

/* Writes device parameter @name with @value through the privileged parameter
 * client. Returns 0 when the parameter was written, the client's non-zero
 * failure value otherwise (-1 when the write could not be run). */
RIXUTIL_API int rix_util_set_parameter(const char *name, const char *value);

/* Makes the parameter client store the parameters it has written. Returns the
 * client's result unchanged: 0 on success (-1 when it could not be run). */
RIXUTIL_API int rix_util_sync_parameters(void);

/* Runs the user manager's digest operation on @request, the user manager's
 * own request record. Returns the user manager's result unchanged (-1 when it
 * could not be run). */
RIXUTIL_API int rix_digest(gpointer request);

/* ----- end of main-loop bridge ----- */

/* ===== Quit timer and delayed reboot ====================================== */

/* Restarts the daemon's quit timer: the running timer, if any, is removed and
 * a new one added on the default main context, so that the main loop in
 * rix_main_loop is told to quit (exit_rix_callback) 180 seconds after the last
 * restart. Logs the warning "Failed to remove rix timer_id" when the previous
 * timer had already fired or been removed. While rix_main_loop is NULL no timer
 * is added (an information message says so). Any thread; takes rix_mutex. */
RIXUTIL_API void rix_util_reset_rix_quit_timer(void);

/* The quit timer's callback: quits @main_loop (a GMainLoop) and returns FALSE
 * so that the timer ends. Takes no lock. */
RIXUTIL_API gboolean exit_rix_callback(gpointer main_loop);

/* Requests a reboot @delay microseconds from now and returns at once: a thread
 * named "reboot_thread" sleeps for @delay, then calls rix_util_system_reboot,
 * which needs the main loop running at that time. Nothing cancels it. Returns
 * 0 if the thread was started, -1 (and a warning) if not. */
RIXUTIL_API int rix_util_delay_reboot(guint delay);

/* ----- end of quit timer ----- */

/* ===== Parameter reads ==================================================== */

/* Device parameters ("root.…" names with text values) read from the camera's
 * parameter service, "com.zorv.PolicyKitKorvel" on the system bus, with one
 * synchronous call from the calling thread (at most 10 seconds). Nothing is
 * cached. Each read takes and drops a reference to the shared system bus
 * connection: hold one for the daemon's life (see the top of this header), or
 * every read connects anew. Failures of the bus or of the service are logged
 * at RIX_LOG_LEVEL_ERROR. Any thread, several at once. */

/* Reads @parameter (required: NULL is a caller error, a critical message and
 * NULL, @not_available untouched). Returns the value (transfer full: free
 * with g_free; an empty value is an empty text), or NULL when it cannot be
 * read. @not_available (may be NULL) is set to TRUE only when the service
 * answered that the parameter does not exist ("Param Not Available", which is
 * not logged), to FALSE in every other case. */
RIXUTIL_API char *rix_util_get_parameter_or_na(const char *parameter, gboolean *not_available);

/* rix_util_get_parameter_or_na without the flag. */
RIXUTIL_API char *rix_util_get_parameter(const char *parameter);

/* Reads the parameters named in @parameters (NULL-terminated, required) in
 * one call. Returns the first member of the service's reply, whatever its
 * type (transfer full: release with g_variant_unref), or NULL when the call
 * fails. An empty list gives NULL without any call. */
RIXUTIL_API GVariant *rix_util_get_parameters(gchar **parameters);

/* Reads @parameter as rix_util_get_parameter does and checks it against the
 * allowed values that follow, a list of texts ended by NULL. Returns a copy
 * of the first allowed value that equals the value but for ASCII letter case
 * (in the letter case of the list), a copy of the value itself when the list
 * is empty, or NULL when the read fails or nothing matches. Transfer full:
 * free with g_free. */
RIXUTIL_API char *rix_prm_read_validate(const char *parameter, ...) G_GNUC_NULL_TERMINATED;

/* ----- end of parameter reads ----- */

/* ===== D-Bus properties =================================================== */

/* Properties of any service on the system bus, read and written through
 * "org.freedesktop.DBus.Properties" with one synchronous call from the
 * calling thread and the bus library's default timeout. Each call takes and
 * drops a reference to the shared system bus connection (hold one for the
 * daemon's life). Any thread, several at once. */

/* Reads property @property_name of interface @interface_name on object
 * @object_path of service @bus_name. Returns the value itself, not wrapped in
 * a variant, of whatever type the service sends (transfer full: release with
 * g_variant_unref; test its type before use), or NULL with @error set (free
 * it with g_error_free; @error must hold NULL on entry). Logs nothing. */
RIXUTIL_API GVariant *rix_util_get_dbus_parameter0(const char *bus_name, const char *object_path,
                                                   const char *interface_name, const char *property_name,
                                                   GError **error);

/* As rix_util_get_dbus_parameter0, but a failure is logged as the warning
 * "rixutil dbus get: <object path> <property> error: <reason>" and NULL
 * returned. */
RIXUTIL_API GVariant *rix_util_get_dbus_parameter(const char *bus_name, const char *object_path,
                                                  const char *interface_name, const char *property_name);

/* Writes a property of object @object_path of service @bus_name: @parameters
 * is the whole argument tuple of "Set", type "(ssv)" (interface, property,
 * new value), for instance g_variant_new ("(ssv)", ...). A floating
 * @parameters is consumed, whatever the outcome. Returns TRUE when the
 * service accepted the write, FALSE after the warning
 * "rixutil dbus set: <bus name> <object path> error: <reason>". */
RIXUTIL_API gboolean rix_util_set_dbus_parameter(const char *bus_name, const char *object_path,
                                                 GVariant *parameters);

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

/* The request-wide data that the daemon's modules share beside a gSOAP
 * context, hung on the context's "user" member by rix_create_soap_userdata.
 * The record owns tev, wssecurity, wsservice and wsscheme_addr, which must
 * therefore come from the GLib allocator: it releases them with g_free. It
 * never releases api. Treat the layout as the library's: use the accessors.
 * A context and its record are used by one thread at a time. */
typedef struct RixSoapUserdata {
    void *tev;           /* event-service data */
    void *wssecurity;    /* WS-Security data */
    void *wsservice;     /* data of the web service handling the request */
    void *wsscheme_addr; /* text the request's URLs begin with ("http://host") */
    void *api;           /* the daemon's API layer; not owned */
} RixSoapUserdata;

/* The record of @soap: the one already stored in soap->user, unchanged, or a
 * new one with all slots NULL, stored there. Owned by the context: release it
 * with rix_free_soap_userdata. */
RIXUTIL_API RixSoapUserdata *rix_create_soap_userdata(struct soap *soap);

/* Releases the owned slots (g_free) and the record, and sets soap->user to
 * NULL. The api value is left to its setter. Without a record: nothing. */
RIXUTIL_API void rix_free_soap_userdata(struct soap *soap);

/* The setters store a value in their slot of the record, which must exist
 * (rix_create_soap_userdata): without one the call is a caller error (a
 * critical message; nothing is stored and the value stays the caller's). The
 * slot's previous value is overwritten, not released. An owned slot's value
 * becomes the record's (transfer full; allocated with g_malloc). */
RIXUTIL_API void rix_set_tev_userdata(struct soap *soap, void *tev);
RIXUTIL_API void rix_set_wssecurity_userdata(struct soap *soap, void *wssecurity);
RIXUTIL_API void rix_set_wsservice_userdata(struct soap *soap, void *wsservice);
RIXUTIL_API void rix_set_wsscheme_addr_userdata(struct soap *soap, char *wsscheme_addr);
/* Transfer none: the record never releases @api. */
RIXUTIL_API void rix_set_api_userdata(struct soap *soap, void *api);

/* The getters return their slot's value (transfer none: the record keeps it),
 * or NULL when the slot is empty or @soap has no record. */
RIXUTIL_API void *rix_get_tev_userdata(struct soap *soap);
RIXUTIL_API void *rix_get_wssecurity_userdata(struct soap *soap);
RIXUTIL_API void *rix_get_wsservice_userdata(struct soap *soap);
RIXUTIL_API char *rix_get_wsscheme_addr_userdata(struct soap *soap);

/* The removers empty their slot and hand its value back (transfer full for
 * tev and wssecurity: free with g_free), or NULL without a record. */
RIXUTIL_API void *rix_remove_tev_userdata(struct soap *soap);
RIXUTIL_API void *rix_remove_wssecurity_userdata(struct soap *soap);
RIXUTIL_API void *rix_remove_api_userdata(struct soap *soap);

/* Release their slot's value with g_free and empty the slot. Without a
 * record: nothing. */
RIXUTIL_API void rix_free_tev_userdata(struct soap *soap);
RIXUTIL_API void rix_free_wssecurity_userdata(struct soap *soap);

/* A NULL @soap is a caller error for every function of this section: a
 * critical message, then NULL or nothing. */

/* ----- end of per-request user data ----- */

/* ===== Service paths, URLs and namespace prefixes ========================= */

/* The address paths of the services: "/onvif/device_service" for device
 * management, "/onvif/services" for every other service. Static texts: never
 * free them. */
RIXUTIL_API const char *rix_util_device_xaddr_path(void);
RIXUTIL_API const char *rix_util_media_xaddr_path(void);
RIXUTIL_API const char *rix_util_event_xaddr_path(void);
RIXUTIL_API const char *rix_util_imaging_xaddr_path(void);
RIXUTIL_API const char *rix_util_ptz_xaddr_path(void);
RIXUTIL_API const char *rix_util_analytics_xaddr_path(void);

/* The URL of @path for the request of @soap: its scheme-and-address text
 * (rix_set_wsscheme_addr_userdata; empty when @soap has no record or the
 * slot is empty) followed directly by @path, with no separator added or
 * removed. A NULL @path is a caller error (a critical message) and gives the
 * scheme-and-address text alone. Transfer full: free with g_free. NULL only
 * for a NULL @soap (a critical message). */
RIXUTIL_API char *rix_util_build_http_url(struct soap *soap, const char *path);

/* The prefix that a declaration "xmlns:prefix" binds to @namespace_uri
 * (compared byte for byte) among the attributes that gSOAP holds for the
 * element it is reading (soap->attributes), the first in gSOAP's order; the
 * default namespace ("xmlns") never matches. gSOAP keeps the records of
 * earlier elements in that list too, so a declaration read before (on an
 * enclosing element, say) is found as well. Transfer none: the text lives in
 * gSOAP's record, valid while gSOAP keeps it. NULL when nothing matches. NULL
 * arguments are caller errors: a critical message, NULL. */
RIXUTIL_API const char *rix_util_lookup_ns_prefix(struct soap *soap, const char *namespace_uri);

/* As rix_util_lookup_ns_prefix, in the DOM tree of @dom: its own
 * declarations first, then those of each ancestor through "prnt" (which
 * xsoap_link_new_child_element leaves NULL), nearest first. Transfer none:
 * the text lives in the attribute's name. */
RIXUTIL_API const char *rix_util_lookup_ns_prefix_dom(struct soap_dom_element *dom,
                                                      const char *namespace_uri);

/* ----- end of service paths ----- */

/* ===== Fault builders ===================================================== */

/* Every builder leaves an ONVIF fault in @soap's fault member, replacing any
 * earlier fault of the context; the handler then returns SOAP_FAULT and gSOAP
 * sends it. The fault's pieces live in context memory until the request ends,
 * except the catalogue's constant parts (a row's wrapped default detail, its
 * second-level subcode record), prepared once and shared by every fault:
 * read a built fault, do not change it in place.
 * A NULL @soap is a caller error: a critical message, nothing is built.
 * Threads: any thread, each with a context of its own; the catalogue is
 * constant.
 *
 * The fault's detail is one text, wrapped as "<SOAP-ENV:Text>" text
 * "</SOAP-ENV:Text>" and sent as literal XML. The text is @text when it is not
 * NULL, else the row's default detail; an empty text means no detail at all.
 * It is escaped (&, <, >, " and ' become entities), so client input in it can
 * neither break the answer nor add markup to it. In every text that a builder
 * puts into a fault (details, the element names and ids of engine errors, the
 * caller's texts of soap_fault_full), each invalid UTF-8 sequence and each
 * character that XML 1.0 forbids (control characters other than tab, line
 * feed and carriage return; U+FFFE, U+FFFF) becomes U+FFFD, so that the answer
 * stays well-formed XML; valid text is unchanged.
 *
 * Rows and indexes are not checked: pass one that the catalogue holds. The
 * classes Sender and Receiver are built through gSOAP's
 * soap_sender_fault_subcode / soap_receiver_fault_subcode, which set the
 * context's error to SOAP_FAULT; the classes VersionMismatch, MustUnderstand
 * and DataEncodingUnknown are assembled here as SOAP 1.2 records with the code
 * values "env:VersionMismatch", "env:MustUnderstand" and
 * "env:DataEncodingUnknown", and leave the error as it was. Clients resolve
 * that prefix: the daemon's namespace table must bind "env" to the SOAP 1.2
 * envelope namespace, as the bindings' table does.
 *
 * A SOAP 1.1 context has no SOAP 1.2 code records: gSOAP puts the subcode in
 * its faultcode, and the second-level subcode is dropped. When context memory
 * runs out part-way (the allocator logs it), the fault keeps what was built:
 * without its second level, or, for the classes built here, without the
 * records that could not be made. */

/* The fault of row @row of the whole catalogue (0 to 142): its class, its
 * first-level subcode (never the second level), its reason and detail. */
RIXUTIL_API void soap_fault_generic(struct soap *soap, int row, const char *text);

/* The fault of row @index of one service's section of the catalogue, with
 * its first-level subcode and, nested in it, its second-level subcode. */
RIXUTIL_API void soap_fault_device_management(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_media_service(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_imaging_service(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_analytics_service(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_ptz_service(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_rec_service(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_replay_service(struct soap *soap, int index, const char *text);
RIXUTIL_API void soap_fault_rec_search_service(struct soap *soap, int index, const char *text);

/* A fault from the caller's texts, nested as a service's fault is; all texts
 * are copied. @code is matched exactly against "env:Sender", "env:Receiver",
 * "env:VersionMismatch", "env:MustUnderstand" and "env:DataEncodingUnknown";
 * any other text, NULL included, gives Receiver. The three classes without a
 * gSOAP builder get @subcode and @sub_subcode nested below their code value
 * all the same. A NULL @sub_subcode gives a fault with its first level only; a
 * NULL @subcode a fault without subcodes. @detail (may be NULL or empty: no
 * detail) is the detail text. @reason should not be NULL: SOAP 1.2 wants a
 * reason, and a NULL one is sent as an empty Reason Text. */
RIXUTIL_API void soap_fault_full(struct soap *soap, const char *code, const char *subcode,
                                 const char *sub_subcode, const char *reason, const char *detail);

/* Replaces the engine error in @soap's error member by the matching fault of
 * the general section, built as SOAP 1.2 (the context's version becomes 2).
 * Validation errors get the detail "Validation constraint violation: ..."
 * naming the violation, for id errors the context's id, and the element being
 * read (its tag), cut to 255 bytes at a character boundary; SOAP_MUSTUNDERSTAND
 * names the element in the same way. The error then is SOAP_FAULT, or stays
 * the engine's for the rows of VersionMismatch, MustUnderstand and
 * DataEncodingUnknown; gSOAP sends the fault either way. Does nothing when the
 * error is SOAP_FAULT: the fault is built already. */
RIXUTIL_API void soap_fault_gsoap_to_onvif(struct soap *soap);

/* Copies the texts of @soap's SOAP 1.2 fault out, each as a new string
 * (transfer full: free with g_free): its code value to @code, its first- and
 * second-level subcode values to @subcode and @sub_subcode, its reason text to
 * @reason. All four pointers are required. An output for which the fault has
 * no text is left as it was, so set them to NULL first; when the context has
 * no fault or its code has no value, none is touched. */
RIXUTIL_API void xsoap_get_soap_fault_message(struct soap *soap, char **code, char **subcode,
                                              char **sub_subcode, char **reason);

/* ----- end of fault builders ----- */

/* ===== Certificate sets, cipher lists and PEM conversion ================== */

/* These functions return 0 on success and 1 on failure. A list item that is
 * NULL (a nil text) is an unknown certificate ID or an invalid cipher name. */

/* Status values of xsoap_certificate_from_xml. */
#define RIX_CERTIFICATE_SET_UNKNOWN_ID 2  /* an ID the store does not know */
#define RIX_CERTIFICATE_SET_WRONG_KIND 3  /* an ID in the list of another kind */
#define RIX_CERTIFICATE_SET_NOT_WRITTEN 4 /* no such set, or the store failed */

/* Makes the IDs of @record (required; an absent list or a size below 1 is an
 * empty list) the new contents of the certificate set @set_name in the
 * certificate-set store: @record->certificates its client/server
 * certificates, @record->ca_certificates its CA certificates;
 * @record->trusted_certificates must be absent or empty. The three pointers
 * after @set_name are the daemon's and are not read.
 * @status (required) is first set to RIX_CERTIFICATE_SET_NOT_WRITTEN. The
 * IDs are checked in order and the first offending one ends the check: an ID
 * that the store does not know sets RIX_CERTIFICATE_SET_UNKNOWN_ID; an ID
 * known only as the other kind, or any known ID among the trusted ones, sets
 * RIX_CERTIFICATE_SET_WRONG_KIND with a warning. The store is then not
 * changed. A failure of the store is logged at RIX_LOG_LEVEL_ERROR with its
 * message. On success the status is what the store's write stored there.
 * The store is opened and closed around the call. Returns 0 when the set was
 * written, else 1 (an unknown set name gives 1 without a message). */
RIXUTIL_API int xsoap_certificate_from_xml(const XsoapCertificateSet *record, const char *set_name,
                                           void *reserved1, void *reserved2, void *reserved3,
                                           int *status);

/* As xsoap_certificate_from_xml, for a caller that holds the store open
 * (cert_set_init ... cert_set_release) around the call. */
RIXUTIL_API int xsoap_certificate_from_xml_unsafe(const XsoapCertificateSet *record,
                                                  const char *set_name, void *reserved1,
                                                  void *reserved2, void *reserved3, int *status);

/* Reads the certificate set @set_name from the certificate-set store into a
 * new record in context memory of @soap (required), stored in *@out
 * (required) before anything else is tried: its certificates and
 * ca_certificates lists hold the set's IDs in the store's order,
 * trusted_certificates is empty. Returns 0 when the set was read; 1 when it
 * was not (no such set, or the store failed, logged at RIX_LOG_LEVEL_ERROR),
 * *@out then holding three empty lists, or NULL when context memory ran out. */
RIXUTIL_API int xsoap_certificate_to_xml(XsoapCertificateSet **out, struct soap *soap,
                                         const char *set_name);

/* Joins the cipher names of @list (may be NULL) with ":" into one cipher
 * text for OpenSSL, in order and with duplicates kept, and stores it in *@out
 * (required; transfer full: free with g_free). Every name must be, letter
 * case included, the name of a cipher suite that the local OpenSSL supports
 * for a TLS server with its default settings, looked up anew on each call.
 * Returns 0, or 1 with *@out untouched: for an absent or empty list ("At
 * least one cipher is required"), at the first invalid name ("Cipher NAME is
 * invalid"), both warnings, or when OpenSSL fails (RIX_LOG_LEVEL_ERROR). */
RIXUTIL_API int xsoap_cipher_from_xml(char **out, const XsoapStringList *list);

/* Splits the cipher text @ciphers (required) at every ":" into a new list in
 * context memory of @soap (required), stored in *@out (required): adjacent
 * separators, or one at either end, give empty items; an empty text gives a
 * list of size 0, its empty item allocation logged as an invalid size.
 * Names are not checked. *@out is NULL when context memory ran out. */
RIXUTIL_API void xsoap_cipher_to_xml(XsoapStringList **out, struct soap *soap, const char *ciphers);

/* The Base64 text of a certificate's DER, cut from the PEM text @pem
 * (required, writable): the body of the first block whose header holds
 * "CERT" (the lines after that header line up to the footer), with its line
 * breaks left out, in one line; carriage returns are kept; nothing is decoded.
 * On success *@out (required) receives it (transfer full: free with g_free)
 * and @pem is cut at the end of the body's last line: the footer and all
 * after it are lost. Returns 0, or 1 with a warning and @pem and *@out
 * untouched: "Invalid PEM format" (no "CERT"), "Failed to find PEM body" or
 * "Failed to find PEM footer". */
RIXUTIL_API int rix_pem_to_der_base64(char **out, char *pem);

/* ----- end of security material ----- */

/* ===== Service registry and capability serialisation ====================== */

/* Returns a service's capabilities as a new XML text (transfer full: the
 * caller frees it with g_free), or NULL. */
typedef char *(*RixCapabilityProducer)(void);

/* A start-up function of a service module. */
typedef void (*RixServiceInitFunc)(void);

/* One web service of the daemon. The first member is "namespace" in C; C++,
 * where that is a keyword, sees the same member as "namespace_uri". */
typedef struct RixServiceInfo {
#ifdef __cplusplus
    char *namespace_uri;
#else
    char *namespace;
#endif
    char *quorb_xaddr;  /* the address under the device's quorb interface */
    char *onvif_xaddr;  /* the ONVIF address (XAddr) */
    /* Given to rix_services_register_service: the RixCapabilityProducer of
     * the service, cast to a pointer, or NULL. Returned by
     * rix_services_get_services: the capability text (char *) or NULL. */
    gpointer capabilities;
    int ver_major;
    int ver_minor;
} RixServiceInfo;

/* The registry is a directory of key files, "/var/run/rix/services/" (below
 * RIXUTIL_ROOT when that is set), shared by every process of the daemon, and
 * in each process a table from a service namespace to its capability
 * producer. File names are the registrants' choice; only names that end in
 * ".conf" are listed, and a name is refused when the path it makes,
 * "/var/run/rix/services/" and the name, would exceed 255 characters (233
 * characters of name). None of these functions reports to the caller: every
 * failure is logged as a warning. The functions that change the start-up
 * list or the producer table may be called from any thread; the daemon
 * makes them from one thread during start-up and shutdown. */

/* Appends @init to the start-up list. A function registered after
 * rix_services_call_init has run waits for the next rix_services_call_init. */
RIXUTIL_API void rix_services_register_init(RixServiceInitFunc init);

/* Calls the start-up functions in the order registered, including those that
 * a running start-up function registers, then empties the list. With no
 * function registered: nothing. */
RIXUTIL_API void rix_services_call_init(void);

/* Writes the registry file @file_name for @info (group "SERVICE", keys
 * NAMESPACE, QUORB_XADDR, ONVIF_XADDR, VER_MAJOR, VER_MINOR), creating the
 * directory (mode 0755) as needed and replacing any earlier file of that
 * name as a whole, so that readers never see half a file. If
 * info->capabilities is not NULL it becomes the producer of the namespace in
 * this process, replacing an earlier one; it stays so even if the file
 * cannot be written. Does nothing when @file_name or any of the three texts
 * is NULL; stores nothing for a refused (too long) @file_name. @info stays
 * the caller's; its texts are copied into the file. */
RIXUTIL_API void rix_services_register_service(const RixServiceInfo *info, const char *file_name);

/* Appends to @services (a GArray of RixServiceInfo pointers, required) one
 * new record per readable registry file, in directory order. A record's
 * capabilities are the text of this process's producer of its namespace,
 * with a leading XML declaration removed, when @with_capabilities is TRUE
 * and there is such a producer; otherwise NULL. Transfer full: free each
 * text and record with g_free. Files that cannot be read or lack a key are
 * skipped (logged). */
RIXUTIL_API void rix_services_get_services(GArray *services, gboolean with_capabilities);

/* Drops this process's producer of the namespace named in registry file
 * @file_name (if the file can be read) and deletes the file; a file that
 * cannot be deleted, or does not exist, is logged. NULL: nothing. */
RIXUTIL_API void rix_services_unregister_service(const char *file_name);

/* gSOAP's generated serialiser (soap_serialize_T) and writer (soap_put_T) of
 * the object's type, with the object as a const void pointer: wrap the
 * generated functions in functions of exactly these types. */
typedef void (*RixSerializeFunc)(struct soap *soap, const void *object);
typedef int (*RixPutFunc)(struct soap *soap, const void *object, const char *tag, const char *type);

/* Writes @object as XML text: a private gSOAP context with the one namespace
 * binding @prefix = @namespace_uri writes it under element @tag, NULL
 * pointers written as nil elements (SOAP_XML_NIL). Returns everything gSOAP
 * wrote (an XML declaration may come first; "" if it wrote nothing), whole
 * even where gSOAP stopped at an error of its own; NULL only when no gSOAP
 * context could be made. Transfer full: free with g_free. @object,
 * @serialize and @put are required (preconditions). Any thread, any number
 * at once. The context is the call's alone while it runs (each thread keeps
 * one for its calls, reset before each and freed when the thread ends):
 * @serialize and @put must not keep it beyond the call. */
RIXUTIL_API char *rix_serialize_capabilities(const char *prefix, const char *namespace_uri,
                                             const void *object, const char *tag,
                                             RixSerializeFunc serialize, RixPutFunc put);

/* ----- end of service registry ----- */

/* ===== I/O ports ========================================================== */

/* The camera's numbered I/O ports. A port is named by its token, its index in
 * decimal as "%d" writes a non-negative int ("0", "1", "12": no sign, blank
 * or leading zero); any other text names no port. A port's direction is the
 * device parameter "root.IOPort.I<token>.Direction": a value ending in
 * "nput" makes it a digital input, one ending in "utput" a relay output. The
 * I/O control service "com.zorv.IOControl.State" counts the ports, describes
 * them and switches the relays; the legacy I/O configuration service
 * "com.zorv.Configuration.Legacy.IOControl1.IOPort" keeps each input's
 * trigger state (property "Trig", "closed" or "open", the opposite of its
 * idle state). Every call asks the services and the parameters again:
 * nothing is cached. Each call blocks on synchronous D-Bus calls made on the
 * shared system bus connection (hold it, see the top of this header). No
 * function here raises a fault except rix_set_relay_output_settings. Any
 * thread, several at once. */

/* The number of inputs plus outputs (32-bit unsigned addition), of inputs, of
 * outputs, as the I/O control service reports them ("GetNbrPorts"); 0 when
 * it cannot be asked or answers another type than (uu), after the warning
 * "GetNbrPorts error: <reason>". */
RIXUTIL_API int rix_get_number_of_ioports(void);
RIXUTIL_API int rix_get_number_of_digital_inputs(void);
RIXUTIL_API int rix_get_number_of_relay_outputs(void);

/* Lists the digital inputs: for each input port, in increasing port index
 * (so tokens need not be consecutive), one record with its token and its
 * IdleState (1 open, 0 closed, -1 when its "Trig" could not be read or is
 * not a string, after a warning); other members zero. Stops after as many
 * records as the service reports inputs. Returns the array in context memory
 * and stores the number of records through @count (required); NULL and 0
 * when the service reports no input; an array with a count of 0 when it
 * reports no port. @soap is required. */
RIXUTIL_API struct tt__DigitalInput *rix_get_digital_inputs(struct soap *soap, int *count);

/* The idle states that input @token may be given: a NULL @token gets both
 * (open, closed); an input gets both, or, when the I/O control service marks
 * it read-only, closed alone or open alone as its port entry says; anything
 * that is not an input gets NULL. The record is static and shared: never
 * change or free it; the same three pointers are returned on every call.
 * @soap is not used. */
RIXUTIL_API struct tmd__DigitalInputConfigurationInputOptions *rix_get_digital_input_options(struct soap *soap,
                                                                                             const char *token);

/* Gives input @input->token the idle state *@input->IdleState (0 closed, any
 * other value open) by writing its "Trig" as a byte string ("open" or
 * "closed"). TRUE when the service took it; FALSE, with nothing sent, for a
 * NULL record, token or IdleState or a token that names no port, and FALSE
 * after the warning of rix_util_set_dbus_parameter when the service refuses
 * it (a port that is no input does). */
RIXUTIL_API gboolean rix_set_digital_input_options(const struct tt__DigitalInput *input);

/* A relay's settings are the device parameters "root.IOPort.I<token>.Output"
 * followed by ".Mode" ("monostable" or "bistable"), ".DelayTime" (whole
 * seconds, read as C's strtoul in base 0 reads them, taken as a 32-bit int)
 * and ".Active" ("open" or "closed", the opposite of the idle state). A
 * monostable relay made active goes inactive again after its delay time. A
 * busy I/O control service (an error naming "IOControl.Error.Busy") counts as
 * having taken a change. */

/* Makes output @token active (@active non-zero) or inactive: a bistable
 * relay made active stays so, a monostable one for its delay time. TRUE when
 * the service took the change; FALSE for a token that names no output, a
 * missing mode (or, for a monostable relay, delay time) parameter, or a
 * refused change (after the warning "StartActionSequence error: <reason>").
 * No fault is raised. */
RIXUTIL_API gboolean rix_set_relay_output(const char *token, int active);

/* Changes the settings of relay @token to @settings (required, read only):
 * its Mode (0 monostable, else bistable), its DelayTime (an XSD duration of 1
 * to 10000 whole seconds, fractions dropped, written as seconds for both
 * modes) and its IdleState (0 closed, else open); then applies the relay's
 * present state again under the new settings, so that an active monostable
 * relay restarts with its new delay. The steps run in order and the first
 * failure raises its fault in @soap (required) and returns FALSE, leaving
 * what was written before it:
 *   no port token, or no (or an empty) active state parameter:
 *     device-management fault 32, ter:RelayToken, before anything is written;
 *   a write of the active state, delay time or mode refused:
 *     generic fault 15, ter:Action;
 *   a DelayTime that is NULL, not a duration, with years or months, or out of
 *     range: device-management fault 30, ter:ModeError, after the active
 *     state was written;
 *   the present state not read: the warning
 *     "get_from_iocontrol: <port> error: <reason>" and generic fault 15;
 *   the relay not driven: generic fault 15.
 * The writes run on the main-loop thread (rix_util_set_parameter) while the
 * caller waits. TRUE on success. Two changes of one relay at once may
 * interleave their writes. */
RIXUTIL_API gboolean rix_set_relay_output_settings(struct soap *soap, const char *token,
                                                   const struct tt__RelayOutputSettings *settings);

/* Fills @settings (required) from the parameters of output @token: IdleState
 * (open when the active state ends in "losed"), DelayTime ("PT<seconds>S" in
 * context memory of @soap, required), Mode (monostable only for exactly
 * "monostable"). TRUE when all three were read; FALSE for a token that names
 * no output (@settings untouched) or a missing parameter (members already
 * filled stay filled). No fault is raised. */
RIXUTIL_API gboolean rix_get_relay_output(struct soap *soap, const char *token,
                                          struct tt__RelayOutputSettings *settings);

/* The options of relay @token, or of every relay in increasing port index
 * when @token is NULL: for each, its token, the modes Monostable and
 * Bistable, and the DelayTimes range "1 10000" (seconds); other members
 * zero. Returns the array in context memory of @soap (required) and stores
 * the number of records through @count (required); NULL and 0 when there is
 * no relay to describe (a token that names no output included). */
RIXUTIL_API struct tmd__RelayOutputOptions *rix_get_relay_output_options(struct soap *soap, const char *token,
                                                                         int *count);

/* ----- end of I/O ports ----- */

/* ===== Capability probes ================================================== */

/* Which services the hardware offers. The probes read device parameters
 * (see "Parameter reads") and D-Bus properties synchronously from the calling
 * thread, and the library's configuration file "/etc/sysconfig/librixutil.conf"
 * (below RIXUTIL_ROOT when that is set) afresh at every call. That key file
 * holds the switches
 *   [Ptz]     StaticDigitalDriver=true|false
 *   [Imaging] VirtualImageSourceSupport=true|false
 *             NumberOfVirtualImageSources=<integer>
 * a missing file, group or key counting as false (0); a file that cannot be
 * loaded is logged as the warning "Failed to get <group> <key>". A parameter
 * test below ("is yes") means: the parameter exists and equals the text but
 * for ASCII letter case. None of them raises a SOAP fault. Any thread,
 * several at once. */

/* 1 when the audio service is to be switched off, 0 when it is offered:
 * "root.Properties.Audio.Audio" is "yes" and input 0 of at least one of the
 * "NbrOfSources" audio sources of "com.zorv.AudioControl" (property
 * "AudioSupport" of "/com/zorv/AudioControl/Device/<i>/Input/0", interface
 * "com.zorv.Configuration.Legacy") is true. A number of sources that cannot
 * be read, or is not an int32, is logged as a warning; a source whose
 * support is not a boolean too. */
RIXUTIL_API int rix_util_audio_service_disabled(void);

/* The number of PTZ cameras, "root.PTZ.NbrOfCameras" as a decimal number.
 * Read by the first call and kept for the life of the process, whatever
 * happens to the parameter later; 0 when it cannot be had: not available
 * (not logged), unreadable, not a number or beyond the range of an int (the
 * warning "Failed to get number of cameras"). */
RIXUTIL_API int rix_util_ptz_nbr_of_cameras(void);

/* 1 when the PTZ service is switched off for video channel @channel (from
 * 0), 0 when it is usable there, and 0 for a channel at or beyond the number
 * of PTZ cameras (nothing else is read then). A channel c is usable when its
 * gate is open and "root.PTZ.PTZDriverStatuses.Driver<c + 1>Status" is "3".
 * The gate is "root.PTZ.ImageSource.I<c>.PTZEnabled" being "true", unless
 * [Ptz] StaticDigitalDriver is true: then the service is off for every
 * channel when "root.PTZ.ImageSource.I0.PTZEnabled" is "false", and the gate
 * is "root.PTZ.Various.V<c + 1>.Locked" being "false" unless
 * "root.Properties.PTZ.DigitalPTZ" is "no". */
RIXUTIL_API int rix_util_ptz_service_disabled_channel(int channel);

/* 0 when at least one channel below the number of PTZ cameras is usable (as
 * above), 1 otherwise. */
RIXUTIL_API int rix_util_ptz_service_disabled(void);

/* 1 when the PTZ service is usable and some PTZ camera k (from 1) has
 * "root.PTZ.Support.S<k>.AbsolutePan" and then ".AbsoluteTilt" "true"
 * (resp. ".AbsoluteZoom" "true"); else 0. These two read
 * "root.PTZ.NbrOfCameras" afresh, as C reads a number ("0x2" is 2, "010" is
 * 8), and look at cameras 1 to 99 at most: the support parameters of higher
 * numbers have no names here. */
RIXUTIL_API int rix_util_ptz_absolutemove_pantilt_supported(void);
RIXUTIL_API int rix_util_ptz_absolutemove_zoom_supported(void);

/* 1 when the bus lists the lens selection service "com.zorv.M12LensSelectionFov"
 * among its activatable names (asked with a time-out of 5 seconds) and its
 * object "/com/zorv/M12LensSelectionFov/1" has the property "SensorRotation",
 * whatever its value; making the proxy starts the service when it is not
 * running, and waits for its properties for the bus library's default
 * time-out. Else 0; a proxy or list call that fails is logged at
 * RIX_LOG_LEVEL_ERROR. */
RIXUTIL_API int rix_util_sensor_rotation_supported(void);

/* The web-services configuration store of the daemon: an opaque handle of the
 * platform's store, owned by the caller, who serialises its use when the
 * store needs that. */
struct WsConf;

/* TRUE when the PTZ configuration of token @ptz_token (its group of kind
 * "WS.ONVIF.Media.PTZ", integer "NodeToken") drives the node of the video
 * source of token @source_token (kind "WS.ONVIF.Media.VideoSource"): node n
 * belongs to source number n - 1. The source number is the group's integer
 * "SourceToken", or its own integer "Token" when [Imaging]
 * VirtualImageSourceSupport is true and NumberOfVirtualImageSources is not
 * negative. FALSE for a NULL argument, a token without a group, a missing
 * key or a mismatch alike (nothing logged but an unloadable configuration
 * file). */
RIXUTIL_API gboolean rix_util_validate_source_and_ptz(struct WsConf *conf, const char *source_token,
                                                      const char *ptz_token);

/* The tokens of the media profiles of "/etc/ws/onvif/media/media.conf"
 * (below RIXUTIL_ROOT when that is set), read through the parameter-file
 * reader: the key "Token" of every group whose name begins with
 * "WS.ONVIF.Media.Profile.", in file order. TRUE with the vector stored
 * through @names (NULL-terminated, empty when there are no profiles;
 * transfer full: free with g_strfreev); FALSE with the reader's error in
 * @error (may be NULL) and @names untouched: a missing or malformed file, a
 * profile without a token. Nothing is logged. A NULL @names is a caller
 * error (a critical message, FALSE). */
RIXUTIL_API gboolean rix_util_get_onvif_media_profiles_names_strv(char ***names, GError **error);

/* As rix_util_get_onvif_media_profiles_names_strv, the tokens joined by one
 * blank into one text ("" for none; transfer full: free with g_free). */
RIXUTIL_API gboolean rix_util_get_onvif_media_profiles_names(char **names, GError **error);

/* The number of media profiles of the store (groups of kind
 * "WS.ONVIF.Media.Profile") whose text under @key equals @value; a NULL
 * @value counts the profiles without @key. Only the profiles whose tokens
 * the store hands out are looked at. 0 for a NULL @conf or @key, and when
 * there are no profiles; no failure is reported. */
RIXUTIL_API int rix_util_get_usecount(struct WsConf *conf, const char *value, const char *key);

/* ----- end of capability probes ----- */

/* ===== Storage paths ====================================================== */

/* Where the recording configuration files are: the default storage is named
 * by the device parameter "root.Recording.DefaultDiskId", its mount directory
 * is told by the storage service "com.zorv.Storage", and the files are
 * "recordings.conf", "recording_jobs.conf" and "tracks.conf" in
 * "<mount directory>/ws/onvif/recording". A default storage that cannot be
 * read is an error in the domain of the quark "RIX_utils_storage", code 0;
 * the errors of the bus and of the storage service are handed on unchanged;
 * a storage identifier that D-Bus cannot carry is G_DBUS_ERROR_INVALID_ARGS,
 * and a reply without a string as its third member G_IO_ERROR_INVALID_DATA.
 * Nothing is logged here (the parameter read logs its own failures). On FALSE
 * the out argument is untouched; a NULL out argument is a caller error (a
 * critical message, FALSE). Any thread, several at once. */

/* Stores the default storage identifier through @storage_id (transfer full:
 * free with g_free). FALSE with @error (may be NULL) set to
 * "Failed to get the default storage id" when the parameter cannot be read. */
RIXUTIL_API gboolean rix_util_get_default_storage_id(char **storage_id, GError **error);

/* Asks the storage service for the mount directory of @storage_id (required)
 * and stores it through @mount_dir (transfer full: free with g_free). FALSE
 * with @error (may be NULL) set to the error of the bus, the proxy or the
 * "GetStorageInfo" call. No cache: one D-Bus call each time. */
RIXUTIL_API gboolean rix_util_get_storage_mount_dir(const char *storage_id, char **mount_dir, GError **error);

/* Store the path of the recordings, recording jobs or tracks configuration
 * file of the default storage through @path (transfer full: free with
 * g_free). Every call reads the default storage identifier (FALSE with
 * "Failed to get the default storage id" when that fails, whatever is
 * cached); the mount directory and the paths are cached until the identifier
 * changes, so the storage service is asked only when none is cached. A
 * failed look-up caches nothing and is tried again by the next call. */
RIXUTIL_API gboolean rix_util_get_onvif_recordings_config_file_path(char **path, GError **error);
RIXUTIL_API gboolean rix_util_get_onvif_recording_jobs_config_file_path(char **path, GError **error);
RIXUTIL_API gboolean rix_util_get_onvif_recording_tracks_config_file_path(char **path, GError **error);

/* The locks of the cache, statically initialised, named as G_LOCK_DEFINE
 * names them (G_LOCK (default_storage_id) takes the first). Lock order:
 * g__default_storage_id_lock before any other of them; a path's lock before
 * g__main_dir_path_lock. A caller that takes them must keep that order and
 * must not hold them while calling the functions above. */
RIXUTIL_API extern GMutex g__default_storage_id_lock;
RIXUTIL_API extern GMutex g__main_dir_path_lock;
RIXUTIL_API extern GMutex g__recordings_config_path_lock;
RIXUTIL_API extern GMutex g__recording_jobs_config_path_lock;
RIXUTIL_API extern GMutex g__tracks_config_path_lock;

/* ----- end of storage paths ----- */

/* ===== XSD values ========================================================= */

/* Parses the XSD dateTime @text with GLib's ISO 8601 parser into seconds since
 * 1970-01-01T00:00:00Z, the fraction of a second dropped. A text without a
 * zone ("Z" at its end, or a "+hh:mm"/"-hh:mm" offset after the seconds) is
 * taken as UTC. Returns 0 and writes *@seconds, or -1 (a NULL or unparsable
 * @text; *@seconds untouched). @seconds must not be NULL (precondition).
 * Logs nothing on a refused text. Any thread. */
RIXUTIL_API int rix_parse_xsd_date_time(const char *text, gint64 *seconds);

/* Writes @seconds as an XSD duration: "-" for a negative count, then "P",
 * the days ("%dD") if there is a whole day, then "T" and the non-zero hours,
 * minutes and seconds ("%dH", "%dM", "%dS"); zero is "PT0S". Years and months
 * are never written. Never fails.
 * Returns: (transfer full) the text, free it with g_free. Any thread. */
RIXUTIL_API char *rix_convert_seconds_to_xsd_duration(int seconds);

/* Reads the XSD duration @text ("P" or "-P", then days "D", and after "T"
 * hours "H", minutes "M" and seconds "S"; a day is 86400 seconds) into whole
 * seconds: a fraction of a second is dropped. Years and months are taken only
 * when zero. Returns
 *    0  read; *@seconds holds the signed total;
 *   -1  malformed (NULL, too short, text outside the grammar, a component
 *       repeated or out of order, hours/minutes/seconds without "T", no day
 *       or time component, not valid UTF-8);
 *   -2  well formed but with a non-zero year or month count;
 *   -3  a count too large: the magnitude would exceed 2147483647 seconds.
 * *@seconds is written only on 0. @seconds must not be NULL (precondition).
 * Logs nothing on a refused text. Any thread. */
RIXUTIL_API int rix_parse_xsd_duration(const char *text, int *seconds);

/* As rix_parse_xsd_duration, into real seconds: fractions are kept, the
 * magnitude bound is 2147483647.0, and a count that is out of the range of a
 * double (too large or too small) gives -3. */
RIXUTIL_API int rix_parse_xsd_durationd(const char *text, double *seconds);

/* ----- end of XSD values ----- */

/* ===== Names, addresses and MTU =========================================== */

/* Checks that @address (dotted-decimal IPv4 text, as inet_pton reads it) can
 * be a host address in a network of @prefix_length bits: prefix at most 31,
 * first octet 1 to 223 (no multicast, nothing from 240), and not the subnet's
 * broadcast address (the network's own address is accepted). Returns 0 if so,
 * -1 otherwise (NULL included). Logs nothing. Any thread. */
RIXUTIL_API int rix_validate_ipv4_address(const char *address, unsigned int prefix_length);

/* Checks that @hostname is one label of 1 to 63 ASCII letters, digits and
 * "-", beginning and ending with a letter or digit. Returns 0 if so, -1
 * otherwise, with a warning naming the first failed check (NULL included).
 * Any thread. */
RIXUTIL_API int rix_validate_hostname(const char *hostname);

/* Checks that @name is a DNS name of 1 to 255 characters whose dot-separated
 * labels each have 2 to 63 ASCII letters, digits and "-", do not begin with
 * "-" or a digit and do not end with "-" (so no empty label: no leading,
 * trailing or doubled dot). Returns 0 if so, -1 otherwise (NULL included).
 * Logs nothing. Any thread. */
RIXUTIL_API int rix_validate_dns_name(const char *name);

/* Reads the MTU of the network interface @device_name through the
 * network-device query library, which is opened and closed around the call.
 * Returns the MTU (0 or more), or -1: a NULL name, the library not opened or
 * the interface not found (nothing logged), the MTU not read (warning
 * "Failed to get MTU value") or negative (warning "MTU value out of range").
 * Any thread, as far as the network-device query library allows it. */
RIXUTIL_API int rix_util_get_mtu(const char *device_name);

/* ----- end of names, addresses and MTU ----- */

/* ===== Media events ======================================================= */

/* The media change events of ONVIF's media service, published through the
 * camera's event-producer library: tns1:Media/ProfileChanged (item "Token")
 * and tns1:Media/ConfigurationChanged (items "Token" and "Type"). The library
 * keeps one producer, "onvif_tr2_events", and one declaration of each event.
 * They are made when the library is loaded and withdrawn when it is
 * unloaded; whatever failed at load is made by the next send, and tried
 * again by every send after it. Failures are logged as warnings. */

/* The producer and the declarations. Written only by the functions below,
 * under a lock of the library; read its members with g_atomic_pointer_get /
 * g_atomic_int_get. */
typedef struct RixMediaEvents {
    gpointer producer;              /* the event producer; NULL while there is none */
    guint profile_changed_id;       /* the profile event's declaration; 0: not declared */
    guint configuration_changed_id; /* the configuration event's; 0: not declared */
} RixMediaEvents;

RIXUTIL_API extern RixMediaEvents events;

/* Sends tns1.Media.ProfileChanged with "Token" set to @profile_token, passed
 * on unchanged (NULL, empty and any other text included: the event library
 * decides what it takes). Returns TRUE if the event was sent. Any thread,
 * several at once; not while media_event_declarations_clean may be running. */
RIXUTIL_API gboolean rix_send_profile_changed_event(const char *profile_token);

/* Sends tns1.Media.ConfigurationChanged with "Token" set to
 * @configuration_token and then "Type" to @configuration_type, both passed on
 * unchanged. Returns TRUE if the event was sent. Threads as above. */
RIXUTIL_API gboolean rix_send_configuration_changed_event(const char *configuration_token,
                                                          const char *configuration_type);

/* Create the producer and declare both events, as the load-time constructor
 * does; nothing that is declared already is declared again. Runs once until
 * media_event_declarations_clean has run. Needs no bus. Any thread. */
RIXUTIL_API void media_event_declarations_init(void);

/* Withdraw the declarations and release the producer, as the unload-time
 * destructor does. Runs once until media_event_declarations_init has run
 * again. Any thread, but not while a send may be running. */
RIXUTIL_API void media_event_declarations_clean(void);

/* ----- end of media events ----- */

#ifdef __cplusplus
}
#endif

#endif /* RIXUTIL_H */
