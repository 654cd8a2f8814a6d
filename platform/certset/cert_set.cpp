// SPDX-License-Identifier: MIT
/* Certificate-set store stand-in: certificates are PEM files and sets are key
 * files below $RIXUTIL_ROOT, classified and parsed with OpenSSL and GLib; a
 * set is written by replacing its file atomically. A test control makes
 * calls fail and records them. */
#include "cert_set.h"
#include "cert_set_control.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "cert_util.h"

// Keeps certificate sets as in-memory objects over key files, and lets a test force calls to fail
// and see which were made. A set read from disk is handed out as a store-owned handle or
// duplicated into a caller-owned copy, changed in memory, then written back if the file still
// matches the earlier copy. Public calls that can fail ask for a forced code first, then check
// their arguments and that the store is open, and record their outcome last. One mutex guards the
// shared counters, handles, records and list contents; a second one spans the file check and
// replacement.
struct CertSet {
    std::string name;
    std::vector<std::string> certificates;
    std::vector<std::string> ca_certificates;
    // Tells caller-owned copies from store-owned handles, so that freeing a handle by mistake does
    // nothing.
    bool is_copy = false;
};

namespace {

constexpr std::size_t max_records = 1024;
// Relies on CERT_SET_CALL_GET_CA being the last enumerator: 11 + 1 = 12 slots. A call added after
// it must be named here, or its index would fall outside forced_codes.
constexpr int call_kinds = CERT_SET_CALL_GET_CA + 1;

// Not recursive: record, forced_code and is_open lock it themselves, so they must not be called
// while it is held. Where both mutexes are needed, write_mutex is taken first.
std::mutex state_mutex;
int open_count;
std::vector<std::unique_ptr<CertSet>> handles; // released when the store closes
int live_copies;
std::array<int, call_kinds> forced_codes;
std::vector<CertSetCallRecord> records;
std::size_t record_count; // all calls since the last take; only max_records kept

// Serialises the check and the replacement of a set file.
std::mutex write_mutex;

// Cuts by bytes to fit and always terminates. The size must be at least 1, since size - 1 would
// wrap at 0.
void copy_text(char *to, std::size_t size, const std::string &text)
{
    std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

void record(CertSetCall call, const char *subject, int result, const std::string &ids = {})
{
    std::lock_guard<std::mutex> lock(state_mutex);
    // The counter goes on rising after the limit: with 1030 calls, 1024 records are kept but the
    // count reads 1030.
    if (record_count++ >= max_records)
        return;
    CertSetCallRecord r{};
    r.call = call;
    copy_text(r.subject, sizeof r.subject, subject ? subject : "");
    copy_text(r.ids, sizeof r.ids, ids);
    r.result = result;
    r.thread = gettid();
    records.push_back(r);
}

int forced_code(CertSetCall call)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return forced_codes[call];
}

bool is_open()
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return open_count > 0;
}

// Only a plain file name can name a file of the store.
bool is_plain_name(const char *name)
{
    // Refusing a slash and a leading dot rules out "..", so a name cannot lead out of the store's
    // directory. The null test comes first because the later ones read the string.
    return name && *name && *name != '.' && !std::strchr(name, '/') && g_utf8_validate(name, -1, nullptr);
}

std::string store_path(const char *dir, const std::string &file = {})
{
    const char *root = g_getenv("RIXUTIL_ROOT");
    // GLib collapses the separators where elements meet, so a root of "/" and a dir that starts
    // with "/" join with a single one. An empty file adds nothing, which yields the directory
    // itself.
    gchar *path = g_build_filename(root && *root ? root : "/", dir, file.c_str(), nullptr);
    std::string result(path);
    g_free(path);
    return result;
}

std::string set_path(const std::string &name) { return store_path(CERT_SET_SET_DIR, name + ".set"); }

// Bit flags: a certificate of both kinds is 3, and callers test with &.
enum Kind { NOT_A_CERTIFICATE = 0, CLIENT_SERVER = 1, CA = 2 };

