/* SPDX-License-Identifier: MIT */
/* The audio control service "com.zorv.AudioControl" of the simulated camera,
 * through its legacy configuration interface: the number of audio sources
 * ("NbrOfSources", int32, read-only, at "/com/zorv/AudioControl") and the
 * audio support of input 0 of each ("AudioSupport", boolean, at
 * "/com/zorv/AudioControl/Device/<i>/Input/0"). They are properties of the
 * simulator (Simulator::set_property), so a test may also give one another
 * type or leave one out. A scenario sets them with
 *
 *     [audio]
 *     sources=true;false;       # AudioSupport of each source, in order
 */
#pragma once

#include <vector>

#include "simulator.h"

namespace rixsim {

constexpr const char *kAudioBusName = "com.zorv.AudioControl";
constexpr const char *kAudioPath = "/com/zorv/AudioControl";
constexpr const char *kLegacyConfigurationInterface = "com.zorv.Configuration.Legacy";

// The object path of input 0 of audio source @index.
std::string audio_input_path(int index);

// One source per entry of @support, its input's "AudioSupport" that entry.
void set_audio_sources(Simulator &sim, const std::vector<bool> &support);

} // namespace rixsim
