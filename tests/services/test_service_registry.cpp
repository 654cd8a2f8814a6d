// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "service_record.h"
#include "temp_root.h"

using rixtest::LogCapture;
using rixtest::warning;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

// Ends in a slash so that a file name can be appended directly. Its length also enters the path
// limit computed in the overlong name test.
constexpr char kDirectory[] = "/var/run/rix/services/";

// A file that cannot be opened reads as an empty text.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a listing returned, by namespace; owns and frees the records.
struct Listed {
    std::string quorb_xaddr, onvif_xaddr;
    // Kept apart from the text, because a producer may return an empty text, which is not the same
    // as having no capabilities.
    bool has_capabilities;
    std::string capabilities;
    int ver_major, ver_minor;
};

std::map<std::string, Listed> list_services(gboolean with_capabilities)
{
    // The array holds bare pointers and has no clear function, so freeing it does not free the
    // records; the loop does that one by one.
    GArray *array = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(array, with_capabilities);
    std::map<std::string, Listed> listed;
    for (guint i = 0; i < array->len; i++) {
        RixServiceInfo *info = g_array_index(array, RixServiceInfo *, i);
        auto *capabilities = static_cast<char *>(info->capabilities);
        // The strings are copied into the entry before the record that owns them is freed.
        Listed entry{info->quorb_xaddr, info->onvif_xaddr, capabilities != nullptr,
                     capabilities ? capabilities : "", info->ver_major, info->ver_minor};
        // Two records with one namespace would hide each other in the map, so a duplicate fails
        // the test.
        EXPECT_TRUE(listed.emplace(info->namespace_uri, entry).second) << info->namespace_uri;
        rixtest::free_service_record(info);
    }
    g_array_free(array, TRUE);
    return listed;
}

// The directory yields its entries in no set order: compare messages as sets.
Messages sorted(Messages messages)
{
    std::sort(messages.begin(), messages.end(),
              [](const auto &a, const auto &b) { return a.text < b.text; });
    return messages;
}

// The record borrows namespace_uri, so the caller's string must live as long as the record is
// used. The two addresses are static for the same reason. The producer travels as an untyped
// pointer in the capabilities field, which in a listed record holds a text instead.
RixServiceInfo service(const char *namespace_uri, RixCapabilityProducer producer = nullptr)
{
    static char quorb[] = "http://quorb/onvif/services";
    static char onvif[] = "http://192.168.0.90/onvif/services";
    return RixServiceInfo{const_cast<char *>(namespace_uri), quorb, onvif,
                          reinterpret_cast<gpointer>(producer), 2, 60};
}

char *produce_first() { return g_strdup("<first/>"); }
char *produce_second() { return g_strdup("<second/>"); }

class ServiceRegistry : public rixtest::TempRootTest {
protected:
    std::string path(const std::string &name) const { return root_ / (kDirectory + name); }
    void write(const std::string &name, const std::string &contents) const
    {
        root_.write_file(kDirectory + name, contents);
    }
    void TearDown() override
    {
        // Taken before the cleanup, so that warnings from the cleanup itself are not blamed on the
        // test; those are discarded below.
        Messages untaken = LogCapture::take();
        // Producers are process-wide: leave none to the next test.
        std::error_code ignored;
        // The error code form yields an empty loop when the directory was never made, where the
        // plain form would throw.
        for (const auto &entry : std::filesystem::directory_iterator(root_ / kDirectory, ignored))
            rix_services_unregister_service(entry.path().filename().c_str());
        LogCapture::discard();
        EXPECT_EQ(untaken, Messages{});
    }
};