int certificate_kinds(const char *id)
{
    if (!is_plain_name(id))
        return NOT_A_CERTIFICATE;
    BIO *file = BIO_new_file(store_path(CERT_SET_CERTIFICATE_DIR, std::string(id) + ".pem").c_str(), "r");
    X509 *certificate = file ? PEM_read_bio_X509(file, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(file);
    if (!certificate) {
        // A missing or unreadable file only means "no such certificate": the
        // caller's thread keeps no OpenSSL errors from it.
        ERR_clear_error();
        return NOT_A_CERTIFICATE;
    }
    uint32_t flags = X509_get_extension_flags(certificate);
    uint32_t usage = X509_get_extended_key_usage(certificate);
    X509_free(certificate);
    bool ca = flags & EXFLAG_CA;
    // The flag must be tested first: OpenSSL reports all usage bits set when the extension is
    // absent, so every plain CA would otherwise look like a TLS certificate.
    bool tls = (flags & EXFLAG_XKUSAGE) && (usage & (XKU_SSL_SERVER | XKU_SSL_CLIENT));
    // A non-CA gives 1 whatever its usage, a CA without TLS usage gives 2, and a CA that names
    // server or client authentication gives 3.
    return (ca ? CA : 0) | (!ca || tls ? CLIENT_SERVER : 0);
}

// Only ever lowers *ok, so one flag can be shared by several reads.
std::vector<std::string> read_list(GKeyFile *file, const char *key, bool *ok)
{
    GError *error = nullptr;
    gchar **ids = g_key_file_get_string_list(file, CERT_SET_GROUP, key, nullptr, &error);
    std::vector<std::string> list;
    if (error) {
        // An absent key or group counts as an empty list; any other error makes the whole set
        // unreadable.
        if (!g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND) &&
            !g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND))
            *ok = false;
        g_error_free(error);
        return list;
    }
    for (gchar **id = ids; *id; ++id)
        list.emplace_back(*id);
    g_strfreev(ids);
    return list;
}

// Reads the set file of @name into @set; false when there is none or it
// cannot be read.
bool read_set(const std::string &name, CertSet &set)
{
    GKeyFile *file = g_key_file_new();
    bool ok = g_key_file_load_from_file(file, set_path(name).c_str(), G_KEY_FILE_NONE, nullptr);
    if (ok) {
        set.name = name;
        set.certificates = read_list(file, CERT_SET_KEY_CERTIFICATES, &ok);
        set.ca_certificates = read_list(file, CERT_SET_KEY_CA_CERTIFICATES, &ok);
    }
    g_key_file_unref(file);
    return ok;
}

// The pointers borrow from the strings in ids, which must stay unchanged until GLib has copied
// them.
void set_list(GKeyFile *file, const char *key, const std::vector<std::string> &ids)
{
    std::vector<const char *> texts;
    for (const std::string &id : ids)
        texts.push_back(id.c_str());
    g_key_file_set_string_list(file, CERT_SET_GROUP, key, texts.data(), texts.size());
}

// Builds the key file from scratch, so anything else the old file held, such as comments or extra
// keys, is dropped.
bool write_set(const CertSet &set)
{
    GKeyFile *file = g_key_file_new();
    set_list(file, CERT_SET_KEY_CERTIFICATES, set.certificates);
    set_list(file, CERT_SET_KEY_CA_CERTIFICATES, set.ca_certificates);
    gsize length = 0;
    gchar *data = g_key_file_to_data(file, &length, nullptr);
    g_key_file_unref(file);
    // Consistent mode writes a temporary file and renames it over the old one. Lookups read
    // without write_mutex and so see either the old or the new content, never a half-written file.
    bool ok = g_file_set_contents_full(set_path(set.name).c_str(), data, length,
                                       static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                          G_FILE_SET_CONTENTS_DURABLE),
                                       0644, nullptr);
    g_free(data);
    return ok;
}

std::string joined(char **ids)
{
    std::string text;
    for (char **id = ids; id && *id; ++id)
        text += (id == ids ? "" : ",") + std::string(*id);
    return text;
}

