/* SPDX-License-Identifier: MIT */
/* Device parameters and D-Bus properties of the simulated camera. */
#include "demo.h"
#include "rixutil.h"

/* Reads device parameters and D-Bus properties through the library and prints each outcome as
   text, failures included. demo_params() runs the parameter helpers first and the property ones
   after them. It reads Trig both before and after writing it, so the output shows whether the
   write took effect. The helpers share no state, and each one releases the strings and variants
   that it obtained. */
static void show_parameter(const char *name)
{
    gboolean not_available = FALSE;
    char *value = rix_util_get_parameter_or_na(name, &not_available);
    if (value)
        printf("%s = \"%s\"\n", name, value);
    else
        printf("%s: %s\n", name, not_available ? "no such parameter" : "cannot be read");
    g_free(value);
}

static void show_validated(const char *name, const char *allowed_1, const char *allowed_2)
{
    char *value = rix_prm_read_validate(name, allowed_1, allowed_2, NULL);
    printf("%s, one of \"%s\" and \"%s\": %s\n", name, allowed_1, allowed_2, value ? value : "none of them");
    g_free(value);
}

static void show_batch(void)
{
    /* The array is passed without a count, so the closing NULL is what marks its end. */
    gchar *names[] = {"root.Brand.Brand", "root.PTZ.NbrOfCameras", "root.Brand.Colour", NULL};
    GVariant *values = rix_util_get_parameters(names);
    gchar *text = values ? g_variant_print(values, FALSE) : NULL;
    printf("three at once: %s\n", text ? text : "cannot be read");
    g_free(text);
    /* Unlike g_free(), g_variant_unref() does not accept NULL, hence the test. */
    if (values)
        g_variant_unref(values);
}

static void show_property(const char *bus_name, const char *path, const char *interface, const char *name)
{
    GError *error = NULL;
    GVariant *value = rix_util_get_dbus_parameter0(bus_name, path, interface, name, &error);
    if (!value) {
        printf("%s %s: %s\n", path, name, error->message);
        g_error_free(error);
        return;
    }
    /* TRUE adds type annotations to the text: an unsigned 5 prints as "uint32 5", not as a bare
       "5". */
    gchar *text = g_variant_print(value, TRUE);
    printf("%s %s = %s\n", path, name, text);
    g_free(text);
    g_variant_unref(value);
}

#define AUDIO_BUS "com.zorv.AudioControl"
#define AUDIO_INTERFACE "com.zorv.Configuration.Legacy"
#define IO_BUS "com.zorv.Configuration.Legacy.IOControl1.IOPort"
#define INPUT_PATH "/com/zorv/Configuration/Legacy/IOControl/IOPort/0"
#define INPUT_INTERFACE "com.zorv.Configuration.Legacy.IOControl1.Input"

void demo_params(void)
{
    DEMO_SECTION("device parameters");
    show_parameter("root.Brand.ProdShortName");
    show_parameter("root.Properties.Firmware.Version");
    show_parameter("root.Brand.Colour");
    show_batch();
    show_validated("root.Properties.Audio.Audio", "YES", "NO");
    show_validated("root.Properties.PTZ.PTZ", "on", "off");

    DEMO_SECTION("D-Bus properties");
    show_property(AUDIO_BUS, "/com/zorv/AudioControl", AUDIO_INTERFACE, "NbrOfSources");
    show_property(AUDIO_BUS, "/com/zorv/AudioControl/Device/0/Input/0", AUDIO_INTERFACE, "AudioSupport");
    show_property(IO_BUS, INPUT_PATH, INPUT_INTERFACE, "Trig");
    /* The tuple has the shape of a org.freedesktop.DBus.Properties.Set call: interface, property
       name, boxed value. The inner string variant is floating and the tuple takes it over, so it
       needs no unref here. */
    gboolean written = rix_util_set_dbus_parameter(
        IO_BUS, INPUT_PATH, g_variant_new("(ssv)", INPUT_INTERFACE, "Trig", g_variant_new_string("open")));
    printf("write Trig = 'open': %s\n", written ? "accepted" : "refused");
    show_property(IO_BUS, INPUT_PATH, INPUT_INTERFACE, "Trig");
    printf("write NbrOfSources = 2 (read-only; the library logs a warning):\n");
    /* stdout may be buffered while stderr is not; without the flush the warning could appear ahead
       of the line announcing it. */
    fflush(stdout);
    written = rix_util_set_dbus_parameter(
        AUDIO_BUS, "/com/zorv/AudioControl",
        g_variant_new("(ssv)", AUDIO_INTERFACE, "NbrOfSources", g_variant_new_int32(2)));
    printf("  %s\n", written ? "accepted" : "refused");
}