TEST_F(ServiceRegistry, FileIsTheKeyFileThatGlibWrites)
{
    // The namespace holds the characters that a key file treats specially. GLib writes a leading
    // space as \s and escapes backslash, newline and carriage return, but leaves a tab inside the
    // text as it is. The versions cover a negative number and the largest 32-bit int.
    RixServiceInfo info{const_cast<char *>(" urn:a\\b\nc\rd\te"), const_cast<char *>("http://quorb/x"),
                        const_cast<char *>("http://cam/onvif/device_service"), nullptr, -3, 2147483647};
    // With a usual umask of 022, directories requested as 0777 would also end up as 0755. Clearing
    // it shows the mode that was really asked for. The umask belongs to the whole process, so it
    // is put back at once.
    mode_t umask_before = umask(0);
    rix_services_register_service(&info, "device.conf");
    umask(umask_before);

    EXPECT_EQ(read_file(path("device.conf")),
              "[SERVICE]\n"
              "NAMESPACE=\\surn:a\\\\b\\nc\\rd\te\n"
              "QUORB_XADDR=http://quorb/x\n"
              "ONVIF_XADDR=http://cam/onvif/device_service\n"
              "VER_MAJOR=-3\n"
              "VER_MINOR=2147483647\n");
    // Every directory it had to make is writable by its owner only.
    for (const char *directory : {"/var", "/var/run", "/var/run/rix", "/var/run/rix/services"}) {
        struct stat status {};
        ASSERT_EQ(stat((root_ / directory).c_str(), &status), 0) << directory;
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky.
        EXPECT_EQ(status.st_mode & 07777, 0755u) << directory;
    }

    auto listed = list_services(TRUE);
    // Asserted first, because the index operator below would add a blank entry for a missing key.
    ASSERT_EQ(listed.count(info.namespace_uri), 1u);
    const Listed &entry = listed[info.namespace_uri];
    EXPECT_EQ(entry.quorb_xaddr, info.quorb_xaddr);
    EXPECT_EQ(entry.onvif_xaddr, info.onvif_xaddr);
    EXPECT_FALSE(entry.has_capabilities);
    EXPECT_EQ(entry.ver_major, -3);
    EXPECT_EQ(entry.ver_minor, 2147483647);
}

TEST_F(ServiceRegistry, RegisteringAgainReplacesTheWholeFile)
{
    RixServiceInfo first = service("urn:first");
    rix_services_register_service(&first, "media.conf");
    std::ifstream reader(path("media.conf"));  // a reader that opened the old file
    RixServiceInfo second = service("urn:second");
    rix_services_register_service(&second, "media.conf");

    // The open stream stays tied to the file it opened. If the second registration had truncated
    // and rewritten that file, this read would not find the first namespace.
    std::stringstream seen;
    seen << reader.rdbuf();
    EXPECT_NE(seen.str().find("NAMESPACE=urn:first\n"), std::string::npos) << "the old file is not rewritten";
    EXPECT_NE(read_file(path("media.conf")).find("NAMESPACE=urn:second\n"), std::string::npos);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(root_ / kDirectory))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"media.conf"}) << "no temporary file is left";
}