// All or nothing: the first ID of the wrong kind ends the loop and the set keeps its old list.
// Order and duplicates are kept, and an empty array clears the list.
int insert(CertSetCall call, CertSet *set, char **ids, Kind kind,
           std::vector<std::string> CertSet::*list)
{
    int result = forced_code(call);
    if (result == 0) {
        if (!set || !ids)
            result = CERT_UTIL_ERROR_INVALID_ARGUMENT;
        else if (!is_open())
            result = CERT_UTIL_ERROR_NOT_OPEN;
    }
    std::vector<std::string> accepted;
    for (char **id = ids; result == 0 && *id; ++id) {
        if (certificate_kinds(*id) & kind)
            accepted.emplace_back(*id);
        else
            result = CERT_UTIL_ERROR_UNKNOWN_CERTIFICATE;
    }
    if (result == 0) {
        // Certificates are read from disk before this lock is taken, so other calls wait only for
        // the move.
        std::lock_guard<std::mutex> lock(state_mutex);
        set->*list = std::move(accepted);
    }
    record(call, set ? set->name.c_str() : nullptr, result, joined(ids));
    return result;
}

char **get_list(CertSetCall call, CertSet *set, std::vector<std::string> CertSet::*list)
{
    char **ids = nullptr;
    if (set && forced_code(call) == 0 && is_open()) {
        std::lock_guard<std::mutex> lock(state_mutex);
        const std::vector<std::string> &source = set->*list;
        // The extra zeroed slot is the terminator. An empty list thus gives a non-null array
        // holding just NULL, recorded as 1.
        ids = g_new0(char *, source.size() + 1);
        for (std::size_t i = 0; i < source.size(); ++i)
            ids[i] = g_strdup(source[i].c_str());
    }
    record(call, set ? set->name.c_str() : nullptr, ids != nullptr);
    return ids;
}

int is_kind(CertSetCall call, const char *id, Kind kind)
{
    int result = forced_code(call) == 0 && is_open() && (certificate_kinds(id) & kind) ? 1 : 0;
    record(call, id, result);
    return result;
}

} // namespace

