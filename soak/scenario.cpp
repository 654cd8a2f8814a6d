// SPDX-License-Identifier: MIT
#include "scenario.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cert_set_control.h>

#include "audio_control.h"
#include "io_ports.h"
#include "lens_selection.h"
#include "parameters.h"
#include "properties.h"
#include "rixutil.h"
#include "storage.h"
#include "supported_ciphers.h"

namespace soak {

// These globals are filled on main's thread before the calling threads start, and are read without
// a lock; nothing may change them while those threads run.
std::vector<std::string> cipher_names;
std::string server_pem, server_base64;
WsConf *media_store = nullptr;

namespace {

// Returns a new heap string at each call, to be released with g_free.
char *produce_capabilities() { return g_strdup("<?xml version=\"1.0\"?><cap/>"); }

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

} // namespace

// main calls this twice: before the threads start, and after they and the armer are joined, so
// that the final healthy calls meet the starting values again.
void set_scenario(rixsim::Simulator &sim)
{
    // The reset has to come first, as everything below is set on top of it.
    sim.reset();
    rixsim::set_parameter(sim, kParameter, kParameterValue);
    rixsim::set_parameter(sim, kWritable, "0");
    rixsim::set_parameter(sim, "root.Recording.DefaultDiskId", kStorageId);
    rixsim::set_storage(sim, {kStorageId, kMountDir});
    rixsim::set_property(sim, kPropertyBus, kPropertyPath, kPropertyInterface, "Count", g_variant_new_int32(3));

    rixsim::IoPort input;
    input.index = kInput;
    input.direction = "input";
    input.trig = "closed";
    rixsim::set_io_port(sim, input);
    for (auto [index, mode] : {std::pair{kBistableRelay, "bistable"}, std::pair{kMonostableRelay, "monostable"}}) {
        // A new port for each pass, so no field carries over from the relay before. Relay 1 is
        // bistable with a delay of "5", relay 2 monostable with "1".
        rixsim::IoPort relay;
        relay.index = index;
        relay.direction = "output";
        relay.mode = mode;
        relay.delay_time = index == kBistableRelay ? "5" : "1";
        relay.active = "open";
        rixsim::set_io_port(sim, relay);
    }

    rixsim::set_parameter(sim, "root.Properties.Audio.Audio", "yes");
    rixsim::set_audio_sources(sim, {false, true});
    rixsim::install_lens_selection(sim, "false");
    // The count must agree with kPtzCameras. Image sources are numbered from 0, drivers and
    // support groups from 1. The two cameras differ on purpose in what they support, pan and tilt
    // against zoom, so an answer taken from the wrong one shows.
    const std::pair<const char *, const char *> ptz[] = {
        {"root.PTZ.NbrOfCameras", "2"},
        {"root.PTZ.ImageSource.I0.PTZEnabled", "true"},
        {"root.PTZ.ImageSource.I1.PTZEnabled", "false"},
        {"root.PTZ.PTZDriverStatuses.Driver1Status", "3"},
        {"root.PTZ.PTZDriverStatuses.Driver2Status", "3"},
        {"root.PTZ.Support.S1.AbsolutePan", "true"},
        {"root.PTZ.Support.S1.AbsoluteTilt", "true"},
        {"root.PTZ.Support.S2.AbsoluteZoom", "true"},
    };
    for (const auto &[name, value] : ptz)
        rixsim::set_parameter(sim, name, value);
}

// The certificate-set store below @root: the test certificates, and the set
// that the round trips read and write.
void fill_certificate_store(const std::string &root)
{
    namespace fs = std::filesystem;
    fs::create_directories(root + CERT_SET_CERTIFICATE_DIR);
    fs::create_directories(root + CERT_SET_SET_DIR);
    // copy_file throws if the source is missing or the target exists, so @root must be a fresh
    // directory, as main's temporary one is.
    for (const char *id : {"server", "root-ca"})
        fs::copy_file(std::string(RIXSOAK_CERTIFICATE_DIR) + "/" + id + ".pem",
                      root + CERT_SET_CERTIFICATE_DIR "/" + id + ".pem");
    // The stream is a temporary: the file is written out and closed at the end of this statement.
    // The ids in it are the names of the files copied above, without ".pem".
    std::ofstream(root + CERT_SET_SET_DIR "/" + kCertificateSet + ".set")
        << "[" CERT_SET_GROUP "]\n" CERT_SET_KEY_CERTIFICATES "=server;\n" CERT_SET_KEY_CA_CERTIFICATES "=root-ca;\n";

    server_pem = read_file(std::string(RIXSOAK_CERTIFICATE_DIR) + "/server.pem");
    std::istringstream lines(server_pem);
    for (std::string line; std::getline(lines, line);) {
        // Skips the BEGIN and END lines and joins the rest without line breaks: a body of "AAAA"
        // and "BB==" becomes "AAAABB==". The text is appended, so a second run would double it.
        if (line.rfind("-----", 0) != 0)
            server_base64 += line;
    }
    std::vector<std::string> supported = rixtest::supported_cipher_names();
    // at() throws on an empty list instead of reading past it. With a single supported cipher both
    // entries are the same name.
    cipher_names = {supported.at(0), supported.at(supported.size() - 1)};
}

// The media configuration, read by the store and by the file reader, and a
// library configuration without keys (a missing one is warned of at every
// probe).
void fill_media_configuration(const std::string &root)
{
    namespace fs = std::filesystem;
    const std::string media = root + "/etc/ws/onvif/media/media.conf";
    fs::create_directories(fs::path(media).parent_path());
    // The file is closed at the end of this statement, before ws_conf_open reads it. Profiles 0
    // and 1 share vsc0 and profile 2 has vsc1, so a search by that token has both a double and a
    // single match to find.
    std::ofstream(media) << "[WS.ONVIF.Media.VideoSource.0]\nToken=0\nSourceToken=0\n"
                            "[WS.ONVIF.Media.PTZ.0]\nToken=ptz0\nNodeToken=1\n"
                            "[WS.ONVIF.Media.PTZ.1]\nToken=ptz1\nNodeToken=2\n"
                            "[WS.ONVIF.Media.Profile.0]\nToken=profile_0\nVideoSourceConfigurationToken=vsc0\n"
                            "[WS.ONVIF.Media.Profile.1]\nToken=profile_1\nVideoSourceConfigurationToken=vsc0\n"
                            "[WS.ONVIF.Media.Profile.2]\nToken=profile_2\nVideoSourceConfigurationToken=vsc1\n";
    fs::create_directories(root + "/etc/sysconfig");
    // Opening the stream is enough to create the file, empty.
    std::ofstream(root + "/etc/sysconfig/librixutil.conf");
    // The result may be null; main checks it before it starts any thread, and closes the store
    // after they are joined.
    media_store = ws_conf_open(media.c_str(), nullptr);
}

void register_services(const std::string &root)
{
    // TRUE replaces a value inherited from the environment, so the soak's own directory wins.
    g_setenv("RIXUTIL_ROOT", root.c_str(), TRUE);
    for (int i = 0; i < kRegisteredServices; i++) {
        // The info below only borrows this string's pointer, and the string is gone at the end of
        // the pass.
        std::string namespace_uri = "urn:soak:" + std::to_string(i);
        RixServiceInfo info{const_cast<char *>(namespace_uri.c_str()), const_cast<char *>("http://quorb/x"),
                            const_cast<char *>("http://cam/onvif/x"),
                            reinterpret_cast<gpointer>(produce_capabilities), 1, i};
        rix_services_register_service(&info, ("soak" + std::to_string(i) + ".conf").c_str());
    }
}

void unregister_services()
{
    // The names must be built exactly as in register_services, "soak0.conf" to "soak2.conf", for
    // they are all that identifies a registration here.
    for (int i = 0; i < kRegisteredServices; i++)
        rix_services_unregister_service(("soak" + std::to_string(i) + ".conf").c_str());
}

} // namespace soak