TEST_F(ServiceRegistry, IncompleteRecordWritesAndStoresNothing)
{
    char text[] = "http://x";
    // Each record lacks one of the three required texts.
    for (RixServiceInfo info : {RixServiceInfo{nullptr, text, text, nullptr, 1, 0},
                                RixServiceInfo{text, nullptr, text, nullptr, 1, 0},
                                RixServiceInfo{text, text, nullptr, nullptr, 1, 0}}) {
        // All of them carry a producer, so that a producer stored in spite of the refusal would
        // show up in the listing below.
        info.capabilities = reinterpret_cast<gpointer>(produce_first);
        rix_services_register_service(&info, "x.conf");
    }
    RixServiceInfo complete = service(text, produce_first);
    rix_services_register_service(&complete, nullptr);
    rix_services_register_service(nullptr, "x.conf");
    // The arguments are checked before the directory is made, so not even that exists.
    EXPECT_FALSE(std::filesystem::exists(root_ / kDirectory));

    // The same namespace is now registered without a producer. Finding no capabilities proves that
    // none of the refused calls left produce_first behind.
    complete.capabilities = nullptr;
    rix_services_register_service(&complete, "x.conf");
    EXPECT_FALSE(list_services(TRUE).at(text).has_capabilities);
    // Incomplete records are refused without a message.
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(ServiceRegistry, ListingReadsConfFilesAndSkipsBadOnes)
{
    const std::string good =
        "[SERVICE]\nNAMESPACE=urn:%s\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=1\nVER_MINOR=2\n";
    auto good_file = [&](const std::string &name) {
        std::string text = good;
        return text.replace(text.find("%s"), 2, name);
    };
    write("a.conf", good_file("a"));
    write(".conf", good_file("dot"));
    write("b.conf.bak", good_file("bak"));
    write("c.CONF", good_file("upper"));
    write("README", "not a registry file");
    write("empty.conf", "");
    write("garbage.conf", "garbage");
    write("nogroup.conf", "[OTHER]\nNAMESPACE=urn:other\n");
    write("noonvif.conf", "[SERVICE]\nNAMESPACE=urn:n\nQUORB_XADDR=q\n");
    write("nominor.conf", "[SERVICE]\nNAMESPACE=urn:m\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=1\n");
    write("two.conf", "[SERVICE]\nNAMESPACE=urn:t\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=two\nVER_MINOR=0\n");
    std::filesystem::create_directory(path("directory.conf"));

    auto listed = list_services(FALSE);
    std::vector<std::string> namespaces;
    for (const auto &entry : listed)
        namespaces.push_back(entry.first);
    EXPECT_EQ(namespaces, (std::vector<std::string>{"urn:a", "urn:dot"}));
    EXPECT_EQ(listed.at("urn:a").quorb_xaddr, "q");
    EXPECT_EQ(listed.at("urn:a").onvif_xaddr, "o");
    EXPECT_EQ(listed.at("urn:a").ver_major, 1);
    EXPECT_EQ(listed.at("urn:a").ver_minor, 2);

    const std::string err = "rix_services_get_service: err -- ";
    EXPECT_EQ(sorted(LogCapture::take()),
              sorted({warning(err + "File “" + path("directory.conf") + "” is not a regular file"),
                      warning(err + "no data size in " + path("empty.conf")),
                      warning(err + "Key file contains line “garbage” which is not a key-value pair, group, or comment"),
                      warning(err + "Key file does not have group “SERVICE”"),
                      warning(err + "Key file does not have key “ONVIF_XADDR” in group “SERVICE”"),
                      warning(err + "Key file does not have key “VER_MINOR” in group “SERVICE”"),
                      warning(err + "Key file contains key “VER_MAJOR” in group “SERVICE” which has a value that "
                                    "cannot be interpreted.")}));
}

// Entries that are no regular file, or far too large, must neither block nor
// be read whole: a FIFO has no writer, /dev/zero never ends.
TEST_F(ServiceRegistry, EntriesThatAreNoRegularFilesAreSkippedAtOnce)
{
    write("a.conf", "[SERVICE]\nNAMESPACE=urn:a\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=1\nVER_MINOR=2\n");
    ASSERT_EQ(mkfifo(path("fifo.conf").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("zero.conf"));
    write("big.conf", "[SERVICE]\n" + std::string(1024 * 1024, '#'));

    EXPECT_EQ(list_services(FALSE).size(), 1u);
    const std::string err = "rix_services_get_service: err -- File “";
    EXPECT_EQ(sorted(LogCapture::take()),
              sorted({warning(err + path("fifo.conf") + "” is not a regular file"),
                      warning(err + path("zero.conf") + "” is not a regular file"),
                      warning(err + path("big.conf") + "” is larger than 1048576 bytes")}));

    // Unregistering removes them without reading them.
    for (const char *name : {"fifo.conf", "zero.conf"}) {
        rix_services_unregister_service(name);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path(name)))) << name;
    }
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(ServiceRegistry, MissingDirectoryListsNothing)
{
    // Nothing was registered in this test, so the directory does not exist yet.
    EXPECT_TRUE(list_services(TRUE).empty());
    EXPECT_EQ(LogCapture::take(),
              Messages{warning("rix_services_get_service: err -- Error opening directory “" + (root_ / kDirectory) +
                               "”: No such file or directory")});
}