extern "C" {

int cert_set_init(void)
{
    int result = forced_code(CERT_SET_CALL_INIT);
    if (result == 0 && !g_file_test(store_path(CERT_SET_STORE_DIR).c_str(), G_FILE_TEST_IS_DIR))
        result = CERT_UTIL_ERROR_NO_STORE;
    if (result == 0) {
        std::lock_guard<std::mutex> lock(state_mutex);
        open_count++;
    }
    record(CERT_SET_CALL_INIT, nullptr, result);
    return result;
}

void cert_set_release(void)
{
    // Takes over the handles under the lock but destroys them when the function returns, after the
    // lock is gone. A surplus release changes no count, and copies are not affected because they
    // are not in handles.
    std::vector<std::unique_ptr<CertSet>> released;
    {
        std::lock_guard<std::mutex> lock(state_mutex);
        if (open_count > 0 && --open_count == 0)
            released.swap(handles);
    }
    record(CERT_SET_CALL_RELEASE, nullptr, 0);
}

// Each lookup reads the file again and makes a separate handle, so two lookups of one name do not
// see each other's insertions.
CertSet *cert_set_lookup(const char *name)
{
    CertSet *handle = nullptr;
    if (forced_code(CERT_SET_CALL_LOOKUP) == 0 && is_plain_name(name) && is_open()) {
        auto set = std::make_unique<CertSet>();
        if (read_set(name, *set)) {
            std::lock_guard<std::mutex> lock(state_mutex);
            // The raw pointer stays valid as handles grows, because the vector moves only the
            // owning pointers.
            handle = set.get();
            handles.push_back(std::move(set));
        }
    }
    record(CERT_SET_CALL_LOOKUP, name, handle != nullptr);
    return handle;
}

CertSet *cert_set_copy_set(CertSet *set)
{
    CertSet *copy = nullptr;
    if (set && forced_code(CERT_SET_CALL_COPY_SET) == 0 && is_open()) {
        // Held while copying, since an insertion on another thread may be replacing a list.
        std::lock_guard<std::mutex> lock(state_mutex);
        copy = new CertSet(*set);
        copy->is_copy = true;
        live_copies++;
    }
    record(CERT_SET_CALL_COPY_SET, set ? set->name.c_str() : nullptr, copy != nullptr);
    return copy;
}

void cert_set_free_set(CertSet *copy)
{
    // Recorded before the delete, because the subject is read from the copy itself.
    record(CERT_SET_CALL_FREE_SET, copy ? copy->name.c_str() : nullptr, 0);
    if (!copy || !copy->is_copy)
        return;
    {
        std::lock_guard<std::mutex> lock(state_mutex);
        live_copies--;
    }
    delete copy;
}

int cert_set_is_cert(const char *id) { return is_kind(CERT_SET_CALL_IS_CERT, id, CLIENT_SERVER); }

int cert_set_is_ca(const char *id) { return is_kind(CERT_SET_CALL_IS_CA, id, CA); }

int cert_set_insert_cert(CertSet *set, char **ids)
{
    return insert(CERT_SET_CALL_INSERT_CERT, set, ids, CLIENT_SERVER, &CertSet::certificates);
}

int cert_set_insert_ca(CertSet *set, char **ids)
{
    return insert(CERT_SET_CALL_INSERT_CA, set, ids, CA, &CertSet::ca_certificates);
}

// Compares the file with before, then replaces it with set. If before holds [a] and set holds [b],
// a file with [a] becomes [b], while one with [c] gives a conflict. The comparison minds order, so
// [a, b] and [b, a] differ. After a write that changed the lists, a further one needs a fresh
// before. On failure *status is left untouched.
int cert_set_write(CertSet *before, CertSet *set, int *status)
{
    int result = forced_code(CERT_SET_CALL_WRITE);
    if (result == 0) {
        if (!before || !set || !status)
            result = CERT_UTIL_ERROR_INVALID_ARGUMENT;
        else if (!is_open())
            result = CERT_UTIL_ERROR_NOT_OPEN;
    }
    if (result == 0) {
        std::lock_guard<std::mutex> lock(write_mutex);
        CertSet stored;
        CertSet wanted;
        {
            std::lock_guard<std::mutex> state_lock(state_mutex);
            // A snapshot, so that insertions made during the file work cannot alter what is being
            // written.
            wanted = *set;
        }
        // The set's file must already exist: a missing one is reported as an I/O error, so this
        // call never creates a set.
        if (!read_set(wanted.name, stored))
            result = CERT_UTIL_ERROR_IO;
        else if (stored.certificates != before->certificates ||
                 stored.ca_certificates != before->ca_certificates)
            result = CERT_UTIL_ERROR_CONFLICT;
        else if (!write_set(wanted))
            result = CERT_UTIL_ERROR_IO;
        else
            *status = 0;
    }
    record(CERT_SET_CALL_WRITE, set ? set->name.c_str() : nullptr, result);
    return result;
}

char **cert_set_get_cert(CertSet *set) { return get_list(CERT_SET_CALL_GET_CERT, set, &CertSet::certificates); }

char **cert_set_get_ca(CertSet *set) { return get_list(CERT_SET_CALL_GET_CA, set, &CertSet::ca_certificates); }

// Leaves the open count, the handles and the live copies as they are.
void cert_set_control_reset(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    forced_codes.fill(0);
    records.clear();
    record_count = 0;
}

void cert_set_control_fail(CertSetCall call, int code)
{
    // Checked as an int because the value indexes forced_codes, where only 0 to 11 are valid.
    if (static_cast<int>(call) < 0 || static_cast<int>(call) >= call_kinds)
        return;
    std::lock_guard<std::mutex> lock(state_mutex);
    forced_codes[call] = code;
}

// With 5 calls recorded and max 3, the oldest 3 are copied, 5 is returned and the other 2 are
// dropped. A result above max therefore tells the caller that some were lost.
size_t cert_set_control_take_calls(CertSetCallRecord *out, size_t max)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    std::size_t copied = std::min(records.size(), max);
    std::copy_n(records.begin(), copied, out);
    std::size_t total = record_count;
    records.clear();
    record_count = 0;
    return total;
}

int cert_set_control_open_count(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return open_count;
}

int cert_set_control_live_copies(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return live_copies;
}

} // extern "C"
