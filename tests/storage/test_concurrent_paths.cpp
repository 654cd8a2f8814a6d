// SPDX-License-Identifier: MIT
/* Many threads ask for the recording paths while the default storage keeps
 * changing and the storage service answers slowly: every answer is a whole
 * path of one of the storages, never a mix or freed memory, and once the
 * changes stop every path follows the last default. Also run under
 * ThreadSanitizer. */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "parameters.h"
#include "rixutil.h"
#include "storage.h"
#include "storage_fixture.h"

namespace {

using PathFunction = gboolean (*)(char **, GError **);

constexpr int kThreads = 8;
constexpr int kRequestsPerThread = 60;
constexpr int kChanges = 100;

const PathFunction kPathFunctions[] = {
    rix_util_get_onvif_recordings_config_file_path,
    rix_util_get_onvif_recording_jobs_config_file_path,
    rix_util_get_onvif_recording_tracks_config_file_path,
};
const char *const kFileNames[] = {"recordings.conf", "recording_jobs.conf", "tracks.conf"};

std::string path_on(const std::string &id, int kind)
{
    return "/mnt/" + id + "/ws/onvif/recording/" + kFileNames[kind];
}

class ConcurrentPaths : public rixtest::StorageTest {};

TEST_F(ConcurrentPaths, RequestsDuringDefaultStorageChanges)
{
    std::string a = new_default_storage();
    std::string b = new_default_storage();
    // Slow look-ups keep the main directory lock held while refreshes wait.
    sim.arm_fault(rixsim::kStorageInterface, "GetStorageInfo", rixsim::Fault::slow(3));

    std::atomic<bool> changing{true};
    std::thread changer([&] {
        for (int i = 0; i < kChanges; i++) {
            rixsim::set_parameter(sim, rixtest::kDefaultStorageParameter, i % 2 ? a : b);
            g_usleep(2000);
        }
        changing = false;
    });

    std::vector<std::vector<std::string>> wrong(kThreads);
    std::vector<std::thread> requesters;
    for (int t = 0; t < kThreads; t++) {
        requesters.emplace_back([&, t] {
            for (int i = 0; i < kRequestsPerThread || changing; i++) {
                int kind = (t + i) % 3;
                char *path = nullptr;
                GError *error = nullptr;
                if (!kPathFunctions[kind](&path, &error)) {
                    wrong[t].push_back(std::string("failed: ") + error->message);
                    g_error_free(error);
                    continue;
                }
                if (path != path_on(a, kind) && path != path_on(b, kind))
                    wrong[t].push_back(path);
                g_free(path);
            }
        });
    }
    changer.join();
    for (auto &r : requesters)
        r.join();
    EXPECT_GT(lookups(), 1u); // the requests did see changes
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(wrong[t], std::vector<std::string>{}) << "thread " << t;

    rixsim::set_parameter(sim, rixtest::kDefaultStorageParameter, a);
    for (int kind = 0; kind < 3; kind++) {
        char *path = nullptr;
        ASSERT_TRUE(kPathFunctions[kind](&path, nullptr));
        EXPECT_EQ(rixtest::take_text(path), path_on(a, kind));
    }
}

} // namespace