// Producer texts and the capability texts that the listing makes of them.
struct CapabilityCase {
    const char *produced; // NULL: the producer returns NULL
    const char *listed;   // NULL: no capability text
};
// The declaration is removed only when at most two spaces stand before it, and those spaces go
// with it: one or two are cut, three leave the text untouched. Whatever follows the closing mark
// stays, such as the newline in the first case. A declaration without an end, or one further into
// the text, is left alone.
constexpr CapabilityCase kCapabilityCases[] = {
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tds:Capabilities/>", "\n<tds:Capabilities/>"},
    {" <?xml version=\"1.0\"?><a/>", "<a/>"},
    {"  <?xml?><b/>", "<b/>"},
    {"   <?xml?><c/>", "   <?xml?><c/>"},
    {"<?xml without its end <d/>", "<?xml without its end <d/>"},
    {"<e/><?xml?>", "<e/><?xml?>"},
    {"", ""},
    {nullptr, nullptr},
};
int producer_calls = 0;

// A producer takes no arguments and so cannot be told which case it serves. The index is a
// template parameter instead, which gives each case a function of its own.
template <size_t I>
char *produce_case()
{
    producer_calls++;
    // g_strdup returns NULL for NULL, which covers the last case.
    return g_strdup(kCapabilityCases[I].produced);
}

// The fold over the comma operator calls the lambda once for each index, in order: index 0
// registers urn:case:0 in case0.conf, and so on up to 7.
template <size_t... I>
void register_capability_cases(std::index_sequence<I...>)
{
    (..., [] {
        std::string namespace_uri = "urn:case:" + std::to_string(I);
        RixServiceInfo info = service(namespace_uri.c_str(), produce_case<I>);
        rix_services_register_service(&info, ("case" + std::to_string(I) + ".conf").c_str());
    }());
}

TEST_F(ServiceRegistry, CapabilitiesComeFromTheProducerWithoutDeclaration)
{
    constexpr size_t count = std::size(kCapabilityCases);
    register_capability_cases(std::make_index_sequence<count>());

    // A listing that does not ask for capabilities must not run the producers at all.
    producer_calls = 0;
    for (const auto &entry : list_services(FALSE))
        EXPECT_FALSE(entry.second.has_capabilities) << entry.first;
    EXPECT_EQ(producer_calls, 0);

    auto listed = list_services(TRUE);
    ASSERT_EQ(listed.size(), count);
    // One call for each service: a listing runs no producer twice.
    EXPECT_EQ(producer_calls, static_cast<int>(count));
    for (size_t i = 0; i < count; i++) {
        const Listed &entry = listed.at("urn:case:" + std::to_string(i));
        const char *expected = kCapabilityCases[i].listed;
        EXPECT_EQ(entry.has_capabilities, expected != nullptr) << i;
        EXPECT_EQ(entry.capabilities, expected ? expected : "") << i;
    }
}

TEST_F(ServiceRegistry, ProducerIsReplacedKeptAndDropped)
{
    RixServiceInfo info = service("urn:events", produce_first);
    rix_services_register_service(&info, "events.conf");
    info.capabilities = reinterpret_cast<gpointer>(produce_second);
    rix_services_register_service(&info, "events.conf");
    // The later producer for the same namespace wins.
    EXPECT_EQ(list_services(TRUE).at("urn:events").capabilities, "<second/>");

    // A record without a producer leaves the namespace's producer in place.
    info.capabilities = nullptr;
    rix_services_register_service(&info, "events.conf");
    EXPECT_EQ(list_services(TRUE).at("urn:events").capabilities, "<second/>");

    rix_services_unregister_service("events.conf");
    EXPECT_FALSE(std::filesystem::exists(path("events.conf")));
    // Registered again without a producer, as above, but this time none is found: unregistering
    // dropped it along with the file.
    rix_services_register_service(&info, "events.conf");
    EXPECT_FALSE(list_services(TRUE).at("urn:events").has_capabilities);
}

