// SPDX-License-Identifier: MIT
#include "test_environment.h"

namespace rixtest {

void register_environments() {}

} // namespace rixtest
