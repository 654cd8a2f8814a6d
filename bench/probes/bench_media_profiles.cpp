// SPDX-License-Identifier: MIT
/* The media profile tokens of a media configuration of 100 profiles, as a
 * vector and as one text, against one load of that file with GLib's key-file
 * parser. The parameter-file reader reads the file afresh for each profile's
 * token, so the figure to keep is about the number of profiles plus one. */
#include <benchmark/benchmark.h>

#include <string>

#include "file_root.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

constexpr int kProfiles = 100;

std::string media_config;

std::string media_config_contents()
{
    std::string contents;
    for (int i = 0; i < 4; i++)
        contents += "[WS.ONVIF.Media.VideoSource." + std::to_string(i) + "]\nToken=" + std::to_string(i) +
                    "\nSourceToken=0\n\n";
    for (int i = 0; i < kProfiles; i++) {
        contents += "[WS.ONVIF.Media.Profile." + std::to_string(i) + "]\nToken=profile_" + std::to_string(i) +
                    "\nName=Profile " + std::to_string(i) + "\nVideoSourceConfigurationToken=vsc_" +
                    std::to_string(i % 4) + "\nVideoEncoderConfigurationToken=h264_" + std::to_string(i) + "\n\n";
    }
    return contents;
}

void key_file_load(benchmark::State &state)
{
    for (auto _ : state) {
        GKeyFile *file = g_key_file_new();
        if (!g_key_file_load_from_file(file, media_config.c_str(), G_KEY_FILE_NONE, nullptr))
            state.SkipWithError("cannot load the media configuration");
        g_key_file_unref(file);
    }
}

void profile_names_strv(benchmark::State &state)
{
    for (auto _ : state) {
        char **names = nullptr;
        if (!rix_util_get_onvif_media_profiles_names_strv(&names, nullptr) || g_strv_length(names) != kProfiles) {
            state.SkipWithError("wrong profile tokens");
            g_strfreev(names);
            return;
        }
        g_strfreev(names);
    }
}

void profile_names_text(benchmark::State &state)
{
    for (auto _ : state) {
        char *names = nullptr;
        if (!rix_util_get_onvif_media_profiles_names(&names, nullptr)) {
            state.SkipWithError("no profile tokens");
            return;
        }
        g_free(names);
    }
}

BENCHMARK(key_file_load);
BENCHMARK(profile_names_strv);
BENCHMARK(profile_names_text);

} // namespace

int main(int argc, char **argv)
{
    rixbench::FileRoot root("etc/ws/onvif/media/media.conf", media_config_contents());
    if (!root.ok())
        return 2;
    media_config = root.file();
    return rixbench::run(argc, argv,
                               {{"100 profile tokens as a vector / one load of the file", "key_file_load",
                                 "profile_names_strv", 0},
                                {"100 profile tokens as one text / one load of the file", "key_file_load",
                                 "profile_names_text", 0}});
}