TEST_F(ServiceRegistry, ProducerStaysWhenTheFileCannotBeWritten)
{
    // A file where the directory should be: the directory cannot be made.
    root_.write_file("/var/run/rix/services", "");
    RixServiceInfo info = service("urn:ptz", produce_first);
    rix_services_register_service(&info, "ptz.conf");
    // The producer is stored although this call fails; only the file is missing.
    EXPECT_EQ(LogCapture::take(), Messages{warning("rix_services_register_service: mkdir failed -- -1")});

    // A directory where the file should be: the file cannot be written.
    std::filesystem::remove(root_ / "/var/run/rix/services");
    std::filesystem::create_directories(path("ptz.conf"));
    rix_services_register_service(&info, "ptz.conf");
    Messages logged = LogCapture::take();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, G_LOG_LEVEL_WARNING);
    // Only the start of the message is compared; the rest is left open.
    EXPECT_EQ(logged[0].text.rfind("rix_services_register_service: file_err -- ", 0), 0u) << logged[0].text;
    std::filesystem::remove(path("ptz.conf"));

    // Written by hand in place of the file that could not be registered. The listing finds the
    // producer by namespace, so it does not matter who wrote the file.
    write("ptz.conf", "[SERVICE]\nNAMESPACE=urn:ptz\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=1\nVER_MINOR=0\n");
    EXPECT_EQ(list_services(TRUE).at("urn:ptz").capabilities, "<first/>");
}

TEST_F(ServiceRegistry, UnregisteringAMissingFileIsLogged)
{
    // A null name is ignored without a message; only the absent file is logged.
    rix_services_unregister_service(nullptr);
    rix_services_unregister_service("absent.conf");
    EXPECT_EQ(LogCapture::take(),
              Messages{warning("rix_services_unregister_service: failed to remove -- " + path("absent.conf"))});
}

// The registry path was formed in 256 bytes: a longer name named another
// file, the one its first 255 characters of path name.
TEST_F(ServiceRegistry, OverlongNameIsRefusedByEveryOperation)
{
    // The directory takes 22 characters, which leaves 233 for the name. The first name has 228 + 5
    // = 233 and just fits; the second has 229 + 5 = 234, one too many. The temporary root is not
    // counted.
    const size_t longest = 255 - std::strlen(kDirectory);
    const std::string fits = std::string(longest - 5, 'f') + ".conf";
    const std::string overlong = std::string(longest - 4, 'o') + ".conf";
    // The name that a path cut at 255 characters would reach. It ends in .con, so the listing
    // passes over it.
    const std::string cut = overlong.substr(0, longest);
    const std::string bystander = "[SERVICE]\nNAMESPACE=urn:bystander\n";
    write(cut, bystander);

    RixServiceInfo info = service("urn:long", produce_first);
    rix_services_register_service(&info, fits.c_str());
    rix_services_register_service(&info, overlong.c_str());
    EXPECT_EQ(LogCapture::take(), Messages{warning("rix_services_register_service: file_err -- " + path(overlong) +
                                                   ": File name too long")});
    EXPECT_TRUE(std::filesystem::exists(path(fits)));
    EXPECT_FALSE(std::filesystem::exists(path(overlong)));
    EXPECT_EQ(read_file(path(cut)), bystander);

    // The file system itself accepts this name, so the file can be planted; it is the registry
    // that refuses to read it.
    write(overlong, "[SERVICE]\nNAMESPACE=urn:planted\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=1\nVER_MINOR=0\n");
    auto listed = list_services(TRUE);
    // Only the name that fits is listed, neither the planted file nor the bystander.
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at("urn:long").capabilities, "<first/>");
    EXPECT_EQ(LogCapture::take(),
              Messages{warning("rix_services_get_service: err -- " + path(overlong) + ": File name too long")});

    rix_services_unregister_service(overlong.c_str());
    EXPECT_EQ(LogCapture::take(),
              Messages{warning("rix_services_unregister_service: failed to remove -- " + path(overlong))});
    // Neither the overlong file nor the one at the cut name was removed.
    EXPECT_TRUE(std::filesystem::exists(path(overlong)));
    EXPECT_EQ(read_file(path(cut)), bystander);
}

