// The window libraries' precompiled header: the shared one and JUCE's
// component modules.
#pragma once

#include "HarborlinePrecompiled.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>
