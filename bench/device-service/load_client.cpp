// SPDX-License-Identifier: MIT
/* The load client of the device service's figures: keep-alive HTTP/1.1
 * connections on loopback, each sending one SOAP request at a time and
 * waiting for its answer, spread over one thread per core it is given (each
 * thread pinned to its core, its connections on one epoll set). Requests
 * that carry a UsernameToken are all made before the run, each with a nonce
 * of its own, so that the clock runs only over sending and answering.
 *
 *   rix-load-client --port PORT --operation NAME --clients N --seconds S
 *                   --cores LIST [--path PATH] [--user NAME] [--sources K]
 *                   [--status CODE|fault]
 *
 * NAME is GetSystemDateAndTime, GetDeviceInformation, GetRelayOutputs
 * (these two with a token of --user, whose password is read from the
 * environment variable RIX_LOAD_PASSWORD) or GetZoomLevel (an operation no
 * server has: a fault). Connection i is made from 127.0.0.(1 + i % K), so
 * that a server's limit per client address is not met before its limit of
 * connections. An answer is counted as answered when its status is CODE
 * (200 unless given; "fault": any of 400 to 599), failed otherwise. Prints one line:
 *   rps R p50_ms A p99_ms B answered N failed F connections C client_cpu U
 * where U is the share of its cores' time that the client itself used. Exits
 * 2 on bad arguments, 1 when a connection cannot be made. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 0;
    std::string path = "/onvif/device_service";
    std::string operation;
    std::string user;
    std::string password;
    int clients = 0;
    double seconds = 0;
    std::vector<int> cores;
    int sources = 16;
    int status = 200;
};

constexpr const char *kNamespaces =
    "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\"";
constexpr const char *kWsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr const char *kWsu = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char *kDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
constexpr const char *kBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

// --status fault: an answer of status 400 to 599 is what is expected.
constexpr int kAnyFault = -1;

// Requests with tokens made ahead per second of the run: far above what a
// server that makes D-Bus calls for each answers.
constexpr double kTokensPerSecond = 25000;

std::string base64(const unsigned char *bytes, size_t size)
{
    std::string text(4 * ((size + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&text[0]), bytes, static_cast<int>(size));
    text.resize(static_cast<size_t>(written));
    return text;
}

// A token's creation time, @microseconds of real time, as xsd:dateTime.
std::string created_text(long long microseconds)
{
    time_t seconds = static_cast<time_t>(microseconds / 1000000);
    struct tm utc;
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, microseconds % 1000000);
    return text;
}

// A WS-Security header of a UsernameToken with a fresh nonce.
std::string security_header(const Options &options, const std::string &created)
{
    unsigned char nonce[16];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        std::fprintf(stderr, "no random bytes for a nonce\n");
        std::exit(1);
    }
    std::string material(reinterpret_cast<char *>(nonce), sizeof nonce);
    material += created;
    material += options.password;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char *>(material.data()), material.size(), digest);
    return std::string("<wsse:Security s:mustUnderstand=\"1\" xmlns:wsse=\"") + kWsse + "\" xmlns:wsu=\"" + kWsu +
           "\"><wsse:UsernameToken><wsse:Username>" + options.user + "</wsse:Username><wsse:Password Type=\"" +
           kDigestType + "\">" + base64(digest, sizeof digest) + "</wsse:Password><wsse:Nonce EncodingType=\"" +
           kBase64Binary + "\">" + base64(nonce, sizeof nonce) + "</wsse:Nonce><wsu:Created>" + created +
           "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

std::string http_request(const Options &options, const std::string &header)
{
    const std::string body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope ") + kNamespaces +
                             "><s:Header>" + header + "</s:Header><s:Body><tds:" + options.operation +
                             "/></s:Body></s:Envelope>";
    return "POST " + options.path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(options.port) +
           "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool needs_token(const std::string &operation)
{
    return operation == "GetDeviceInformation" || operation == "GetRelayOutputs";
}

// The requests one thread sends: a single one shared by every request of an
// operation without token, else @count each with a token of its own. The
// tokens of the @workers threads are created a microsecond apart, the
// threads' in turn (this one's is @worker), all from @start: each thread's
// tokens are later than its last ones, and none lags the others. The
// service's replay store, once full, refuses every token created at or
// before one it had to drop, and the oldest go first.
std::vector<std::string> make_requests(const Options &options, size_t count, long long start, int worker,
                                       int workers)
{
    if (!needs_token(options.operation))
        return {http_request(options, "")};
    std::vector<std::string> requests;
    requests.reserve(count);
    for (size_t i = 0; i < count; i++) {
        long long created = start + static_cast<long long>(i) * workers + worker;
        requests.push_back(http_request(options, security_header(options, created_text(created))));
    }
    return requests;
}

struct Connection {
    int fd = -1;
    int source = 1;
    const std::string *request = nullptr;
    size_t sent = 0;
    std::string answer;
    Clock::time_point started;
};

struct ThreadResult {
    std::vector<float> latencies_us; // of the answers counted
    long failed = 0;
    long connections = 0;
    bool exhausted = false;
    bool broken = false;
};

int connect_from(int source, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<uint32_t>(source));
    struct sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// How far @answer is a whole HTTP answer: its length when it is, 0 while it
// is not yet, -1 when it cannot be read. @status and @closes are set from
// its head.
long whole_answer(const std::string &answer, int &status, bool &closes)
{
    const size_t head_end = answer.find("\r\n\r\n");
    if (head_end == std::string::npos)
        return answer.size() > 65536 ? -1 : 0;
    if (std::sscanf(answer.c_str(), "HTTP/1.%*d %d", &status) != 1)
        return -1;
    long length = -1;
    closes = false;
    size_t line = answer.find("\r\n") + 2;
    while (line < head_end) {
        size_t next = answer.find("\r\n", line);
        std::string field = answer.substr(line, next - line);
        std::string lower(field.size(), '\0');
        std::transform(field.begin(), field.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.rfind("content-length:", 0) == 0)
            length = std::strtol(lower.c_str() + 15, nullptr, 10);
        else if (lower.rfind("connection:", 0) == 0 && lower.find("close") != std::string::npos)
            closes = true;
        line = next + 2;
    }
    if (length < 0)
        return -1;
    const long whole = static_cast<long>(head_end + 4) + length;
    return static_cast<long>(answer.size()) >= whole ? whole : 0;
}

class Worker {
public:
    Worker(const Options &options, int core, int first_client, int clients, size_t requests, long long start,
           int worker, int workers)
        : options_(options), core_(core), first_client_(first_client), connections_(clients),
          requests_(make_requests(options, requests, start, worker, workers))
    {
    }

    // Opens the connections and has each answered once, says so in @ready,
    // then sends from @go on until @end.
    void run(std::atomic<int> &ready, const std::atomic<bool> &go, const Clock::time_point &start,
             const Clock::time_point &end)
    {
        struct Readiness {
            explicit Readiness(std::atomic<int> &count) : count(count) {}
            ~Readiness() { count++; }
            std::atomic<int> &count;
        };
        std::optional<Readiness> readiness(std::in_place, ready);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core_, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        for (size_t i = 0; i < connections_.size(); i++) {
            connections_[i].source = 1 + (first_client_ + static_cast<int>(i)) % options_.sources;
            if (!open(connections_[i], i)) {
                result.broken = true;
                return;
            }
        }
        result.latencies_us.reserve(needs_token(options_.operation) ? requests_.size() : 1 << 20);
        // One request answered on each connection before the clock starts:
        // the server has taken every connection by then.
        for (Connection &connection : connections_) {
            if (!send_next(connection) || !warm_up(connection)) {
                std::fprintf(stderr, "no answer to the first request of a connection\n");
                result.broken = true;
                return;
            }
        }
        readiness.reset();
        while (!go.load())
            std::this_thread::yield();
        for (size_t i = 0; i < connections_.size(); i++)
            if (!send_next(connections_[i]))
                return;
        struct epoll_event events[64];
        while (Clock::now() < end && !result.broken) {
            int ready = epoll_wait(epoll_, events, 64, 100);
            for (int e = 0; e < ready; e++)
                on_readable(connections_[events[e].data.u64], events[e].data.u64, start, end);
        }
        for (Connection &connection : connections_)
            if (connection.fd >= 0)
                close(connection.fd);
        close(epoll_);
    }

    ThreadResult result;

private:
    bool open(Connection &connection, size_t index)
    {
        connection.fd = connect_from(connection.source, options_.port);
        if (connection.fd < 0) {
            std::fprintf(stderr, "cannot connect from 127.0.0.%d: %s\n", connection.source, std::strerror(errno));
            return false;
        }
        result.connections++;
        struct epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = index;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event);
        return true;
    }

    // Reads the answer to the request just sent, waiting for it.
    bool warm_up(Connection &connection)
    {
        char buffer[16384];
        for (;;) {
            ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            connection.answer.append(buffer, static_cast<size_t>(n));
            int status = 0;
            bool closes = false;
            long whole = whole_answer(connection.answer, status, closes);
            if (whole != 0)
                return whole > 0 && !closes;
        }
    }

    // Sends the next request whole: it is at most a few kilobytes, which a
    // loopback socket's buffer takes at once.
    bool send_next(Connection &connection)
    {
        if (next_ >= requests_.size()) {
            // Tokens sent again: a server that checks them refuses these,
            // which counts them failed; one that does not answers them.
            result.exhausted = result.exhausted || requests_.size() > 1;
            next_ = 0;
        }
        connection.request = &requests_[next_];
        if (requests_.size() > 1)
            next_++;
        connection.answer.clear();
        connection.started = Clock::now();
        const std::string &request = *connection.request;
        size_t sent = 0;
        while (sent < request.size()) {
            ssize_t n = send(connection.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    void reopen(Connection &connection, size_t index)
    {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.fd, nullptr);
        close(connection.fd);
        if (!open(connection, index))
            result.broken = true;
    }

    void on_readable(Connection &connection, size_t index, Clock::time_point start, Clock::time_point end)
    {
        char buffer[16384];
        ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            // Closed between answers (the server ends a connection after so
            // many requests) or in the middle of one: the request goes again
            // on a new connection, counted failed if it was answered in part.
            if (!connection.answer.empty())
                result.failed++;
            reopen(connection, index);
            if (!result.broken)
                resend(connection);
            return;
        }
        connection.answer.append(buffer, static_cast<size_t>(n));
        int status = 0;
        bool closes = false;
        long whole = whole_answer(connection.answer, status, closes);
        if (whole == 0)
            return;
        const Clock::time_point now = Clock::now();
        if (whole < 0 || !expected(status))
            result.failed++;
        else if (connection.started >= start && now <= end)
            result.latencies_us.push_back(
                static_cast<float>(std::chrono::duration<double, std::micro>(now - connection.started).count()));
        if (whole < 0 || closes)
            reopen(connection, index);
        if (!result.broken && !send_next(connection)) {
            reopen(connection, index);
            if (!result.broken)
                resend(connection);
        }
    }

    bool expected(int status) const
    {
        return options_.status == kAnyFault ? status >= 400 && status < 600 : status == options_.status;
    }

    void resend(Connection &connection)
    {
        if (connection.request) {
            connection.answer.clear();
            connection.started = Clock::now();
            if (send(connection.fd, connection.request->data(), connection.request->size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(connection.request->size()))
                return;
        }
        result.broken = true;
    }

    const Options &options_;
    int core_;
    int first_client_;
    std::vector<Connection> connections_;
    std::vector<std::string> requests_;
    size_t next_ = 0;
    int epoll_ = -1;
};

std::vector<int> parse_cores(const char *text)
{
    std::vector<int> cores;
    for (const char *p = text; *p;) {
        char *end = nullptr;
        long first = std::strtol(p, &end, 10);
        long last = first;
        if (end == p)
            return {};
        if (*end == '-') {
            p = end + 1;
            last = std::strtol(p, &end, 10);
            if (end == p)
                return {};
        }
        for (long c = first; c <= last; c++)
            cores.push_back(static_cast<int>(c));
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return {};
    }
    return cores;
}

bool parse(int argc, char **argv, Options &options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--port")
            options.port = std::atoi(value);
        else if (name == "--path")
            options.path = value;
        else if (name == "--operation")
            options.operation = value;
        else if (name == "--user")
            options.user = value;
        else if (name == "--clients")
            options.clients = std::atoi(value);
        else if (name == "--seconds")
            options.seconds = std::atof(value);
        else if (name == "--cores")
            options.cores = parse_cores(value);
        else if (name == "--sources")
            options.sources = std::atoi(value);
        else if (name == "--status")
            options.status = std::strcmp(value, "fault") == 0 ? kAnyFault : std::atoi(value);
        else
            return false;
    }
    if (argc % 2 != 1 || options.port <= 0 || options.clients <= 0 || options.seconds <= 0 ||
        options.cores.empty() || options.sources < 1 || options.sources > 254)
        return false;
    static const char *const kOperations[] = {"GetSystemDateAndTime", "GetDeviceInformation", "GetRelayOutputs",
                                              "GetZoomLevel"};
    if (std::none_of(std::begin(kOperations), std::end(kOperations),
                     [&](const char *known) { return options.operation == known; }))
        return false;
    if (needs_token(options.operation)) {
        const char *password = std::getenv("RIX_LOAD_PASSWORD");
        if (options.user.empty() || !password)
            return false;
        options.password = password;
    }
    return true;
}

double cpu_seconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("rix-load-client %s\n", RIX_VERSION);
        return 0;
    }
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --port PORT --operation NAME --clients N --seconds S --cores LIST [--path PATH] "
                     "[--user NAME (password in RIX_LOAD_PASSWORD)] [--sources K] [--status CODE|fault]\n",
                     argv[0]);
        return 2;
    }
    const int threads = std::min<int>(options.clients, static_cast<int>(options.cores.size()));
    const size_t tokens = static_cast<size_t>(kTokensPerSecond * options.seconds / threads) + 64;
    std::vector<std::unique_ptr<Worker>> workers;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long long tokens_from = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    for (int t = 0, first = 0; t < threads; t++) {
        const int clients = options.clients / threads + (t < options.clients % threads ? 1 : 0);
        workers.push_back(
            std::make_unique<Worker>(options, options.cores[t], first, clients, tokens, tokens_from, t, threads));
        first += clients;
    }
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point start, end;
    std::vector<std::thread> running;
    for (auto &worker : workers)
        running.emplace_back([&, w = worker.get()] { w->run(ready, go, start, end); });
    // Every connection is open and answered before the clock starts.
    while (ready.load() < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double cpu_before = cpu_seconds();
    start = Clock::now();
    end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    go.store(true);
    for (std::thread &thread : running)
        thread.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds() - cpu_before;

    std::vector<float> latencies;
    long failed = 0, connections = 0;
    bool broken = false, exhausted = false;
    for (auto &worker : workers) {
        const ThreadResult &r = worker->result;
        latencies.insert(latencies.end(), r.latencies_us.begin(), r.latencies_us.end());
        failed += r.failed;
        connections += r.connections;
        broken = broken || r.broken;
        exhausted = exhausted || r.exhausted;
    }
    if (exhausted)
        std::fprintf(stderr, "the requests made ahead ran out (above %.0f/s): tokens were sent again\n",
                     kTokensPerSecond);
    if (broken || latencies.empty()) {
        std::fprintf(stderr, "the load did not run through (%zu answers)\n", latencies.size());
        return 1;
    }
    auto percentile = [&](double p) {
        size_t at = std::min(latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(latencies.size())));
        std::nth_element(latencies.begin(), latencies.begin() + static_cast<long>(at), latencies.end());
        return latencies[at] / 1000.0;
    };
    const double p50 = percentile(0.5), p99 = percentile(0.99);
    std::printf("rps %.1f p50_ms %.3f p99_ms %.3f answered %zu failed %ld connections %ld client_cpu %.3f\n",
                static_cast<double>(latencies.size()) / options.seconds, p50, p99, latencies.size(), failed,
                connections, cpu / (wall * threads));
    return 0;
}