// A registry name is a file name in the directory: one that would reach
// another directory neither writes nor removes anything.
TEST_F(ServiceRegistry, NameThatIsNoPlainFileNameIsRefused)
{
    const std::string victim = "/var/run/rix/victim.conf";
    const std::string victim_text = "[SERVICE]\nNAMESPACE=urn:victim\n";
    // One level above the registry directory, where ../victim.conf leads. The file below it in sub
    // is there for the names that lead downwards.
    root_.write_file(victim, victim_text);
    write("sub/inner.conf", victim_text);

    for (std::string name : {"../victim.conf", "../../rix/victim.conf", "sub/inner.conf", "../escaped.conf",
                             "/abs.conf", ".", "..", "sub/"}) {
        SCOPED_TRACE(name);
        // Every attempt brings a producer, which the check after the loop looks for.
        RixServiceInfo info = service("urn:escape", produce_first);
        rix_services_register_service(&info, name.c_str());
        EXPECT_EQ(LogCapture::take(), Messages{warning("rix_services_register_service: file_err -- " + path(name) +
                                                       ": Invalid argument")});
        rix_services_unregister_service(name.c_str());
        EXPECT_EQ(LogCapture::take(),
                  Messages{warning("rix_services_unregister_service: failed to remove -- " + path(name))});
    }
    EXPECT_EQ(read_file(root_ / victim), victim_text);
    EXPECT_EQ(read_file(path("sub/inner.conf")), victim_text);
    EXPECT_FALSE(std::filesystem::exists(root_ / "/var/run/rix/escaped.conf"));

    // No producer was stored for the refused names.
    write("escape.conf", "[SERVICE]\nNAMESPACE=urn:escape\nQUORB_XADDR=q\nONVIF_XADDR=o\nVER_MAJOR=1\nVER_MINOR=0\n");
    EXPECT_FALSE(list_services(TRUE).at("urn:escape").has_capabilities);

    // A name with dots that is a plain file name is one.
    RixServiceInfo info = service("urn:dots");
    // It begins with two dots but has no slash and is neither . nor .. itself, so it stays inside
    // the directory.
    rix_services_register_service(&info, "...conf");
    EXPECT_TRUE(std::filesystem::exists(path("...conf")));
}

// Request threads list services while a module comes and goes.
TEST_F(ServiceRegistry, ListingRunsWhileServicesComeAndGo)
{
    // These services stay registered throughout, so every listing must show all five with their
    // texts, whatever happens to the moving one.
    for (int i = 0; i < 5; i++) {
        std::string namespace_uri = "urn:stable:" + std::to_string(i);
        RixServiceInfo info = service(namespace_uri.c_str(), produce_first);
        rix_services_register_service(&info, ("stable" + std::to_string(i) + ".conf").c_str());
    }
    std::thread module([] {
        RixServiceInfo info = service("urn:moving", produce_second);
        for (int i = 0; i < 100; i++) {
            rix_services_register_service(&info, "moving.conf");
            rix_services_unregister_service("moving.conf");
        }
    });
    std::vector<std::thread> requests;
    for (int t = 0; t < 4; t++) {
        requests.emplace_back([] {
            for (int i = 0; i < 25; i++) {
                auto listed = list_services(TRUE);
                for (int s = 0; s < 5; s++)
                    EXPECT_EQ(listed.at("urn:stable:" + std::to_string(s)).capabilities, "<first/>");
                auto moving = listed.find("urn:moving");
                // The file and the producer are separate, so a listing may miss the moving service
                // or see it without capabilities. Only a text that is present can be checked.
                if (moving != listed.end() && moving->second.has_capabilities) {
                    EXPECT_EQ(moving->second.capabilities, "<second/>");
                }
            }
        });
    }
    module.join();
    // All threads have ended before the log is read, so no late message can escape the check.
    for (std::thread &request : requests)
        request.join();
    // A file deleted between the directory read and the file read.
    for (const auto &message : LogCapture::take())
        EXPECT_NE(message.text.find("moving.conf"), std::string::npos) << message;
}

} // namespace
