// The tests' precompiled header: the shared one and GoogleTest.
#pragma once

#include "HarborlinePrecompiled.h"

#include <gtest/gtest.h>
