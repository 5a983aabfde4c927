// The precompiled header of the window libraries' tests.
#pragma once

#include "HarborlineGuiPrecompiled.h"

#include <gtest/gtest.h>
