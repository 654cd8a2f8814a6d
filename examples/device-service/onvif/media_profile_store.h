/* SPDX-License-Identifier: MIT */
/* The media profiles that clients create and delete, written into the
 * camera's media configuration file (the one librixutil lists the profiles
 * from) as groups of their own: "WS.ONVIF.Media.Profile.TOKEN" with the
 * keys Token, Name and Fixed=false. The file is replaced atomically, and
 * every change is checked and made under one lock, so that two requests for
 * one token cannot both succeed. */
#pragma once

#include <string>

#include <glib.h>

namespace rixdevice {

// The most profiles the camera keeps, its own fixed ones included.
constexpr int kMaxMediaProfiles = 8;

enum class ProfileChange {
    Done,
    Exists,   // creating: the token is taken
    Full,     // creating: kMaxMediaProfiles are there
    Missing,  // deleting: no profile has the token
    Fixed,    // deleting: the camera's own profile
    Failed,   // the file cannot be read or written; @error says why
};

// Creates the profile @name with @token, or with a token of its own when
// @token is empty; the token taken is stored in @token.
ProfileChange create_media_profile(std::string &token, const std::string &name, GError **error);
ProfileChange delete_media_profile(const std::string &token, GError **error);

} // namespace rixdevice
